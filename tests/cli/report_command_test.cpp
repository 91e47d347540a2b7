#include "cli/report_command.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <random>
#include <string>
#include <tuple>
#include <vector>

#include "calendar/period.hpp"
#include "cli/command_run.hpp"
#include "support/case_name.hpp"
#include "support/encoded_logs.hpp"
#include "support/log_builder.hpp"
#include "support/random_log.hpp"

namespace zunkaro {
namespace {

using ::testing::HasSubstr;
using ::testing::Not;
using testing::ReadFileBytes;
using testing::TempFile;

using Result = testing::CommandResult;
using testing::RunCommand;

const std::string kWorked = ZUNKARO_FIXTURES "/worked-example.log";
const std::string kSample = ZUNKARO_SAMPLES "/sample.log";

std::string WorkedReportUtf8() {
  std::string sjis = ReadFileBytes(ZUNKARO_FIXTURES "/worked-example.report.txt");
  std::string utf8;
  for (std::size_t start = 0; start < sjis.size();) {
    const std::size_t end = sjis.find("\r\n", start);
    utf8 += testing::Utf8(sjis.substr(start, end - start)) + "\n";
    start = end + 2;
  }
  return utf8;
}

// A report without the figures of how whole its capture is: JSON's
// "skipped_numbers" and what follows it, the page's skipped numbers and
// months without a message.
std::string WithoutCaptureFigures(std::string out) {
  for (std::size_t at = 0; (at = out.find(",\"skipped_numbers\":", at)) != std::string::npos;) {
    out.erase(at, out.find("}\n", at) - at);
  }
  const std::string page = "<dt>\xE6\xAC\xA0\xE7\x95\xAA</dt>";  // 欠番
  for (std::size_t at = 0; (at = out.find(page, at)) != std::string::npos;) {
    const std::size_t months = out.find("</dd>\n", out.find("</dd>\n", at) + 1);
    out.erase(at, months + 6 - at);
  }
  return out;
}

TEST(ReportCommandTest, PrintsUtf8ReportForATerminal) {
  const Result r = RunCommand({kWorked});
  EXPECT_EQ(r.Status, kExitReport);
  EXPECT_EQ(r.Out, WorkedReportUtf8());
  EXPECT_EQ(r.Err, "");
}

TEST(ReportCommandTest, ShiftJisIsTheSavedReportFile) {
  const Result r = RunCommand({"--sjis", kWorked});
  EXPECT_EQ(r.Status, kExitReport);
  EXPECT_EQ(r.Out, ReadFileBytes(ZUNKARO_FIXTURES "/worked-example.report.txt"));
}

TEST(ReportCommandTest, SeveralLogsInOrderEachHeaded) {
  const Result r = RunCommand({kWorked, kSample, kWorked});
  EXPECT_EQ(r.Status, kExitReport);
  const std::string sample = RunCommand({kSample}).Out;
  EXPECT_EQ(r.Out, "==> " + kWorked + " <==\n" + WorkedReportUtf8() + "\n==> " + kSample +
                       " <==\n" + sample + "\n==> " + kWorked + " <==\n" + WorkedReportUtf8());
}

TEST(ReportCommandTest, LogWithoutMessages) {
  const TempFile empty("");
  Result r = RunCommand({empty.path().string()});
  EXPECT_EQ(r.Status, kExitNoMessages);
  EXPECT_EQ(r.Out, "");
  EXPECT_EQ(r.Err, "Cannot find messages.\n");

  // Among several, the message names the log and the others still report.
  r = RunCommand({empty.path().string(), kWorked});
  EXPECT_EQ(r.Status, kExitNoMessages);
  EXPECT_EQ(r.Out, "==> " + kWorked + " <==\n" + WorkedReportUtf8());
  EXPECT_EQ(r.Err, "zunkaro-report: " + empty.path().string() + ": Cannot find messages.\n");
}

// A log has no limit of messages: one of 65,001, each by a user of its
// own, gives the report that the same log merged gives, and lists all of
// its messages; the help names no such limit.
TEST(ReportCommandTest, ALogOfMoreThan65000MessagesGivesItsReport) {
  EXPECT_THAT(std::string(HelpText()), Not(HasSubstr("65000")));
  testing::LogBuilder log;
  constexpr int kMessages = 65001;
  for (int i = 0; i < kMessages; ++i) {
    char id[16];
    std::snprintf(id, sizeof id, "AAA%05d", i);
    log.LongHeader(i + 1, id, "h", "t").BodyOfChars(1 + i % 7).Separator();
  }
  const TempFile big(log.Bytes(), "big.log");
  const Result alone = RunCommand({"--sjis", big.path().string()});
  EXPECT_EQ(alone.Status, kExitReport);
  EXPECT_EQ(alone.Err, "");
  EXPECT_EQ(alone.Out, RunCommand({"--sjis", "--merge", big.path().string()}).Out);
  // Title, rules, heading, a line per user, totals and the longest message.
  EXPECT_EQ(std::ranges::count(alone.Out, '\n'), kMessages + 9);
  const Result listed = RunCommand({"--messages", "--format=csv", big.path().string()});
  EXPECT_EQ(std::ranges::count(listed.Out, '\n'), kMessages + 1);
}

TEST(ReportCommandTest, UnreadableLogNamesFileAndReason) {
  const TempFile file("");
  const std::string missing = (file.dir() / "missing.log").string();
  struct Case {
    std::string Path;
    std::string Shown;
    std::string Reason;
  };
  // (A folder is read as the logs in it.)
  for (const Case& c : {Case{missing, missing, "No such file or directory"},
                        Case{"", "''", "No such file or directory"}}) {
    const Result r = RunCommand({c.Path, kWorked});
    EXPECT_EQ(r.Status, kExitFailure) << c.Path;
    EXPECT_EQ(r.Err, "zunkaro-report: " + c.Shown + ": " + c.Reason + "\n");
    // Nothing of the failed log; the good one still reports.
    EXPECT_EQ(r.Out, "==> " + kWorked + " <==\n" + WorkedReportUtf8());
  }
}

// Many logs, some of them failing or empty: N threads give exactly the
// output, the errors and the status of one, reports and merged report alike.
TEST(ReportCommandTest, ThreadsGiveTheOutputOfOne) {
  std::vector<std::unique_ptr<TempFile>> files;
  std::vector<std::string> logs;
  for (std::uint32_t seed = 1; seed <= 30; ++seed) {
    files.push_back(std::make_unique<TempFile>(testing::RandomLog(seed, 10 + 7 * static_cast<int>(seed)),
                                               "log" + std::to_string(seed) + ".log"));
    logs.push_back(files.back()->path().string());
  }
  const TempFile empty("", "empty.log");
  logs.insert(logs.begin() + 3, empty.path().string());
  logs.insert(logs.begin() + 7, (empty.dir() / "missing.log").string());
  logs.push_back(kWorked);
  for (const std::vector<std::string>& mode :
       {std::vector<std::string>{}, {"--merge"}, {"--sjis"}, {"--merge", "--sjis"},
        {"--messages"}, {"--verbose"}, {"--format=json"}, {"--format=csv"}, {"--format=html"},
        {"--merge", "--format=json"}, {"--merge", "--format=csv"}, {"--merge", "--format=html"},
        {"--by=month"}, {"--by=year", "--sjis", "--since=1999"}, {"--by=month", "--format=csv"},
        {"--merge", "--by=month"}, {"--merge", "--by=year", "--format=json", "--until=2000-06"},
        {"--merge", "--by=month", "--format=html"}, {"--format=html"}}) {
    std::vector<std::string> args = mode;
    args.push_back("-j1");
    args.insert(args.end(), logs.begin(), logs.end());
    const Result one = RunCommand(args);
    EXPECT_EQ(one.Status, kExitFailure);
    EXPECT_THAT(one.Err, HasSubstr("missing.log: No such file or directory"));
    for (const char* jobs : {"-j2", "-j3", "-j8"}) {
      args[mode.size()] = jobs;
      for (int run = 0; run < 3; ++run) {
        const Result many = RunCommand(args);
        EXPECT_EQ(many.Status, one.Status) << jobs;
        EXPECT_EQ(many.Out, one.Out) << jobs;
        EXPECT_EQ(many.Err, one.Err) << jobs;
      }
    }
  }
}

const std::string kHostile = ZUNKARO_FIXTURES "/hostile-handles.log";

std::vector<std::string> LinesOf(const std::string& text) {
  std::vector<std::string> lines;
  for (std::size_t start = 0; start < text.size();) {
    const std::size_t end = text.find('\n', start);
    lines.push_back(text.substr(start, end - start));
    start = end + 1;
  }
  return lines;
}

TEST(ReportCommandTest, FormatsOverSeveralLogs) {
  const TempFile empty("");
  const std::vector<std::string> logs{kWorked, empty.path().string(), kSample};
  // JSON Lines: one line per log that gave figures, in order.
  Result r = RunCommand({"--format=json", kWorked, empty.path().string(), kSample});
  EXPECT_EQ(r.Status, kExitNoMessages);
  ASSERT_EQ(LinesOf(r.Out).size(), 2U);
  EXPECT_THAT(LinesOf(r.Out)[0], ::testing::StartsWith("{\"log\":\"" + kWorked + "\","));
  EXPECT_THAT(LinesOf(r.Out)[1], ::testing::StartsWith("{\"log\":\"" + kSample + "\","));
  // CSV: one header, then the rows of every log.
  r = RunCommand({"--format=csv", kWorked, kSample});
  EXPECT_EQ(r.Status, kExitReport);
  EXPECT_EQ(r.Out.find("log,rank,"), 0U);
  EXPECT_EQ(r.Out.find("log,rank,", 1), std::string::npos);
  EXPECT_THAT(r.Out, HasSubstr(kWorked + ",4,DDD00004,Kappa,95,1,4,95,4,"));
  EXPECT_THAT(r.Out, HasSubstr("\r\n" + kSample + ",1,"));
  // HTML: one page, a section for each log.
  r = RunCommand({"--format=html", kWorked, kSample});
  EXPECT_EQ(r.Out.find("<!DOCTYPE html>"), 0U);
  EXPECT_EQ(r.Out.rfind("<!DOCTYPE html>"), 0U);
  EXPECT_THAT(r.Out, HasSubstr("<h2>sample.log</h2>"));  // its file's name, not its path
  // The audit as text: each log headed, one line per message.
  r = RunCommand({"--messages", kWorked, kSample});
  EXPECT_THAT(r.Out, ::testing::StartsWith("==> " + kWorked + " <==\n    line  number"));
  EXPECT_THAT(r.Out, HasSubstr("\n\n==> " + kSample + " <==\n"));
}

TEST(ReportCommandTest, FailedLogGivesNothingInAnyFormat) {
  const TempFile empty("");
  for (const char* format : {"--format=text", "--format=json", "--format=csv", "--format=html"}) {
    for (const std::string& log : {empty.path().string(), std::string("/nonexistent.log")}) {
      for (const bool messages : {false, true}) {
        if (messages && std::string(format) == "--format=html") continue;
        std::vector<std::string> args{format, log};
        if (messages) args.emplace_back("--messages");
        const Result r = RunCommand(args);
        EXPECT_NE(r.Status, kExitReport) << format << " " << log;
        EXPECT_EQ(r.Out, "") << format << " " << log;
      }
    }
  }
}

// The merged report is the report of the logs concatenated; the window's
// limits and headings do not apply to it.
TEST(ReportCommandTest, MergeIsOneReportOfAllTheLogs) {
  const TempFile both(ReadFileBytes(kWorked) + ReadFileBytes(kSample) + ReadFileBytes(kWorked),
                      "both.log");
  const Result merged = RunCommand({"--merge", kWorked, kSample, kWorked});
  EXPECT_EQ(merged.Status, kExitReport);
  EXPECT_EQ(merged.Out, RunCommand({both.path().string()}).Out);
  EXPECT_EQ(merged.Err, "zunkaro-report: 14 messages in 1 log repeat earlier ones; --unique counts each once\n");

  // In every format: the figures and charts of the concatenation, under the
  // names of the logs merged (on the page, their files' names).
  for (const char* format : {"--format=json", "--format=csv", "--format=html"}) {
    const bool page = std::string_view(format) == "--format=html";
    const std::string names = page ? "worked-example.log + sample.log + worked-example.log"
                                   : kWorked + " + " + kSample + " + " + kWorked;
    const std::string one = page ? both.path().filename().string() : both.path().string();
    std::string out = RunCommand({"--merge", format, kWorked, kSample, kWorked}).Out;
    if (std::string_view(format) == "--format=json") {
      // JSON lists the logs in full besides.
      const std::string logs = "\"logs\":[\"" + kWorked + "\",\"" + kSample + "\",\"" + kWorked + "\"],";
      const std::size_t at = out.find(logs);
      ASSERT_NE(at, std::string::npos);
      out.erase(at, logs.size());
    }
    if (std::string_view(format) == "--format=html") {
      // The page lists the logs in full besides.
      const std::size_t at = out.find("<details class=\"logs\">");
      ASSERT_NE(at, std::string::npos);
      out.erase(at, out.find("</details>\n", at) + 11 - at);
    }
    for (std::size_t at = 0; (at = out.find(names, at)) != std::string::npos;) {
      out.replace(at, names.size(), one);
    }
    // How whole the capture is differs: numbers skipped between the logs
    // are not skipped within any.
    EXPECT_EQ(WithoutCaptureFigures(out), WithoutCaptureFigures(RunCommand({format, both.path().string()}).Out))
        << format;
  }
  EXPECT_EQ(RunCommand({"--merge", "--messages", kWorked}).Status, kExitFailure);

  // A log that cannot be read is named and left out; the others are merged.
  const Result partly = RunCommand({"--merge", "/nonexistent.log", kWorked});
  EXPECT_EQ(partly.Status, kExitFailure);
  EXPECT_EQ(partly.Out, WorkedReportUtf8());
  EXPECT_EQ(partly.Err, "zunkaro-report: /nonexistent.log: No such file or directory\n");
  // JSON lists the logs read into the merge, not those left out.
  const Result json = RunCommand({"--merge", "--format=json", "/nonexistent.log", kWorked, kWorked});
  EXPECT_NE(json.Out.find("\"logs\":[\"" + kWorked + "\",\"" + kWorked + "\"]"), std::string::npos)
      << json.Out;

  // Logs read, but no message in any of them: each is named, and so is the
  // merge as a whole.
  const TempFile empty("");
  const std::string named = "zunkaro-report: " + empty.path().string() + ": Cannot find messages.\n";
  const Result none = RunCommand({"--merge", empty.path().string(), empty.path().string()});
  EXPECT_EQ(none.Status, kExitNoMessages);
  EXPECT_EQ(none.Out, "");
  EXPECT_EQ(none.Err, named + named + "Cannot find messages.\n");

  // An input that holds no log is named, and the others are merged; its
  // status is that of no messages, unless a worse fault comes too.
  const TempFile page("<html><body>not a forum</body></html>\n");
  const Result some = RunCommand({"--merge", page.path().string(), kWorked});
  EXPECT_EQ(some.Status, kExitNoMessages);
  EXPECT_EQ(some.Out, WorkedReportUtf8());
  EXPECT_EQ(some.Err, "zunkaro-report: " + page.path().string() + ": Cannot find messages.\n");
  EXPECT_EQ(RunCommand({"--merge", page.path().string(), "/nonexistent.log", kWorked}).Status,
            kExitFailure);
}

// A forum's messages with random dates: real ones across the century turn,
// and impossible ones (month 0 or 13, 30 February). Each message's own
// bytes, so that a log can be made of any of them.
struct ForumMessage {
  std::string Bytes;
  std::optional<RealDate> Date;
};

std::vector<ForumMessage> RandomForum(std::uint32_t seed) {
  std::mt19937 random(seed);
  const auto pick = [&random](int low, int high) { return std::uniform_int_distribution<int>(low, high)(random); };
  const std::vector<std::string> ids = {"AAA00001", "BBB00002", "CCC00003", "DDD00004", "********"};
  const std::vector<std::string> handles = {"みかん", "NEKO-san", "ゆきだるま", "=1+2", "たろう"};
  std::vector<ForumMessage> messages;
  for (int i = 0; i < 60; ++i) {
    const int who = pick(0, static_cast<int>(ids.size()) - 1);
    const bool odd = pick(0, 9) == 0;
    const int years[] = {98, 99, 0, 1};
    const testing::Date date{odd ? pick(0, 99) : years[pick(0, 3)], odd ? pick(0, 13) : pick(1, 12),
                             odd ? pick(1, 31) : pick(1, 28), pick(0, 23), pick(0, 59)};
    testing::LogBuilder log;
    log.ShortHeader(i + 1, ids[static_cast<std::size_t>(who)], handles[static_cast<std::size_t>(pick(0, 4))],
                    pick(0, 7) == 0 ? "発言者削除" : "Re: 話", date);
    log.BodyOfChars(pick(0, 300)).Separator();
    messages.push_back({log.Bytes(), RealDateOf(date.Year, date.Month, date.Day)});
  }
  return messages;
}

// Each period's report, of a log or of a merged archive, is byte for byte
// the report of a log holding only that period's messages, in text,
// Shift-JIS, JSON and CSV; with a date range, only the messages in it.
TEST(ReportCommandTest, EachPeriodIsTheReportOfItsMessagesAsOneLog) {
  for (std::uint32_t seed = 1; seed <= 4; ++seed) {
    const std::vector<ForumMessage> forum = RandomForum(seed);
    std::string all;
    std::vector<std::string> partBytes(4);
    for (std::size_t i = 0; i < forum.size(); ++i) {
      all += forum[i].Bytes;
      partBytes[i * partBytes.size() / forum.size()] += forum[i].Bytes;
    }
    const TempFile whole(all, "whole.log");
    std::vector<std::unique_ptr<TempFile>> parts;
    std::vector<std::string> partNames;
    for (std::size_t p = 0; p < partBytes.size(); ++p) {
      parts.push_back(std::make_unique<TempFile>(partBytes[p], "part" + std::to_string(p) + ".log"));
      partNames.push_back(parts.back()->path().string());
    }
    const std::string archive = "4 logs: " + partNames.front() + " \xe2\x80\xa6 " + partNames.back();
    std::string logsJson;
    for (const std::string& name : partNames) logsJson += (logsJson.empty() ? "\"" : ",\"") + name + "\"";

    struct Range {
      std::vector<std::string> Args;
      DateRange Dates;
    };
    for (const By by : {By::kYear, By::kMonth}) {
      for (const Range& range : {Range{{}, {}}, Range{{"--since=1999-06", "--until=2000"},
                                                      {RealDate{1999, 6, 1}, RealDate{2000, 12, 31}}}}) {
        std::map<Period, std::string> periods;
        for (const ForumMessage& m : forum) {
          if (range.Dates.Contains(m.Date)) periods[Period::Of(m.Date, by)] += m.Bytes;
        }
        ASSERT_GE(periods.size(), 2U);
        std::vector<std::string> args = range.Args;
        args.push_back(by == By::kYear ? "--by=year" : "--by=month");
        // What each format prints for the periods, from the logs of each.
        std::string text, sjis, json, jsonMerged, csv, csvMerged;
        for (const auto& [period, bytes] : periods) {
          const TempFile log(bytes, "period.log");
          const std::string path = log.path().string();
          const std::string name = period.Name();
          const std::string label = testing::Utf8(period.Label());
          text += (text.empty() ? "==> " : "\n==> ") + label + " <==\n" + RunCommand({path}).Out;
          sjis += (sjis.empty() ? "==> " : "\r\n==> ") + period.Label() + " <==\r\n" +
                  RunCommand({"--sjis", path}).Out;
          // A period's line has no figures of the whole capture.
          const std::string object = WithoutCaptureFigures(RunCommand({"--format=json", path}).Out);
          const std::string logField = "{\"log\":\"" + path + "\"";
          ASSERT_TRUE(object.starts_with(logField));
          json += "{\"period\":\"" + name + "\",\"log\":\"" + whole.path().string() + "\"" +
                  object.substr(logField.size());
          jsonMerged += "{\"period\":\"" + name + "\",\"log\":\"" + archive + "\",\"logs\":[" + logsJson +
                        "]" + object.substr(logField.size());
          const std::string rows = RunCommand({"--format=csv", path}).Out;
          for (std::size_t at = rows.find("\r\n") + 2; at < rows.size();) {
            const std::size_t end = rows.find("\r\n", at) + 2;
            const std::string rest = rows.substr(at + path.size(), end - at - path.size());
            csv += whole.path().string() + "," + name + rest;
            csvMerged += archive + "," + name + rest;
            at = end;
          }
        }
        const std::string header =
            "log,period,rank,user_id,handle,chars,posts,post_rank,average,average_rank,topics_started,replies\r\n";
        const auto run = [&](std::vector<std::string> format, bool merge) {
          std::vector<std::string> line = args;
          line.insert(line.end(), format.begin(), format.end());
          if (merge) {
            line.push_back("--merge");
            line.insert(line.end(), partNames.begin(), partNames.end());
          } else {
            line.push_back(whole.path().string());
          }
          return RunCommand(line).Out;
        };
        SCOPED_TRACE("seed " + std::to_string(seed) + " " + args.back() +
                     (range.Args.empty() ? "" : " in a range"));
        for (const bool merge : {false, true}) {
          EXPECT_EQ(run({}, merge), text) << merge;
          EXPECT_EQ(run({"--sjis"}, merge), sjis) << merge;
          EXPECT_EQ(run({"--format=json"}, merge), merge ? jsonMerged : json);
          EXPECT_EQ(run({"--format=csv"}, merge), header + (merge ? csvMerged : csv));
        }
      }
    }
  }
}

// A range that leaves no message is a log without messages; --verbose
// counts what it left out. --top cuts the ranking lines, not the totals.
// --table: the users of the text stay the report; each other table has its
// head in each format. The activity is one table per log, its head once
// whatever the periods, a row for each.
TEST(ReportCommandTest, TablesInEachFormat) {
  EXPECT_EQ(RunCommand({"--table=users", kWorked}).Out, RunCommand({kWorked}).Out);
  for (const auto& [table, text, csv] :
       {std::tuple{"handles", "user_id   handle              posts  first       last\n", "log,user_id,handle,posts,first,last\r\n"},
        std::tuple{"topics", "  posts   users      chars  first       last        starter   handle            topic\n",
                   "log,topic,starter_user_id,starter_handle,posts,participants,chars,first,last\r\n"},
        std::tuple{"activity", "period     active      new  returning   lapsed  top10   gini\n",
                   "log,period,active,new,returning,lapsed,top10_share,gini\r\n"}}) {
    SCOPED_TRACE(table);
    const std::string option = std::string("--table=") + table;
    EXPECT_THAT(RunCommand({option, kWorked}).Out, ::testing::StartsWith(text));
    EXPECT_THAT(RunCommand({option, "--format=csv", kWorked}).Out, ::testing::StartsWith(csv));
    const Result json = RunCommand({option, "--format=json", kWorked});
    EXPECT_EQ(json.Status, kExitReport);
    for (const std::string& line : LinesOf(json.Out)) {
      EXPECT_THAT(line, ::testing::StartsWith("{\"log\":\"" + kWorked + "\","));
    }
  }
  const Result activity = RunCommand({"--table=activity", "--by=month", kWorked, kSample});
  EXPECT_EQ(activity.Status, kExitReport);
  EXPECT_THAT(activity.Out, ::testing::StartsWith("==> " + kWorked + " <==\nperiod     active"));
  EXPECT_THAT(activity.Out, HasSubstr("\n\n==> " + kSample + " <==\nperiod     active"));
  EXPECT_EQ(activity.Out.find("period     active", activity.Out.find(kSample)),
            activity.Out.rfind("period     active"));
  // Every row is a month's.
  const std::string one = RunCommand({"--table=activity", "--by=month", kWorked}).Out;
  const std::vector<std::string> lines = LinesOf(one);
  ASSERT_GE(lines.size(), 2U);
  for (std::size_t i = 2; i < lines.size(); ++i) {
    EXPECT_THAT(lines[i], ::testing::MatchesRegex("(19|20)[0-9][0-9]-[01][0-9] .*")) << lines[i];
  }
  EXPECT_THAT(RunCommand({"--table=activity", "--sjis", kWorked}).Out,
              ::testing::StartsWith("period     active      new  returning   lapsed  top10   gini\r\n---"));
}

TEST(ReportCommandTest, RangesAndTop) {
  const Result none = RunCommand({"--since=2001", kWorked});
  EXPECT_EQ(none.Status, kExitNoMessages);
  EXPECT_EQ(none.Out, "");
  EXPECT_EQ(none.Err, "Cannot find messages.\n");
  const Result merged = RunCommand({"--merge", "--until=1996-12-31", kWorked, kSample});
  EXPECT_EQ(merged.Status, kExitNoMessages);
  EXPECT_EQ(merged.Err, "Cannot find messages.\n");

  const std::string undated = testing::LogBuilder()
                                  .ShortHeader(1, "AAA00001", "A", "t", {97, 2, 29, 1, 1})
                                  .BodyOfChars(5)
                                  .Separator()
                                  .ShortHeader(2, "BBB00002", "B", "t", {97, 2, 28, 1, 1})
                                  .BodyOfChars(5)
                                  .Separator()
                                  .ShortHeader(3, "CCC00003", "C", "t", {98, 1, 1, 1, 1})
                                  .BodyOfChars(5)
                                  .Separator()
                                  .Bytes();
  const TempFile log(undated, "undated.log");
  const Result verbose = RunCommand({"-v", "--until=1997", log.path().string()});
  EXPECT_EQ(verbose.Status, kExitReport);
  EXPECT_THAT(verbose.Err, HasSubstr("undated.log: messages outside --since/--until: 2 (1 of them without a real date)\n"));
  EXPECT_THAT(verbose.Out, HasSubstr("BBB00002"));
  EXPECT_THAT(verbose.Out, ::testing::Not(HasSubstr("AAA00001")));
  // All dates unreal: one unknown period.
  const TempFile unreal(testing::LogBuilder().ShortHeader(1, "AAA00001", "A", "t", {97, 13, 1, 1, 1}).Separator().Bytes());
  EXPECT_THAT(RunCommand({"--by=month", unreal.path().string()}).Out, ::testing::StartsWith("==> 不明 <==\n"));
  EXPECT_THAT(RunCommand({"--by=year", "--format=json", unreal.path().string()}).Out,
              ::testing::StartsWith("{\"period\":\"unknown\","));

  // The first two ranking lines of the worked example, and all its totals.
  const std::string full = WorkedReportUtf8();
  const Result top = RunCommand({"--top=2", kWorked});
  EXPECT_EQ(top.Status, kExitReport);
  std::vector<std::string> lines;
  for (std::size_t at = 0; at < full.size();) {
    const std::size_t end = full.find('\n', at) + 1;
    lines.push_back(full.substr(at, end - at));
    at = end;
  }
  std::string expected;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    // Title, rules and heading take four lines; the four users follow.
    if (i < 4 + 2 || i >= 4 + 4) expected += lines[i];
  }
  EXPECT_EQ(top.Out, expected);
  EXPECT_EQ(RunCommand({"--top=1000", kWorked}).Out, full);
}

// More than three logs merged are named by the first and the last; JSON
// lists them all, and --verbose names each once.
TEST(ReportCommandTest, AnArchiveIsNamedInShort) {
  const std::vector<std::string> logs = {kWorked, kSample, kWorked, kSample};
  const std::string name = "4 logs: " + kWorked + " \xe2\x80\xa6 " + kSample;
  std::vector<std::string> args = {"--merge", "--format=csv"};
  args.insert(args.end(), logs.begin(), logs.end());
  const std::string csv = RunCommand(args).Out;
  EXPECT_THAT(csv, HasSubstr("\r\n" + name + ",1,"));
  EXPECT_THAT(csv, ::testing::Not(HasSubstr(" + ")));
  args[1] = "--format=json";
  EXPECT_THAT(RunCommand(args).Out, HasSubstr("{\"log\":\"" + name + "\",\"logs\":[\"" + kWorked + "\",\"" +
                                              kSample + "\",\"" + kWorked + "\",\"" + kSample + "\"],"));
  args[1] = "-v";
  const std::string err = RunCommand(args).Err;
  EXPECT_THAT(err, HasSubstr("zunkaro-report: merged: " + kSample + "\n"));
  // The page, Japanese throughout, counts them in Japanese, by their file names.
  args[1] = "--format=html";
  const std::string page = RunCommand(args).Out;
  const auto file = [](const std::string& path) { return std::filesystem::path(path).filename().string(); };
  EXPECT_THAT(page, HasSubstr("<h1>\xE3\x83\xAD\xE3\x82\xB0 4 \xE4\xBB\xB6: " + file(kWorked) + " \xe2\x80\xa6 " +  // ログ 4 件
                              file(kSample) + "</h1>"));
}

// CSV for Japanese Excel: code page 932 and CR LF, the log's own bytes in
// the handles and the log's name converted.
TEST(ReportCommandTest, ShiftJisCsv) {
  const TempFile log(ReadFileBytes(kSample), "ログ.log");
  const Result r = RunCommand({"--format=csv", "--sjis", log.path().string()});
  EXPECT_EQ(r.Status, kExitReport);
  const std::string utf8 = RunCommand({"--format=csv", log.path().string()}).Out;
  EXPECT_EQ(r.Out, testing::Sjis(utf8));
  EXPECT_THAT(r.Out, HasSubstr(testing::Sjis("ログ.log,1,KTA01234,たぬき,173,")));
}

TEST(ReportCommandTest, SjisMessagesAreShiftJisWithCrLf) {
  const Result r = RunCommand({"--messages", "--sjis", kWorked});
  EXPECT_EQ(r.Status, kExitReport);
  EXPECT_THAT(r.Out, HasSubstr("  AAA00001  " + testing::Sjis("みかん") + "          "));
  EXPECT_EQ(r.Out.find('\n'), r.Out.find("\r\n") + 1);
  EXPECT_EQ(r.Out.substr(r.Out.size() - 2), "\r\n");
}

TEST(ReportCommandTest, OutputFileIsWhatStandardOutputWouldHold) {
  const TempFile old("the report of last week\n", "report.json");
  for (const std::vector<std::string>& args :
       {std::vector<std::string>{"--sjis", kWorked}, {"--format=json", kWorked, kSample},
        {"--format=csv", "--messages", kHostile}, {"--format=html", kHostile}}) {
    const std::string expected = RunCommand(args).Out;
    std::vector<std::string> withOutput = args;
    withOutput.insert(withOutput.begin(), {"-o", old.path().string()});
    const Result r = RunCommand(withOutput);
    EXPECT_EQ(r.Status, kExitReport);
    EXPECT_EQ(r.Out, "");
    EXPECT_EQ(ReadFileBytes(old.path()), expected) << args[0];
  }
  // Nothing beside it is left behind.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(old.dir()),
                          std::filesystem::directory_iterator()),
            1);
}

