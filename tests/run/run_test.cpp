// The run of what the user named: every log read once and told in order,
// the same on one thread and on several; what the reading found summed; a
// cancelled run tells nothing more.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "core/log_tally.hpp"
#include "run/reading_summary.hpp"
#include "run/run.hpp"
#include "support/analyse_log.hpp"
#include "support/case_name.hpp"
#include "support/log_builder.hpp"
#include "support/made_archives.hpp"
#include "export/write_report.hpp"

namespace zunkaro::testing {
namespace {

namespace fs = std::filesystem;

const fs::path kSample = ZUNKARO_SAMPLES "/sample.log";

// The people tables of a ranked history, as text to compare: the topics,
// each user's handles, and the activity of the whole.
std::string PeopleOf(const HistoryTally& history) {
  const PeopleTally* people = history.People();
  if (people == nullptr) return "";
  std::string text;
  for (const TopicCount* topic : people->TopicsByPosts()) {
    text += topic->Key + " " + std::to_string(topic->Posts) + " " + std::to_string(topic->Participants) + "\n";
  }
  for (const UserTally* user : history.Whole().Users()) {
    for (const HandleCount& handle : people->HandlesOf(user->UserId)) {
      text += std::string(View(user->UserId)) + " " + std::string(handle.Handle.data(), kHandleBytes) + " " +
              std::to_string(handle.Posts) + "\n";
    }
  }
  if (const ActivityFigures* activity = history.Activity(By::kNone)) {
    text += std::to_string(activity->Active) + " " + std::to_string(activity->New) + " " +
            std::to_string(activity->Gini) + "\n";
  }
  return text;
}

// Every event, as one line each, in the order told; each log's report is
// rendered on the thread that read it.
class Recorder final : public RunEvents {
 public:
  // A merged run's logs are not ranked, and have no report of their own.
  explicit Recorder(bool merged = false) : merged_(merged) {}

  // A log's report and people, rendered on the thread that read it.
  struct Rendered final : LogRendering {
    std::string Text;
  };

  void Render(LogResult& log) const override {
    if (!merged_) {
      auto rendered = std::make_unique<Rendered>();
      StringLines lines;
      WriteReport(log.Tally.History.Whole().Report(), lines);
      for (const std::string& line : lines.lines()) rendered->Text += line + "\n";
      rendered->Text += PeopleOf(log.Tally.History);
      log.Rendering = std::move(rendered);
    }
  }
  void LogDone(LogResult& log) override {
    const auto* rendered = static_cast<const Rendered*>(log.Rendering.get());
    Told.push_back("done " + log.Name + (log.Named ? " named" : "") +
                   (log.Repeats != 0 ? " repeats " + std::to_string(log.Repeats) : "") + "\n" +
                   (rendered != nullptr ? rendered->Text : std::string()));
    Summary.Add(log);
  }
  void LogFailed(const InputNote& failure) override {
    Told.push_back("failed " + failure.Name + ": " + failure.Reason);
  }
  void Skipped(const InputNote& passed) override {
    Told.push_back("skipped " + passed.Name + ": " + passed.Reason);
  }
  void Progress(const RunProgress& progress) override { Last = progress; }

  std::vector<std::string> Told;
  ReadingSummary Summary;
  RunProgress Last;

