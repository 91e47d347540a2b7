// The analysis of one log as the programs make it, against the literal one:
// the same records and the same report, byte for byte.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "reference/literal_analysis.hpp"
#include "support/analyse_log.hpp"
#include "support/log_builder.hpp"
#include "support/random_log.hpp"

namespace zunkaro {
namespace {

using testing::AnalyseLog;
using testing::Analysed;
using testing::ReadFileBytes;
using testing::TempFile;

std::string Joined(const std::vector<std::string>& lines) {
  std::string text;
  for (const std::string& line : lines) text += line + "\r\n";
  return text;
}

TEST(AnalysisTest, WorkedExampleReportByteForByte) {
  EXPECT_EQ(Joined(AnalyseLog(ZUNKARO_FIXTURES "/worked-example.log").Report),
            ReadFileBytes(ZUNKARO_FIXTURES "/worked-example.report.txt"));
}

TEST(AnalysisTest, LogWithoutMessagesGivesNoReport) {
  const TempFile file("no header here\n \b\n");
  const Analysed analysed = AnalyseLog(file.path());
  EXPECT_TRUE(analysed.Report.empty());
  EXPECT_EQ(analysed.Tally.MessageCount(), 0);
  EXPECT_TRUE(analysed.Tally.Users().empty());
}

// On our own logs and on many random ones.
class LiteralDifferenceTest : public ::testing::Test {
 protected:
  static void ExpectSameAnalysis(const std::filesystem::path& path) {
    const Analysed analysed = AnalyseLog(path);
    auto literal = std::make_unique<reference::AnalysisState>();
    ASSERT_TRUE(reference::ExtractMessages(path, *literal));
    ASSERT_EQ(analysed.Records.size(), static_cast<std::size_t>(literal->MessageCount));
    for (std::size_t i = 0; i < analysed.Records.size(); ++i) {
      ASSERT_EQ(analysed.Records[i], *literal->Messages[i]) << "message " << i;
    }
    if (literal->MessageCount == 0) {
      EXPECT_TRUE(analysed.Report.empty());
      return;
    }
    EXPECT_EQ(analysed.Report, reference::Report(*literal));
  }
};

TEST_F(LiteralDifferenceTest, OurLogs) {
  ExpectSameAnalysis(ZUNKARO_FIXTURES "/worked-example.log");
  ExpectSameAnalysis(ZUNKARO_SAMPLES "/sample.log");
}

// Random logs of several times what the reader reads and scans at a time,
// so that pieced lines, cut lines, CR LF and 0x1A meet those bounds.
TEST_F(LiteralDifferenceTest, RandomLogsLongerThanAReading) {
  for (std::uint32_t seed = 1; seed <= 6; ++seed) {
    SCOPED_TRACE("seed " + std::to_string(seed));
    // Without the 0x1A that would end it early, but at its very end.
    std::string log = testing::RandomLog(seed, 12000);
    std::erase(log, '\x1a');
    ASSERT_GT(log.size(), std::size_t{3} << 17);
    const TempFile file(log + (seed % 2 == 0 ? "\x1a" "001/001   after the end\n" : ""));
    ExpectSameAnalysis(file.path());
  }
}

TEST_F(LiteralDifferenceTest, RandomLogs) {
  for (std::uint32_t seed = 1; seed <= 300; ++seed) {
    SCOPED_TRACE("seed " + std::to_string(seed));
    const TempFile file(testing::RandomLog(seed, 20 + static_cast<int>(seed % 7) * 40));
    ExpectSameAnalysis(file.path());
  }
}

}  // namespace
}  // namespace zunkaro