TEST(ReportCommandTest, OutputThatFailsLeavesTheOldFileWhole) {
  const std::string oldText = "the report of last week\n";
  const TempFile old(oldText, "report.txt");
  // Every log failing writes nothing over the old file.
  Result r = RunCommand({"--output=" + old.path().string(), "/nonexistent.log"});
  EXPECT_EQ(r.Status, kExitFailure);
  EXPECT_EQ(ReadFileBytes(old.path()), oldText);

  struct Case {
    std::string File;
    std::string Err;
  };
  const std::string missing = (old.dir() / "no-such-dir" / "out.txt").string();
  for (const Case& c :
       {Case{missing, "zunkaro-report: " + missing + ": No such file or directory\n"},
        Case{old.dir().string(), "zunkaro-report: " + old.dir().string() + ": Is a directory\n"},
        Case{"/dev/full", "zunkaro-report: /dev/full: No space left on device\n"}}) {
    r = RunCommand({"-o", c.File, kWorked});
    EXPECT_EQ(r.Status, kExitFailure) << c.File;
    EXPECT_EQ(r.Out, "");
    EXPECT_EQ(r.Err, c.Err);
  }
  EXPECT_EQ(ReadFileBytes(old.path()), oldText);
}

struct UsageCase {
  const char* Name;
  friend void PrintTo(const UsageCase& c, std::ostream* os) { *os << c.Name; }
  std::vector<std::string> Args;
  int Status;
  const char* Out;  // a part of standard output
  const char* Err;  // a part of standard error
};