 private:
  bool merged_;
};

RunPlan PlanOf(std::vector<std::string> names, unsigned threads, bool merge = false, bool unique = false,
               bool people = false) {
  HistoryPlan history;
  if (people) {
    history.People = PeoplePlan{.Handles = true, .Topics = true, .Activity = true, .Months = true};
  }
  return RunPlan{.Names = std::move(names),
                 .Rules = {},
                 .Forced = {},
                 .History = history,
                 .Merge = merge,
                 .Messages = KeepMessages::kNo,
                 .Threads = threads,
                 .Unique = unique};
}

TEST(RunTest, MergeSumsWhatEachLogFoundAndNamesTheFailed) {
  // A header mangled by a tab, and a message deleted by its poster.
  LogBuilder first;
  first.LongHeader(1, "AAA00001", "a", "t").Body("xx").Separator();
  first.Raw("002/002 \tBBB00002  b\n");
  const TempFile a(first.Bytes(), "a.log");
  LogBuilder second;
  second.LongHeader(1, "CCC00003", "c", "発言者削除").Body("y").Separator();
  const TempFile b(second.Bytes(), "b.log");
  const std::string missing = (a.dir() / "missing.log").string();

  for (const unsigned threads : {1U, 3U}) {
    Recorder events(true);
    const RunOutcome outcome =
        zunkaro::Run(PlanOf({a.path().string(), missing, b.path().string()}, threads, true), events);
    ASSERT_FALSE(outcome.Cancelled);
    ASSERT_EQ(events.Told.size(), 3U);
    EXPECT_EQ(events.Told[1], "failed " + missing + ": No such file or directory");
    EXPECT_EQ(events.Last.LogsDone, 3U);
    EXPECT_EQ(events.Last.LogBytes, first.Bytes().size() + second.Bytes().size());

    const ReadingSummary& found = events.Summary;
    EXPECT_EQ(found.Logs, 2U);
    EXPECT_EQ(found.Counts.All, 2);
    EXPECT_EQ(found.Counts.PosterDeleted, 1);
    EXPECT_EQ(found.NearMissCount, 1);
    EXPECT_EQ(NearMissListing(found, true),
              std::vector<std::string>{
                  a.path().string() +
                  ": line 5: looks like a message header but is not one; its message is left out"});

    ForumTally expected;
    expected.Append(PlainTallyOf(a.path()));
    expected.Append(PlainTallyOf(b.path()));
    expected.Rank();
    ASSERT_TRUE(outcome.Merged);
    EXPECT_EQ(ReportOf(outcome.Merged->Whole()), ReportOf(expected));
    EXPECT_EQ(outcome.MergedLogs, (std::vector<std::string>{a.path().string(), b.path().string()}));
  }
}

TEST(RunTest, ACancelledRunTellsNothing) {
  for (const unsigned threads : {1U, 2U}) {
    RunCancel cancel;
    cancel.Cancel();
    Recorder events;
    const RunOutcome outcome =
        zunkaro::Run(PlanOf({kSample.string(), kSample.string()}, threads, true), events, &cancel);
    EXPECT_TRUE(outcome.Cancelled);
    EXPECT_FALSE(outcome.Merged);
    EXPECT_TRUE(events.Told.empty());
  }
}

// A log is named unless it is the one log the user named.
TEST(RunTest, NamesTheLogsOfFoldersArchivesAndSeveralNames) {
  const struct {
    std::vector<std::string> Names;
    bool Named;
  } cases[] = {{{kSample.string()}, false},
               {{kSample.string(), kSample.string()}, true},
               {{(MadeArchives() / "utf8.zip").string()}, true},
               {{(MadeArchives() / "sample.log.gz").string()}, false},
               {{(MadeArchives() / "tree").string()}, true}};
  for (const auto& c : cases) {
    Recorder events;
    (void)zunkaro::Run(PlanOf(c.Names, 1), events);
    const auto done = std::ranges::find_if(events.Told, [](const std::string& told) {
      return told.starts_with("done ");
    });
    ASSERT_NE(done, events.Told.end());
    EXPECT_EQ(done->find(" named\n") != std::string::npos, c.Named) << *done;
  }
}

// The events of N threads are those of one, in the same order, whatever
// the inputs hold: folders, archives stored out of name order, nested ones,
// long members that stream, damaged and encrypted ones.
class RunThreadsTest : public ::testing::TestWithParam<unsigned> {};

TEST_P(RunThreadsTest, TellsWhatOneThreadTells) {
  std::vector<std::string> names;
  // Some given twice: their messages repeat, and with Unique are counted
  // where they first appear, whichever thread read them first.
  for (const char* made : {"tree", "sjis.zip", "level2.lzh", "forum.tar.gz", "years.zip", "bigs.zip",
                           "big.tar.bz2", "cut.zip", "encrypted.zip", "deep.zip", "junk.zip",
                           "sample.log.xz", "no-such.log", "tree", "sjis.zip", "big.tar.bz2"}) {
    names.push_back((MadeArchives() / made).string());
  }
  // Plain, with the people tables (handles, topics, activity), and with
  // those and each message counted once.
  struct Counted {
    bool People;
    bool Unique;
  };
  for (const bool merge : {false, true}) {
    for (const Counted counted : {Counted{false, false}, Counted{true, false}, Counted{true, true}}) {
      Recorder one(merge);
      const RunOutcome alone = zunkaro::Run(PlanOf(names, 1, merge, counted.Unique, counted.People), one);
      Recorder many(merge);
      const RunOutcome together =
          zunkaro::Run(PlanOf(names, GetParam(), merge, counted.Unique, counted.People), many);
      EXPECT_EQ(many.Told, one.Told);
      EXPECT_GT(one.Told.size(), 20U);
      EXPECT_EQ(together.LogsRead, alone.LogsRead);
      EXPECT_EQ(together.MergedLogs, alone.MergedLogs);
      EXPECT_EQ(together.MergedSkipped, alone.MergedSkipped);
      EXPECT_GT(alone.RepeatedMessages, 0);
      EXPECT_EQ(together.RepeatedMessages, alone.RepeatedMessages);
      EXPECT_EQ(together.LogsWithRepeats, alone.LogsWithRepeats);
      if (merge) {
        EXPECT_EQ(ReportOf(together.Merged->Whole()), ReportOf(alone.Merged->Whole()));
        EXPECT_EQ(PeopleOf(*together.Merged), PeopleOf(*alone.Merged));
        EXPECT_EQ(PeopleOf(*alone.Merged).empty(), !counted.People);
      }
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Threads, RunThreadsTest, ::testing::Values(2U, 3U, 8U));

// Overlapping captures: the second log begins with the end of the first,
// and holds one message twice besides. Each repeat is found where it comes
// again; with Unique the merge is the forum captured once.
TEST(RunTest, FindsRepeatsAcrossAndWithinLogs) {
  const auto message = [](LogBuilder& log, int number) {
    const std::string title = std::to_string(number) + "t";
    log.LongHeader(number, number % 2 == 0 ? "AAA00001" : "BBB00002", "h", title)
        .BodyOfChars(number * 7)
        .Separator();
  };
  LogBuilder first;
  LogBuilder second;
  LogBuilder once;
  for (const int number : {1, 2, 3, 4, 5}) message(first, number);
  for (const int number : {4, 5, 6, 7, 7, 9}) message(second, number);
  for (const int number : {1, 2, 3, 4, 5, 6, 7, 9}) message(once, number);
  const TempFile a(first.Bytes(), "a.log");
  const TempFile b(second.Bytes(), "b.log");
  const TempFile all(once.Bytes(), "once.log");

  for (const unsigned threads : {1U, 3U}) {
    for (const bool unique : {false, true}) {
      Recorder events(true);
      const RunOutcome outcome =
          zunkaro::Run(PlanOf({a.path().string(), b.path().string()}, threads, true, unique), events);
      EXPECT_EQ(outcome.RepeatedMessages, 3);
      EXPECT_EQ(outcome.LogsWithRepeats, 1U);
      ASSERT_EQ(events.Told.size(), 2U);
      EXPECT_EQ(events.Told[1], "done " + b.path().string() + " named repeats 3\n");
      // Without Unique, every message counts; with it, the second log is
      // what it adds: 6, 7 and 9, one number skipped.
      EXPECT_EQ(outcome.Counts.All, unique ? 8 : 11);
      EXPECT_EQ(outcome.MergedSkipped, (std::vector<std::int64_t>{0, 1}));
      if (unique) {
        ForumTally expected = PlainTallyOf(all.path());
        expected.Rank();
        EXPECT_EQ(ReportOf(outcome.Merged->Whole()), ReportOf(expected));
      }
    }
  }

  // A log all of whose messages came before: none left, with Unique.
  Recorder events;
  const RunOutcome outcome =
      zunkaro::Run(PlanOf({b.path().string(), a.path().string(), b.path().string()}, 2, false, true), events);
  EXPECT_EQ(outcome.RepeatedMessages, 1 + 2 + 6);
  EXPECT_EQ(outcome.LogsWithRepeats, 3U);
  ASSERT_EQ(events.Told.size(), 3U);
  EXPECT_TRUE(events.Told[2].starts_with("done " + b.path().string() + " named repeats 6\n")) << events.Told[2];
  EXPECT_EQ(outcome.Counts.All, 8);
}

TEST(RunTest, RefusesStandardInputTwice) {
  EXPECT_FALSE(RefuseNames({"-", "a.log"}));
  EXPECT_EQ(RefuseNames({"-", "a.log", "-"}), "standard input ('-') can be read only once");
}

}  // namespace
}  // namespace zunkaro::testing
