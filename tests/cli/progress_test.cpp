// The progress line of a long run: drawn in place, cleared at the end,
// never in a pipe.
#include "cli/progress.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <string>

#include "support/log_builder.hpp"

namespace zunkaro {
namespace {

// Drawn in place, each line over the last, and cleared at the end; never
// when not shown, and never before its delay.
TEST(ProgressTest, RedrawsInPlaceAndClearsAtTheEnd) {
  std::FILE* err = std::tmpfile();
  RunProgress now{.LogsDone = 1, .LogsFound = 3, .AllFound = true, .LogBytes = 2'500'000};
  // The time, as the test moves it on.
  Progress::Clock::time_point time{};
  const auto clock = [&time] { return time; };
  {
    Progress progress(err, true, std::chrono::seconds(0), clock);
    progress.Draw(now);
    now.LogsDone = 3;
    now.LogBytes = 3'000'000;
    time += std::chrono::milliseconds(99);
    progress.Draw(now);  // too soon after the last: not drawn
    time += std::chrono::milliseconds(1);
    progress.Draw(now);
  }
  const std::string text = testing::Drain(err);
  EXPECT_EQ(text.rfind("\rzunkaro-report: 1/3 logs, 2.5 MB, 0.0 MB/s", 0), 0U) << text;
  EXPECT_NE(text.find("\rzunkaro-report: 3/3 logs, 3.0 MB, 30.0 MB/s"), std::string::npos) << text;
  EXPECT_EQ(text.find("logs", text.find("logs") + 1), text.rfind("logs")) << "drawn twice";
  EXPECT_EQ(text.find('\n'), std::string::npos) << "never a new line";
  // The end: the line overwritten with spaces, the cursor back at its start.
  ASSERT_GE(text.size(), 2U);
  EXPECT_EQ(text.back(), '\r');
  EXPECT_EQ(text[text.size() - 2], ' ');

  for (const bool shown : {false, true}) {
    std::FILE* quiet = std::tmpfile();
    {
      Progress progress(quiet, shown, shown ? std::chrono::hours(1) : std::chrono::seconds(0), clock);
      time += std::chrono::minutes(59);
      progress.Draw(now);
    }
    EXPECT_EQ(testing::Drain(quiet), "");
  }
}

// Within an archive, whose logs are not counted before they are read, the
// line says how far through the file the reading is.
TEST(ProgressTest, SaysHowFarThroughAnArchive) {
  const RunProgress walking{.LogsDone = 7, .LogsFound = 9, .AllFound = false,
                            .LogBytes = 4'000'000, .InputBytes = 250, .InputSize = 1000};
  EXPECT_EQ(Progress::LineOf(walking, 2.0),
            "zunkaro-report: 7 logs, 4.0 MB, 2.0 MB/s, 25% of the input read");
  RunProgress walked = walking;
  walked.AllFound = true;
  EXPECT_EQ(Progress::LineOf(walked, 2.0), "zunkaro-report: 7/9 logs, 4.0 MB, 2.0 MB/s");
}

TEST(ProgressTest, NoTerminalNoLine) {
  std::FILE* file = std::tmpfile();
  EXPECT_FALSE(Progress::IsTerminal(file));
  std::fclose(file);
}

}  // namespace
}  // namespace zunkaro