class UsageTest : public ::testing::TestWithParam<UsageCase> {};

TEST_P(UsageTest, Answers) {
  const Result r = RunCommand(GetParam().Args);
  EXPECT_EQ(r.Status, GetParam().Status);
  EXPECT_THAT(r.Out, HasSubstr(GetParam().Out));
  EXPECT_THAT(r.Err, HasSubstr(GetParam().Err));
  if (GetParam().Status == kExitFailure) {
    EXPECT_EQ(r.Out, "");
  }
  if (GetParam().Status == kExitReport) {
    EXPECT_EQ(r.Err, "");
  }
}

INSTANTIATE_TEST_SUITE_P(
    Args, UsageTest,
    ::testing::Values(
        UsageCase{"Help", {"--help"}, kExitReport, "Usage: zunkaro-report [OPTION]... LOG...", ""},
        UsageCase{"HelpWinsOverLogs", {"missing.log", "-h"}, kExitReport, "Usage:", ""},
        UsageCase{"Version", {"--version"}, kExitReport, "zunkaro-report (Zunkaro) 0.30beta2\n", ""},
        UsageCase{"NoLog", {}, kExitFailure, "", "zunkaro-report: no log given\nTry"},
        UsageCase{"OnlySjis", {"--sjis"}, kExitFailure, "", "no log given"},
        UsageCase{"UnknownOption", {"--utf16", kWorked}, kExitFailure, "",
                  "zunkaro-report: unknown option '--utf16'\n"},
        UsageCase{"DashDashEndsOptions", {"--", "--sjis"}, kExitFailure, "",
                  "zunkaro-report: --sjis: No such file or directory\n"}),
    testing::CaseName{});

