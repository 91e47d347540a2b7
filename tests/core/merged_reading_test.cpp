// Several logs read as one forum for the window: the tally is --merge's,
// what the reading found is summed over the logs, a log that cannot be read
// is named, and a cancelled reading gives nothing.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "core/analysis.hpp"
#include "core/archive.hpp"
#include "core/merged_reading.hpp"
#include "support/case_name.hpp"
#include "support/log_builder.hpp"
#include "support/made_archives.hpp"

namespace zunkaro::testing {
namespace {

namespace fs = std::filesystem;

// Both the cancelled reading and the one-log summary read this same sample, so their counts can be
// held to the analysis of a single known log.
const fs::path kSample = ZUNKARO_SAMPLES "/sample.log";

// Writes the tally's report into a StringLines and returns its lines, so that two tallies compare
// as vectors of report lines.
std::vector<std::string> ReportOf(const ArchiveTally& tally) {
  StringLines lines;
  tally.WriteReport(lines);
  return lines.lines();
}

// The missing log sits between the two that read. The reading goes on past it and records it in
// Failed with the system's error text. LogsDone counts all three logs, the failed one too.
// BytesRead counts only the two files that were read.
TEST(MergedReadingTest, SumsWhatEachLogFoundAndNamesTheFailed) {
  // A header mangled by a tab, and a message deleted by its poster.
  LogBuilder first;
  first.LongHeader(1, "AAA00001", "a", "t").Body("xx").Separator();
  first.Raw("002/002 \tBBB00002  b\n");
  const TempFile a(first.Bytes(), "a.log");
  LogBuilder second;
  second.LongHeader(1, "CCC00003", "c", "発言者削除").Body("y").Separator();
  const TempFile b(second.Bytes(), "b.log");
  // A name in the temporary directory that no file was written to, so opening it fails.
  const std::string missing = (a.dir() / "missing.log").string();

  ReadingProgress progress;
  MergedLogs read = MergeLogs({a.path().string(), missing, b.path().string()}, progress);
  ASSERT_FALSE(read.Cancelled);
  EXPECT_EQ(read.Failed, std::vector<std::string>{missing + ": No such file or directory"});
  EXPECT_EQ(progress.LogsDone(), 3U);
  // The missing log adds no bytes, so the total is exactly the two built logs.
  EXPECT_EQ(progress.BytesRead(), first.Bytes().size() + second.Bytes().size());

  const ReadingSummary& found = read.Summary;
  EXPECT_EQ(found.Logs, 2U);
  EXPECT_EQ(found.Messages(), 2);
  EXPECT_EQ(found.PosterDeleted, 1);
  EXPECT_EQ(found.NearMissCount, 1);
  // With true, each near miss is prefixed by its log's path, then the line number within that log.
  EXPECT_EQ(NearMissListing(found, true),
            std::vector<std::string>{
                a.path().string() +
                ": line 5: looks like a message header but is not one; its message is left out"});

  // The expected tally appends each readable log in the order given, skipping the missing one.
  // Both tallies are ranked before their reports are compared.
  ArchiveTally expected;
  expected.Append(TallyArchiveLog(a.path()));
  expected.Append(TallyArchiveLog(b.path()));
  expected.Rank();
  read.Tally.Rank();
  EXPECT_EQ(ReportOf(read.Tally.Whole()), ReportOf(expected));
  // Users in the summary is the number of distinct users in the merged tally, not a sum over the
  // logs.
  EXPECT_EQ(found.Users, static_cast<std::int64_t>(expected.Users().size()));
}

// Cancelling before MergeLogs is called means no log is read: the tally is empty and nothing is
// counted as done.
TEST(MergedReadingTest, ACancelledReadingGivesNothing) {
  ReadingProgress progress;
  progress.Cancel();
  const MergedLogs read = MergeLogs({kSample.string(), kSample.string()}, progress);
  EXPECT_TRUE(read.Cancelled);
  EXPECT_EQ(read.Tally.MessageCount(), 0);
  EXPECT_EQ(read.Summary.Logs, 0U);
  EXPECT_EQ(progress.LogsDone(), 0U);
}

// A summary made from one finished analysis carries its counts unchanged, names one log, and lists
// the one encoding the sample was found in.
TEST(MergedReadingTest, OneLogSummaryIsTheAnalysis) {
  auto analysis = std::make_unique<Analysis>();
  StringLines lines;
  ASSERT_EQ(analysis->Analyse(kSample, lines), Outcome::kReport);
  const ReadingSummary found = SummaryOf(*analysis, "sample.log");
  EXPECT_EQ(found.Messages(), analysis->MessageCount);
  EXPECT_EQ(found.SysopDeleted, analysis->SysopDeletedCount);
  EXPECT_EQ(found.Users, analysis->UserCount);
  EXPECT_EQ(found.Logs, 1U);
  EXPECT_EQ(found.Encodings, std::vector<Encoding>{Encoding::kShiftJis});
}

struct OneLogCase {
  std::string Name;
  // Resolved under MadeArchives().
  std::string File;  // in the made archives
  bool OneLog;
  friend void PrintTo(const OneLogCase& c, std::ostream* out) { *out << c.Name; }
};

class IsOneLogTest : public ::testing::TestWithParam<OneLogCase> {};

// A missing path still counts as one log. A folder or archive does not, nor does a gzip whose name
// ends in ".log.gz".
TEST_P(IsOneLogTest, ByItsBytesNotItsName) {
  EXPECT_EQ(IsOneLog(MadeArchives() / GetParam().File), GetParam().OneLog);
}

INSTANTIATE_TEST_SUITE_P(
    Files, IsOneLogTest,
    ::testing::Values(OneLogCase{"PlainLog", "pieces/1.log", true},
                      OneLogCase{"Missing", "no-such.log", true},
                      OneLogCase{"Folder", "tree", false},
                      OneLogCase{"Zip", "sjis.zip", false},
                      OneLogCase{"Lzh", "level2.lzh", false},
                      OneLogCase{"CompressedLog", "sample.log.gz", false}),
    CaseName{});

}  // namespace
}  // namespace zunkaro::testing
