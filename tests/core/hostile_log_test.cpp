// Logs at the limits and logs that are not logs: each gives a report, "Cannot
// find messages." or an error, in bounded memory.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <random>
#include <string>

#include "support/analyse_log.hpp"
#include "support/case_name.hpp"
#include "support/log_builder.hpp"

namespace zunkaro {
namespace {

using testing::LogBuilder;
using testing::TempFile;

// Builds one log by calling message on the same builder for i from 0 to times-1.
std::string Repeat(int times, const std::function<void(LogBuilder&, int)>& message) {
  LogBuilder log;
  for (int i = 0; i < times; ++i) message(log, i);
  return log.Bytes();
}

// What a log gives: a report, or "Cannot find messages." and none.
enum class Gives : bool { kNoMessages, kReport };

// Bytes is a function, so each log, up to 8 MiB, is only built when its case runs. Users,
// SysopDeletions and Posts are the expected tally values.
struct HostileCase {
  const char* Name;
  std::function<std::string()> Bytes;
  Gives Result;
  std::size_t Users;
  std::int64_t SysopDeletions;
  std::int64_t Posts;
  friend void PrintTo(const HostileCase& c, std::ostream* os) { *os << c.Name; }
};

class HostileLogTest : public ::testing::TestWithParam<HostileCase> {};

TEST_P(HostileLogTest, GivesWhatTheLogHolds) {
  const TempFile file(GetParam().Bytes());
  const testing::Analysed analysed = testing::AnalyseLog(file.path());
  const ForumTally& tally = analysed.Tally;
  // The assertion stops the case here, so the report checks below never run on the wrong kind of
  // result.
  ASSERT_EQ(tally.MessageCount() == 0 ? Gives::kNoMessages : Gives::kReport, GetParam().Result);
  EXPECT_EQ(tally.Users().size(), GetParam().Users);
  EXPECT_EQ(tally.SysopDeletedCount, GetParam().SysopDeletions);
  EXPECT_EQ(tally.PostTotal, GetParam().Posts);
  // EverythingDeletedBySysop has no users and 500 SYSOP deletions, so its report has 0 + 9 + 1 =
  // 10 lines.
  if (GetParam().Result == Gives::kReport) {
    // Title, rules, heading, users, the SYSOP line if any, totals, longest.
    EXPECT_EQ(analysed.Report.size(), tally.Users().size() + 9 + (tally.SysopDeletedCount != 0 ? 1 : 0));
  } else {
    EXPECT_TRUE(analysed.Report.empty());
  }
}

INSTANTIATE_TEST_SUITE_P(
    Logs, HostileLogTest,
    ::testing::Values(
        HostileCase{"Empty", [] { return std::string(); }, Gives::kNoMessages, 0, 0, 0},
        HostileCase{"OnlyNulBytes", [] { return std::string(1 << 20, '\0'); },
                    Gives::kNoMessages, 0, 0, 0},
        HostileCase{"EndOfFileByteFirst",
                    [] {
                      // The 0x1A byte at the very start ends the log before any of the three
                      // messages.
                      return std::string("\x1a").append(Repeat(3, [](LogBuilder& l, int i) {
                        l.ShortHeader(i, "ABC00001", "x", "t").Body("b");
                      }));
                    },
                    Gives::kNoMessages, 0, 0, 0},
        HostileCase{"LongLineWithoutLineFeed", [] { return std::string(8 << 20, 'x'); },
                    Gives::kNoMessages, 0, 0, 0},
        HostileCase{"EverythingDeletedBySysop",
                    [] {
                      // The all-star user ID and empty handle are expected to count as 500 SYSOP
                      // deletions and 500 posts, with no users.
                      return Repeat(500, [](LogBuilder& l, int i) {
                        l.LongHeader(i, "********", "", "t").Body("本文").Separator();
                      });
                    },
                    Gives::kReport, 0, 500, 500},
        HostileCase{"EverythingDeletedByPosters",
                    [] {
                      return Repeat(500, [](LogBuilder& l, int i) {
                        // With the poster-deletion title on every message there is still a report,
                        // but it has no users and no posts.
                        l.ShortHeader(i, "ABC00001", "x", "発言者削除").Body("本文");
                      });
                    },
                    Gives::kReport, 0, 0, 0},
        HostileCase{"RandomBytes",
                    [] {
                      // The fixed seed gives the same megabyte on every run, and it is expected to
                      // hold no messages.
                      std::mt19937 random(99);
                      std::string bytes(1 << 20, '\0');
                      for (char& c : bytes) c = static_cast<char>(random());
                      return bytes;
                    },
                    Gives::kNoMessages, 0, 0, 0}),
    testing::CaseName{});

}  // namespace
}  // namespace zunkaro