// The real program, as a shell runs it.
int RunProgram(const std::string& command) {
  const int status = std::system(command.c_str());
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

TEST(ReportProgramTest, ExitStatusAndFullOutput) {
  const std::string program = ZUNKARO_REPORT_PROGRAM;
  EXPECT_EQ(RunProgram(program + " --sjis " + kWorked + " >/dev/null"), kExitReport);
  EXPECT_EQ(RunProgram(program + " /nonexistent.log 2>/dev/null"), kExitFailure);

  // A full disk on standard output is an error, never a report.
  const TempFile err("");
  EXPECT_EQ(RunProgram(program + " " + kWorked + " >/dev/full 2>" + err.path().string()),
            kExitFailure);
  EXPECT_EQ(ReadFileBytes(err.path()),
            "zunkaro-report: standard output: No space left on device\n");

  // A file that cannot grow fails part-way; the old one stays whole, and
  // the message names it.
  const TempFile old("the report of last week\n", "page.html");
  EXPECT_EQ(RunProgram("trap '' XFSZ; ulimit -f 4; " + program + " --format=html -o " +
                       old.path().string() + " " + kSample + " " + kWorked + " " + kHostile +
                       " 2>" + err.path().string()),
            kExitFailure);
  EXPECT_EQ(ReadFileBytes(old.path()), "the report of last week\n");
  EXPECT_EQ(ReadFileBytes(err.path()), "zunkaro-report: " + old.path().string() + ": File too large\n");

  // So is a standard output that is closed.
  EXPECT_EQ(RunProgram(program + " " + kWorked + " >&- 2>" + err.path().string()), kExitFailure);
  EXPECT_EQ(ReadFileBytes(err.path()), "zunkaro-report: standard output: Bad file descriptor\n");
}

// The output of the real program for `args`, and its exit status.
Result RunProgramOutput(const std::string& args) {
  const TempFile out("", "out");
  const std::string err = (out.dir() / "err").string();
  const int status = RunProgram(std::string(ZUNKARO_REPORT_PROGRAM) + " " + args + " >" +
                                out.path().string() + " 2>" + err);
  return {status, ReadFileBytes(out.path()), ReadFileBytes(err)};
}

class EncodedLogProgramTest : public ::testing::TestWithParam<testing::Route> {};

// The sample log by each route, from a file and from a pipe, gives the
// report of its Shift-JIS original, and so does --encoding naming the
// route's encoding.
TEST_P(EncodedLogProgramTest, GivesTheReportOfItsShiftJisOriginal) {
  const std::string original = RunCommand({"--sjis", kSample}).Out;
  const auto converted = testing::Convert(GetParam(), ReadFileBytes(kSample));
  ASSERT_TRUE(converted);
  const TempFile log(*converted);
  const std::string name = std::string("'").append(log.path().string()).append("'");
  for (const std::string& args :
       {"--sjis " + name, "--sjis - <" + name, "--sjis -v " + name,
        "--sjis --encoding=" + std::string(EncodingName(GetParam().Gives)) + " " + name}) {
    const Result r = RunProgramOutput(args);
    EXPECT_EQ(r.Status, kExitReport) << args << "\n" << r.Err;
    EXPECT_EQ(r.Out, original) << args;
  }
}

INSTANTIATE_TEST_SUITE_P(Routes, EncodedLogProgramTest, ::testing::ValuesIn(testing::Routes()),
                         testing::CaseName{});

TEST(ReportCommandTest, VerboseTellsWhatWasFound) {
  const Result r = RunCommand({"-v", kWorked});
  EXPECT_EQ(r.Status, kExitReport);
  EXPECT_EQ(r.Out, WorkedReportUtf8());
  const std::string prefix = "zunkaro-report: " + kWorked + ": ";
  EXPECT_THAT(r.Err, HasSubstr(prefix + "encoding: shift-jis ("));
  EXPECT_THAT(r.Err, HasSubstr(prefix + "lines read: 81\n"));
  EXPECT_THAT(r.Err, HasSubstr(prefix + "messages found: 14 (12 ordinary, 1 deleted by their "
                                        "posters, 1 deleted by the SYSOP)\n"));
  EXPECT_THAT(r.Err, HasSubstr(prefix + "lines outside any message: 3\n"));
}

// Two captures of one forum: numbers skipped and months without a message
// in each, a message the first holds twice, and the second beginning with
// the first's last message.
struct Captures {
  static std::string Message(int number, int month) {
    testing::LogBuilder log;
    log.LongHeader(number, number % 2 == 0 ? "AAA00001" : "BBB00002", "h", "t",
                   testing::Date{97, month, 10, 12, 0})
        .BodyOfChars(number)
        .Separator();
    return log.Bytes();
  }
  TempFile First{Message(1, 1) + Message(2, 1) + Message(5, 4) + Message(2, 1), "first.log"};
  TempFile Second{Message(5, 4) + Message(10, 6) + Message(20, 6), "second.log"};
  TempFile Once{Message(1, 1) + Message(2, 1) + Message(5, 4), "once.log"};
};

TEST(ReportCommandTest, RepeatsAreSaidAndUniqueCountsThemOnce) {
  const Captures logs;
  const std::string first = logs.First.path().string();
  const std::string second = logs.Second.path().string();
  // Within one log: said at the end, and the report stays as it is.
  Result r = RunCommand({first});
  EXPECT_EQ(r.Status, kExitReport);
  EXPECT_EQ(r.Err, "zunkaro-report: 1 message in 1 log repeats an earlier one; --unique counts each once\n");
  const Result unique = RunCommand({"--unique", first});
  EXPECT_EQ(unique.Out, RunCommand({logs.Once.path().string()}).Out);
  EXPECT_NE(unique.Out, r.Out);
  EXPECT_EQ(unique.Err, "zunkaro-report: 1 message in 1 log repeats an earlier one; each is counted once\n");

  // Across logs, in the order told; -v names each log's.
  r = RunCommand({"-v", "--merge", first, second});
  EXPECT_EQ(r.Status, kExitReport);
  EXPECT_THAT(r.Err, HasSubstr("zunkaro-report: " + first + ": 1 message repeats an earlier one\n"));
  EXPECT_THAT(r.Err, HasSubstr("zunkaro-report: " + second + ": 1 message repeats an earlier one\n"));
  EXPECT_TRUE(r.Err.ends_with("zunkaro-report: 2 messages in 2 logs repeat earlier ones; --unique counts each once\n"))
      << r.Err;
}

// The numbers each log skips, and the months between the first and the
// last date without a message: -v, JSON and the page.
TEST(ReportCommandTest, SkippedNumbersAndMissingMonthsAreTold) {
  const Captures logs;
  const std::string first = logs.First.path().string();
  const std::string second = logs.Second.path().string();
  Result r = RunCommand({"-v", first});
  EXPECT_THAT(r.Err, HasSubstr(first + ": message numbers skipped: 2\n"));
  r = RunCommand({"--format=json", first});
  EXPECT_THAT(r.Out, HasSubstr(",\"skipped_numbers\":2}\n"));

  // Merged: the total, each log's in the order of "logs", and the months.
  r = RunCommand({"--format=json", "--merge", first, second});
  EXPECT_THAT(r.Out, HasSubstr(",\"skipped_numbers\":15,\"skipped_numbers_by_log\":[2,13],"
                               "\"missing_months\":[\"1997-02\",\"1997-03\",\"1997-05\"]}\n"));
  r = RunCommand({"-v", "--merge", first, second});
  EXPECT_THAT(r.Err, HasSubstr(second + ": message numbers skipped: 13\n"));
  EXPECT_THAT(r.Err, HasSubstr("zunkaro-report: message numbers skipped: 15\n"));
  r = RunCommand({"--format=html", "--merge", first, second});
  EXPECT_THAT(r.Out, HasSubstr("<dt>\xE6\xAC\xA0\xE7\x95\xAA</dt><dd>15</dd>\n"));  // 欠番
  EXPECT_THAT(r.Out, HasSubstr("</dt><dd>1997-02, 1997-03, 1997-05</dd>\n"));
  // The page names the log by its file name alone.
  EXPECT_THAT(r.Out, HasSubstr("<li>second.log (\xE6\xAC\xA0\xE7\x95\xAA 13)</li>"));

  // With --unique, the first log without its repeat, the second what it
  // adds: 10 and 20.
  r = RunCommand({"--format=json", "--merge", "--unique", first, second});
  EXPECT_THAT(r.Out, HasSubstr(",\"skipped_numbers\":11,\"skipped_numbers_by_log\":[2,9],"));

  // A log without a real date has no month missing.
  testing::LogBuilder undated;
  undated.LongHeader(1, "AAA00001", "h", "t", testing::Date{97, 13, 1, 0, 0}).Body("x").Separator();
  undated.LongHeader(2, "AAA00001", "h", "t", testing::Date{99, 2, 30, 0, 0}).Body("x").Separator();
  const TempFile none(undated.Bytes(), "undated.log");
  r = RunCommand({"--format=json", "--merge", none.path().string()});
  EXPECT_THAT(r.Out, HasSubstr("\"missing_months\":[]}"));
}

TEST(ReportCommandTest, NearMissHeadersWarnWithoutChangingTheReport) {
  std::string bytes = ReadFileBytes(kSample);
  const std::string header = "002/004   ";
  bytes.replace(bytes.find(header), header.size(), "002/004\t");
  const TempFile log(bytes);
  const std::string name = log.path().string();
  const Result quiet = RunCommand({name});
  EXPECT_EQ(quiet.Status, kExitReport);
  EXPECT_EQ(quiet.Err, "zunkaro-report: " + name +
                           ": warning: 1 line looks like a message header but is not one, so "
                           "its message is left out; --verbose lists them\n");
  const Result verbose = RunCommand({"--verbose", name});
  EXPECT_EQ(verbose.Out, quiet.Out);
  EXPECT_THAT(verbose.Err, HasSubstr(name + ": line 11: looks like a message header but is not "
                                             "one; its message is left out\n"));
  EXPECT_THAT(verbose.Err, ::testing::Not(HasSubstr("warning")));
}

TEST(ReportCommandTest, VerboseNamesCloseCallsAndGeta) {
  // "ﾋｰﾛｰ" in Shift-JIS is valid UTF-8 as well; é has no Shift-JIS form.
  const TempFile hero(testing::Sjis("001/001   ABC00001  ﾋｰﾛｰ              Hi\n97/03/15\n"));
  const Result closeCall = RunCommand({"-v", hero.path().string()});
  EXPECT_THAT(closeCall.Err, HasSubstr("encoding: shift-jis, a close call: the bytes are valid "));
  const TempFile accent("\xe3\x81\x82\n001/001   ABC00001  Taro              Hi\n\n\xc3\xa9\n");
  const Result geta = RunCommand({"-v", accent.path().string()});
  EXPECT_EQ(geta.Status, kExitReport);
  EXPECT_THAT(geta.Err, HasSubstr("encoding: utf-8 ("));
  EXPECT_THAT(geta.Err, HasSubstr("1 character with no Shift-JIS form written as \xe3\x80\x93 "
                                  "(geta), at line 4\n"));
}

// Shift-JIS logs with one invalid pair that EUC-JP once took: their
// Shift-JIS report, and one warning line that names what else fits.
TEST(ReportCommandTest, CloseCallsWarnWithoutChangingTheReport) {
  for (const char* fixture : {"/noise-after-kana.log", "/noise-in-handle.log"}) {
    const std::string name = std::string(ZUNKARO_FIXTURES) + fixture;
    const Result found = RunCommand({name});
    const Result forced = RunCommand({"--encoding=sjis", name});
    EXPECT_EQ(found.Status, kExitReport);
    EXPECT_EQ(found.Out, forced.Out);
    EXPECT_EQ(forced.Err, "");
    EXPECT_THAT(found.Err, ::testing::MatchesRegex(
                               "zunkaro-report: " + name +
                               ": warning: read as Shift-JIS, a close call: the bytes are valid "
                               "EUC-JP too, [^\n]*, too few against 1 invalid Shift-JIS pair; "
                               "--encoding=euc-jp reads it as EUC-JP\n"));
  }
  // Merged, each log's close call is said all the same.
  const std::string first = std::string(ZUNKARO_FIXTURES) + "/noise-after-kana.log";
  const std::string second = std::string(ZUNKARO_FIXTURES) + "/noise-in-handle.log";
  const Result merged = RunCommand({"--merge", first, second});
  EXPECT_EQ(merged.Status, kExitReport);
  EXPECT_EQ(merged.Out, RunCommand({"--merge", "--encoding=sjis", first, second}).Out);
  for (const std::string& name : {first, second}) {
    EXPECT_THAT(merged.Err, HasSubstr("zunkaro-report: " + name + ": warning: read as Shift-JIS, a close call"));
  }
}

// A handle of half-width katakana with a broken pair, and escape sequences
// of ISO-2022-JP in bytes that are not ISO-2022-JP: each read as Shift-JIS,
// as forced, and said in one warning line.
TEST(ReportCommandTest, SilentDetectionsAreSaid) {
  for (const std::string& bytes :
       {testing::KatakanaHandleWithBrokenPair(), testing::Iso2022JpWithDelete()}) {
    const TempFile log(bytes);
    const std::string name = log.path().string();
    const Result found = RunCommand({name});
    EXPECT_EQ(found.Status, kExitReport);
    EXPECT_EQ(found.Out, RunCommand({"--encoding=sjis", name}).Out);
    EXPECT_THAT(found.Err, ::testing::MatchesRegex("zunkaro-report: " + name +
                                                   ": warning: read as Shift-JIS[^\n]*\n"));
  }
}

TEST(ReportCommandTest, InvalidBytesInAForcedEncodingAreAnError) {
  const Result r = RunCommand({"--encoding=utf8", kWorked, kWorked});
  EXPECT_EQ(r.Status, kExitFailure);
  EXPECT_EQ(r.Out, "");
  EXPECT_EQ(r.Err, "zunkaro-report: " + kWorked + ": invalid UTF-8 at line 1, byte offset 0\n" +
                       "zunkaro-report: " + kWorked + ": invalid UTF-8 at line 1, byte offset 0\n");
}

TEST(ReportCommandTest, StandardInputIsReadOnce) {
  const Result r = RunProgramOutput("- - <" + kWorked);
  EXPECT_EQ(r.Status, kExitFailure);
  EXPECT_EQ(r.Out, "");
  EXPECT_THAT(r.Err, HasSubstr("standard input ('-') can be read only once"));
  const Result headed = RunProgramOutput("- " + kWorked + " <" + kWorked);
  EXPECT_EQ(headed.Status, kExitReport);
  EXPECT_EQ(headed.Out, "==> standard input <==\n" + WorkedReportUtf8() + "\n==> " + kWorked +
                            " <==\n" + WorkedReportUtf8());
}

}  // namespace
}  // namespace zunkaro
