// How whole a capture is, as a log's tally counts it: the message numbers
// it skips, each message's identity, and the tally again without some.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string_view>
#include <string>
#include <vector>

#include "core/log_tally.hpp"
#include "core/message_identity.hpp"
#include "support/case_name.hpp"
#include "support/log_builder.hpp"
#include "export/write_report.hpp"

namespace zunkaro {
namespace {

using testing::LogBuilder;
using testing::TempFile;

// Writes the bytes to a temporary file that lives only for this call and tallies it with a default
// HistoryPlan. The TallyLog result is returned after the file is gone, so it must not depend on
// the file still existing; keep is passed through unchanged.
LogTally TallyOf(const std::string& bytes, KeepMessages keep = KeepMessages::kNo) {
  const TempFile file(bytes);
  return TallyLog(LogInput::File(file.path()), HistoryPlan{}, keep);
}

// Name labels the instance, Numbers are the message numbers in log order, and Skipped is the
// expected SkippedNumbers total.
struct SkipCase {
  std::string Name;
  std::vector<int> Numbers;
  std::int64_t Skipped;
};

class SkippedNumbersTest : public ::testing::TestWithParam<SkipCase> {};

// Only forward steps count, and each counts the numbers strictly between it and the previous
// message, not the highest so far. For SeveralGaps, 10→12 gives 1, 12→20 gives 7, 20→19 gives 0,
// and 19→25 gives 5, so 13 in total.
TEST_P(SkippedNumbersTest, CountsTheNumbersBetweenOnlyGoingForward) {
  LogBuilder log;
  for (const int number : GetParam().Numbers) {
    // Every message has the same user, handle, title and body, so only the number differs between
    // them.
    log.LongHeader(number, "AAA00001", "a", "t").Body("x").Separator();
  }
  EXPECT_EQ(TallyOf(log.Bytes()).SkippedNumbers, GetParam().Skipped);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, SkippedNumbersTest,
    ::testing::Values(SkipCase{"FirstMessageSkipsNone", {500}, 0},
                      SkipCase{"InSteps", {1, 2, 3}, 0},
                      SkipCase{"AGap", {1, 2, 6, 7}, 3},
                      SkipCase{"BackwardsAndRepeatsSkipNone", {5, 3, 3, 4}, 0},
                      SkipCase{"AfterGoingBack", {9, 2, 5}, 2},
                      SkipCase{"AJumpBy99999", {0, 99999}, 99998},
                      SkipCase{"SeveralGaps", {10, 12, 20, 19, 25}, 1 + 7 + 5}),
    testing::CaseName());

// A copied record with the same title gives the same identity. A title with a trailing space, an
// empty title, or a change to any single field gives a different identity.
TEST(MessageIdentityTest, EveryFieldTellsMessagesApart) {
  MessageRecord base;
  base.Number = 12;
  // The copies fill the arrays from their start. Handle[15] below is the last of the sixteen
  // characters written here.
  std::ranges::copy(std::string_view("AAA00001"), base.UserId.begin());
  std::ranges::copy(std::string_view("handle          "), base.Handle.begin());
  base.Year = 97;
  base.Month = 3;
  base.Day = 15;
  base.Hour = 21;
  base.Minute = 5;
  base.CharCount = 40;
  const std::uint64_t identity = MessageIdentity(base, "title");
  EXPECT_EQ(MessageIdentity(MessageRecord(base), "title"), identity);

  std::vector<std::uint64_t> others{MessageIdentity(base, "title "), MessageIdentity(base, "")};
  // Copies base, applies one change, and records the identity under the unchanged title.
  const auto with = [&](auto change) {
    MessageRecord m = base;
    change(m);
    others.push_back(MessageIdentity(m, "title"));
  };
  with([](MessageRecord& m) { m.Number = 13; });
  with([](MessageRecord& m) { m.UserId[7] = '2'; });
  with([](MessageRecord& m) { m.Handle[15] = 'x'; });
  with([](MessageRecord& m) { m.Year = 98; });
  with([](MessageRecord& m) { m.Month = 4; });
  with([](MessageRecord& m) { m.Day = 16; });
  with([](MessageRecord& m) { m.Hour = 22; });
  with([](MessageRecord& m) { m.Minute = 6; });
  with([](MessageRecord& m) { m.CharCount = 41; });
  for (const std::uint64_t other : others) EXPECT_NE(other, identity);
}

// Insert returns true for a value it has not seen and false for a repeat, and Size counts each
// value once.
TEST(IdentitySetTest, KeepsEachValueOnceAsItGrows) {
  IdentitySet set;
  // Zero, the empty slot's mark, and values alike in their low bits, which
  // place them.
  std::vector<std::uint64_t> values{0};
  // Each of these 5000 values has its low 40 bits at zero, so they all collide on the same
  // placement while the set grows.
  for (std::uint64_t i = 1; i <= 5000; ++i) values.push_back(i << 40);
  for (const std::uint64_t value : values) EXPECT_TRUE(set.Insert(value));
  for (const std::uint64_t value : values) EXPECT_FALSE(set.Insert(value));
  EXPECT_EQ(set.Size(), values.size());
}

// A log tallied again without some of its messages is the log written
// without them: counts, numbers skipped, identities and report.
TEST(TallyKeptTest, IsTheLogWithoutTheMessagesLeftOut) {
  LogBuilder all;
  LogBuilder kept;
  // Message i gets number i*2, alternating users, i*10 body characters, and the poster-deletion
  // title on message 3.
  const auto add = [](LogBuilder& log, int i) {
    log.LongHeader(i * 2, i % 2 == 0 ? "AAA00001" : "BBB00002", "h", i == 3 ? "発言者削除" : "t")
        .BodyOfChars(i * 10)
        .Separator();
  };
  for (int i = 1; i <= 6; ++i) {
    add(all, i);
    if (i != 2 && i != 5) add(kept, i);
  }
  const LogTally whole = TallyOf(all.Bytes(), KeepMessages::kWithTitles);
  ASSERT_TRUE(whole.Messages);
  ASSERT_EQ(whole.Messages->TitleEnds.size(), 6U);
  // The true entries mark messages 2 and 5 as left out. The kept numbers 2, 6, 8 and 12 skip 3+1+3
  // = 7, while the whole log skips 5, so SkippedNumbers must be recomputed.
  LogTally again = TallyKept(whole, {false, true, false, false, true, false}, HistoryPlan{}, KeepMessages::kYes);
  LogTally expected = TallyOf(kept.Bytes(), KeepMessages::kYes);
  EXPECT_EQ(again.Counts.All, 4);
  EXPECT_EQ(again.Counts.PosterDeleted, expected.Counts.PosterDeleted);
  EXPECT_EQ(again.SkippedNumbers, expected.SkippedNumbers);
  EXPECT_EQ(again.Identities, expected.Identities);
  EXPECT_EQ(again.Messages->Records, expected.Messages->Records);
  // LinesRead stays that of the reading of the whole log, not the shorter one.
  EXPECT_EQ(again.Reading.LinesRead, whole.Reading.LinesRead);
  // Both histories are ranked before their reports are written and compared line by line.
  again.History.Rank();
  expected.History.Rank();
  StringLines a;
  StringLines b;
  WriteReport(again.History.Whole().Report(), a);
  WriteReport(expected.History.Whole().Report(), b);
  EXPECT_EQ(a.lines(), b.lines());
}

}  // namespace
}  // namespace zunkaro
