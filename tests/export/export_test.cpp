// The exporters over the view of a result: the figures of the report, text
// that stays valid and inert whatever the log holds.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <array>
#include <cmath>
#include <cstdio>
#include <map>
#include <memory>
#include <optional>
#include <regex>
#include <span>
#include <string>
#include <tuple>
#include <vector>

#include "core/log_tally.hpp"
#include "export/charts.hpp"
#include "export/csv_export.hpp"
#include "export/html_export.hpp"
#include "export/json_export.hpp"
#include "export/message_listing.hpp"
#include "export/people_tables.hpp"
#include "export/result_view.hpp"
#include "encoding/utf8.hpp"
#include "io/byte_sink.hpp"
#include "support/case_name.hpp"
#include "support/encoded_logs.hpp"
#include "support/history_views.hpp"
#include "support/log_builder.hpp"

namespace zunkaro {
namespace {

using testing::PostAt;  // a message of a date and hour, and nothing else
using testing::Ranked;  // a ranked user of a view, its figures made up

using ::testing::HasSubstr;
using ::testing::Not;
using Json = nlohmann::json;

const std::string kWorked = ZUNKARO_FIXTURES "/worked-example.log";
const std::string kHostile = ZUNKARO_FIXTURES "/hostile-handles.log";

ResultView ViewOfLog(const std::string& log) {
  LogTally tally = TallyLog(LogInput::File(log), HistoryPlan{.Split = By::kNone, .Range = {}, .YearsAndMonths = false, .Times = PostTimes::kCounted},
                            KeepMessages::kYes);
  EXPECT_NE(tally.Counts.All, 0);
  tally.History.Rank();
  return ViewOf(SourceOf(tally, log), ViewParts{.Messages = true, .Times = true});
}

class ViewEncodingTest : public ::testing::TestWithParam<testing::Route> {};

TEST_P(ViewEncodingTest, TellsTheEncodingFound) {
  const auto converted = testing::Convert(GetParam(), testing::ReadFileBytes(kWorked));
  ASSERT_TRUE(converted);
  const testing::TempFile log(*converted);
  const ResultView view = ViewOfLog(log.path().string());
  EXPECT_EQ(view.LogEncoding, GetParam().Gives);
  EXPECT_EQ(view.Users.size(), 4U);
}

INSTANTIATE_TEST_SUITE_P(Routes, ViewEncodingTest, ::testing::ValuesIn(testing::Routes()),
                         testing::CaseName{});

// An archive keeps no message, yet its charts are those of its logs
// concatenated: the posts by hour and by date are counted as they are read.
TEST(ResultViewTest, ArchiveCalendarIsThatOfItsLogsConcatenated) {
  const std::string sample = ZUNKARO_SAMPLES "/sample.log";
  std::string whole;
  ForumTally archive;
  for (const std::string& log : {sample, kHostile, kWorked, sample}) {
    whole += testing::ReadFileBytes(log);
    archive.Append(PlainTallyOf(log));
  }
  archive.Rank();
  const testing::TempFile concatenated(whole);
  const ResultView merged = ViewOf(archive, "archive");
  const ResultView one = ViewOfLog(concatenated.path().string());
  EXPECT_EQ(merged.Calendar.ByHour(), one.Calendar.ByHour());
  EXPECT_EQ(merged.Calendar.ByDateAndHour(), one.Calendar.ByDateAndHour());
  EXPECT_GT(merged.Calendar.ByHour().back(), 0);  // the hostile log's hours of -9 and 99
  EXPECT_THAT(HtmlPage({&merged, 1}), HasSubstr("<rect"));
}

TEST(ResultViewTest, WorkedExampleHasTheReportsFiguresAndRanks) {
  const ResultView view = ViewOfLog(kWorked);
  ASSERT_EQ(view.Users.size(), 4U);
  // Report order; ranks by characters 1, 1, 3, 4 as the report shows them.
  const std::vector<std::tuple<std::int64_t, std::string, std::int64_t, std::int64_t, std::int64_t, std::int64_t,
                               std::int64_t>>
      users{
      {1, "BBB00002", 1200, 3, 3, 400, 1},
      {1, "AAA00001", 1200, 4, 1, 300, 2},
      {3, "CCC00003", 800, 4, 1, 200, 3},
      {4, "DDD00004", 95, 1, 4, 95, 4}};
  for (std::size_t i = 0; i < users.size(); ++i) {
    const UserRow& u = view.Users[i];
    EXPECT_EQ(std::make_tuple(u[UserColumn::kRank], u.UserId, u[UserColumn::kChars], u[UserColumn::kPosts],
                              u[UserColumn::kPostRank], u[UserColumn::kAverage], u[UserColumn::kAverageRank]),
              users[i]);
  }
  EXPECT_EQ(view.Users[0].Handle, "NEKO-san");  // no fill spaces
  EXPECT_EQ(view.SysopDeleted, 1);
  EXPECT_EQ(view.Total.Users, 4);
  EXPECT_EQ(view.Total.Chars, 3295);
  EXPECT_EQ(view.Total.Posts, 13);
  EXPECT_EQ(view.Total.Average, 253);
  EXPECT_EQ(view.Longest.Number, 123U);
  EXPECT_EQ(view.Longest.Chars, 612);
  EXPECT_EQ(view.Longest.Handle, "NEKO-san");
  // Every message, in log order, at the line of its header.
  ASSERT_FALSE(view.Messages.empty());
  EXPECT_EQ(view.Messages.front().Line, 3);
  EXPECT_EQ(view.Messages.front().Number, 118U);
  std::int64_t counted = 0;
  std::int32_t posts = 0;
  for (const MessageRow& m : view.Messages) {
    if (m.Status == MessageStatus::kCounted) counted += m.Chars;
    if (m.Status != MessageStatus::kPosterDeleted) ++posts;
  }
  EXPECT_EQ(counted, view.Total.Chars);
  EXPECT_EQ(posts, view.Total.Posts);
}

TEST(JsonExportTest, OneCompactLineWithTheFixedFieldNames) {
  const std::string line = JsonLine(ViewOfLog(kWorked));
  ASSERT_EQ(line.find('\n'), line.size() - 1);
  const Json json = Json::parse(line);
  EXPECT_EQ(json["log"], kWorked);
  EXPECT_EQ(json["encoding"], "shift-jis");
  EXPECT_EQ(json["users"][1], Json::parse(R"({"rank": 1, "user_id": "AAA00001",
      "handle": "みかん", "chars": 1200, "posts": 4, "post_rank": 1, "average": 300,
      "average_rank": 2, "topics_started": 0, "replies": 0})"));
  EXPECT_EQ(json["sysop_deleted"], 1);
  EXPECT_EQ(json["totals"], Json::parse(R"({"users": 4, "chars": 3295, "posts": 13, "average": 253})"));
  EXPECT_EQ(json["longest"], Json::parse(R"({"number": 123, "year": 97, "month": 5, "day": 3,
      "hour": 21, "minute": 7, "user_id": "BBB00002", "handle": "NEKO-san", "chars": 612})"));
}

TEST(JsonExportTest, ZeroedLongestAndNumbersPast32Bits) {
  ResultView view;
  view.Log = "big.log";
  UserRow& user = view.Users.emplace_back(UserRow{.UserId = "ABC00001", .Handle = "x", .Figures = {}});
  for (const auto& [column, figure] : {std::pair{UserColumn::kRank, std::int64_t{1}},
                                       {UserColumn::kChars, 9'000'000'000'123}, {UserColumn::kPosts, 2'000'000'000},
                                       {UserColumn::kPostRank, 1}, {UserColumn::kAverage, 4'500},
                                       {UserColumn::kAverageRank, 1}}) {
    user[column] = figure;
  }
  view.Total = Totals{.Users = 1, .Chars = 9'000'000'000'123, .Posts = 2'000'000'000, .Average = 4'500};
  const std::string line = JsonLine(view);
  EXPECT_THAT(line, HasSubstr(R"("chars":9000000000123)"));
  EXPECT_THAT(line, HasSubstr(R"("longest":{"number":0,"year":0,"month":0,"day":0,"hour":0,)"
                              R"("minute":0,"user_id":"","handle":"","chars":0})"));
}

TEST(JsonExportTest, HostileTextIsValidUtf8AndComesBackAsText) {
  const ResultView view = ViewOfLog(kHostile);
  // parse() refuses bytes that are not UTF-8.
  const Json json = Json::parse(JsonLine(view));
  std::vector<std::string> handles;
  for (const Json& user : json["users"]) handles.push_back(user["handle"]);
  EXPECT_THAT(handles, ::testing::IsSupersetOf({"</table><script>", "a,b\"c", "=1+2", "&amp;<&",
                                                 "\xEF\xBF\xBD\xEF\xBF\xBD[31m\xEF\xBF\xBD"}));
  const std::string messages = MessageJsonLines(view);
  std::size_t count = 0;
  for (std::size_t start = 0; start < messages.size(); ++count) {
    const std::size_t end = messages.find('\n', start);
    const Json m = Json::parse(messages.substr(start, end - start));
    EXPECT_EQ(m["status"], StatusName(view.Messages[count].Status));
    EXPECT_EQ(m["line"], view.Messages[count].Line);
    start = end + 1;
  }
  EXPECT_EQ(count, view.Messages.size());
  // A log name that is not UTF-8 is still valid JSON.
  ResultView named = view;
  named.Log = "bad\xff\xfe.log";
  EXPECT_EQ(Json::parse(JsonLine(named))["log"], "bad\xEF\xBF\xBD\xEF\xBF\xBD.log");
}

struct CsvCase {
  std::string Name;
  std::string Field;
  std::string Written;
};

class CsvFieldTest : public ::testing::TestWithParam<CsvCase> {};

TEST_P(CsvFieldTest, QuotedWhereNeededAndFormulasMadeText) {
  EXPECT_EQ(CsvField(GetParam().Field), GetParam().Written);
}

INSTANTIATE_TEST_SUITE_P(
    Fields, CsvFieldTest,
    ::testing::Values(CsvCase{"Plain", "NEKO-san", "NEKO-san"},
                      CsvCase{"Japanese", "みかん", "みかん"},
                      CsvCase{"Empty", "", ""},
                      CsvCase{"Comma", "a,b", "\"a,b\""},
                      CsvCase{"Quote", "a\"b", "\"a\"\"b\""},
                      CsvCase{"LineEnds", "a\r\nb", "\"a\r\nb\""},
                      CsvCase{"Formula", "=1+2", "\"'=1+2\""},
                      CsvCase{"Plus", "+1", "\"'+1\""},
                      CsvCase{"Minus", "-2+3", "\"'-2+3\""},
                      CsvCase{"At", "@SUM(A1)", "\"'@SUM(A1)\""},
                      CsvCase{"Tab", "\t=1", "\"'\t=1\""},
                      CsvCase{"CarriageReturn", "\r=1", "\"'\r=1\""},
                      CsvCase{"FormulaWithQuote", "=\"a\"", "\"'=\"\"a\"\"\""},
                      CsvCase{"LeadingSpace", " x", "\" x\""},
                      CsvCase{"TextMarkAlready", "'=1", "'=1"},
                      CsvCase{"EqualsInside", "a=b", "a=b"}),
    testing::CaseName{});

TEST(CsvExportTest, HeaderAndOneRowPerUserWithCrLf) {
  EXPECT_EQ(CsvHeader(), "log,rank,user_id,handle,chars,posts,post_rank,average,average_rank,topics_started,replies\r\n");
  const std::string rows = CsvRows(ViewOfLog(kWorked));
  EXPECT_EQ(rows, kWorked + ",1,BBB00002,NEKO-san,1200,3,3,400,1,0,0\r\n" + kWorked +
                      ",1,AAA00001,みかん,1200,4,1,300,2,0,0\r\n" + kWorked +
                      ",3,CCC00003,ゆきだるま,800,4,1,200,3,0,0\r\n" + kWorked +
                      ",4,DDD00004,Kappa,95,1,4,95,4,0,0\r\n");
  EXPECT_EQ(MessageCsvHeader(),
            "log,line,number,user_id,handle,year,month,day,hour,minute,chars,status\r\n");
  EXPECT_THAT(MessageCsvRows(ViewOfLog(kHostile)),
              HasSubstr(",6,AMP00006,&amp;<&,-9,-9,-9,-9,-9,6,counted\r\n"));
}

// Text cells that a spreadsheet would run as formulas (handles, the log's
// name) are made text, in UTF-8 and in code page 932; number cells stay
// numbers, the date fields' -9 of a broken date line among them.
TEST(CsvExportTest, FormulasInTextCellsAreMadeText) {
  ResultView view = ViewOfLog(kHostile);
  view.Log = "-x.log";
  for (const bool shiftJis : {false, true}) {
    const CsvForm form{.Periods = false, .ShiftJis = shiftJis};
    const std::string users = CsvRows(view, form);
    EXPECT_THAT(users, HasSubstr("\"'-x.log\",")) << shiftJis;
    EXPECT_THAT(users, HasSubstr(",FRM00003,\"'=1+2\",")) << shiftJis;
    EXPECT_THAT(users, HasSubstr(",FRM00004,\"'@SUM(A1)\",")) << shiftJis;
    EXPECT_THAT(users, HasSubstr(",FRM00005,\"'-2+3\",")) << shiftJis;
    EXPECT_THAT(MessageCsvRows(view, form),
                HasSubstr(",6,AMP00006,&amp;<&,-9,-9,-9,-9,-9,6,counted\r\n"));
  }
}

TEST(MessageListingTest, OneFixedWidthLinePerMessage) {
  const ResultView view = ViewOfLog(kWorked);
  StringLines lines;
  WriteMessageListing(view, lines);
  ASSERT_EQ(lines.lines().size(), view.Messages.size() + 1);
  EXPECT_EQ(lines.lines()[0],
            "    line  number  date            user_id   handle              chars  status");
  EXPECT_EQ(testing::Utf8(lines.lines()[1]),
            "       3  #00118  97/05/01 10:02  AAA00001  みかん                300  counted");
}

TEST(HtmlExportTest, EveryLogTextIsEscaped) {
  const ResultView hostile = ViewOfLog(kHostile);
  const std::string page = HtmlPage(std::vector<ResultView>{hostile, ViewOfLog(kWorked)});
  EXPECT_THAT(page, Not(HasSubstr("<img")));
  EXPECT_THAT(page, Not(HasSubstr("</table><script>")));
  EXPECT_THAT(page, HasSubstr("&lt;/table&gt;&lt;script&gt;"));
  EXPECT_THAT(page, HasSubstr("&amp;amp;&lt;&amp;"));
  EXPECT_THAT(page, HasSubstr("a,b&quot;c"));
  // One script, ours; a section, a table and three charts per log, each
  // drawn for a wide screen and for a phone.
  auto count = [&page](std::string_view what) {
    std::size_t n = 0;
    for (std::size_t at = page.find(what); at != std::string::npos; at = page.find(what, at + 1)) ++n;
    return n;
  };
  EXPECT_EQ(count("<script"), 1U);
  EXPECT_EQ(count("<section"), 2U);
  EXPECT_EQ(count("<svg class=\"chart wide large\"") + count("<svg class=\"chart large\""), 6U);
  EXPECT_EQ(count("<svg class=\"chart small\""), 6U);
  EXPECT_EQ(count("<tr data-order"), hostile.Users.size() + 4);
  EXPECT_EQ(ValidUtf8(page), page);
  EXPECT_EQ(EscapeHtml("a\x01<b>\x7f'"), "a\xEF\xBF\xBD&lt;b&gt;\xEF\xBF\xBD&#39;");
}

std::size_t Count(std::string_view text, std::string_view what) {
  std::size_t n = 0;
  for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
  return n;
}

// The part of `page` from `start` to the first `end` after it.
std::string_view Between(std::string_view page, std::string_view start, std::string_view end) {
  const std::size_t from = page.find(start);
  if (from == std::string_view::npos) return {};
  return page.substr(from, page.find(end, from) - from);
}

// The number in the first attribute `name` of `text`.
double Attribute(std::string_view text, std::string_view name) {
  const std::string start = " " + std::string(name) + "=\"";
  const std::size_t at = text.find(start);
  if (at == std::string_view::npos) return -1;
  return std::stod(std::string(text.substr(at + start.size(), 12)));
}

// Every printer follows kUserColumns: each figure its own value here, so a
// column left out, put twice or out of order shows.
TEST(UserColumnsTest, CsvJsonAndPageFollowTheColumnsTable) {
  ResultView view;
  view.Log = "t.log";
  UserRow& user = view.Users.emplace_back(UserRow{.UserId = "ABC00001", .Handle = "x", .Figures = {}});
  std::string csv = "t.log";
  nlohmann::ordered_json json = nlohmann::ordered_json::object();
  std::string head;
  for (const UserColumnSpec& column : kUserColumns) {
    const auto figure = static_cast<std::int64_t>(101 + static_cast<int>(column.Id));
    if (!column.Text()) user[column.Id] = figure;
    csv += "," + (column.Text() ? user.Text(column.Id) : std::to_string(figure));
    if (column.Text()) {
      json[std::string(column.Key)] = user.Text(column.Id);
    } else {
      json[std::string(column.Key)] = figure;
    }
    if (column.In(kInPage)) head += std::string(column.Heading) + "|";
  }
  EXPECT_EQ(CsvRows(view), csv + "\r\n");
  EXPECT_EQ(nlohmann::ordered_json::parse(JsonLine(view))["users"][0], json);

  const std::string page = HtmlPage({&view, 1});
  const std::string_view table = Between(page, "<table class=\"ranking\">", "</table>");
  std::string shown;
  const std::regex heading("<th[^>]*>([^<]*)</th>");
  const std::string text(table);
  for (auto it = std::sregex_iterator(text.begin(), text.end(), heading); it != std::sregex_iterator(); ++it) {
    shown += (*it)[1].str() + "|";
  }
  EXPECT_EQ(shown, head);
  std::string cells;
  for (const UserColumnSpec& column : kUserColumns) {
    if (column.In(kInPage)) cells += "<td" + std::string(column.Text() ? ">" : " class=\"n\">") +
                                     (column.Text() ? user.Text(column.Id) : std::to_string(user[column.Id])) + "</td>";
  }
  EXPECT_THAT(std::string(table), HasSubstr(cells));
}

TEST(HtmlExportTest, FirstHundredRowsAndTheRestBehindShowAll) {
  ResultView view;
  view.Log = "big.log";
  for (int i = 0; i < 150; ++i) {
    UserRow& user = view.Users.emplace_back();
    user[UserColumn::kRank] = i + 1;
    user.UserId = "ABC" + std::to_string(10000 + i);
    user[UserColumn::kChars] = 150 - i;
  }
  const std::string page = HtmlPage({&view, 1});
  const std::string_view shown = Between(page, "<table class=\"ranking\">", "</table>");
  const std::string_view rest = Between(page, "<details class=\"rest\">", "</details>");
  EXPECT_EQ(Count(shown, "<tr data-order"), 100U);
  EXPECT_EQ(Count(rest, "<tr data-order"), 50U);
  EXPECT_THAT(rest, HasSubstr("\xE6\xAE\x8B\xE3\x82\x8A 50 "));  // 残り 50
  EXPECT_THAT(rest, HasSubstr("<td>ABC10100</td>"));
  // Three ranks with three headings; the figures sort largest first.
  for (const std::string_view heading :
       {"\">\xE6\x96\x87\xE5\xAD\x97\xE6\x95\xB0\xE9\xA0\x86\xE4\xBD\x8D</th>",                  // 文字数順位
        "\">\xE7\x99\xBA\xE8\xA8\x80\xE6\x95\xB0\xE9\xA0\x86\xE4\xBD\x8D</th>",                  // 発言数順位
        "\">\xE5\xB9\xB3\xE5\x9D\x87\xE9\xA0\x86\xE4\xBD\x8D</th>",                              // 平均順位
        "data-first=\"descending\">\xE7\x99\xBA\xE8\xA8\x80\xE6\x96\x87\xE5\xAD\x97\xE6\x95\xB0"}) {  // 発言文字数
    EXPECT_EQ(Count(shown, heading), 1U) << heading;
  }
  EXPECT_THAT(page, HasSubstr("<title>big.log - Zunkaro</title>"));
}

// The activity chart's grain follows the span, and its bars stay few.
struct GrainCase {
  std::string Name;
  MessageRecord First, Last;
  std::string Grain;  // in the caption
};

class ActivityGrainTest : public ::testing::TestWithParam<GrainCase> {};

TEST_P(ActivityGrainTest, FitsTheSpanInAtMost120Bars) {
  ResultView view;
  view.Log = "span.log";
  view.Calendar.Add(GetParam().First);
  view.Calendar.Add(GetParam().Last);
  const std::string page = HtmlPage({&view, 1});
  const std::string_view chart = Between(page, "<svg class=\"chart wide large\"", "</svg>");
  EXPECT_THAT(chart, HasSubstr("(" + GetParam().Grain + ")"));
  EXPECT_EQ(Count(chart, "<rect class=\"bar\""), 2U);
  // The bars' slots are no narrower than 120 bars make them: 652 / 120.
  EXPECT_GE(Attribute(chart.substr(chart.find("<rect class=\"bar\"")), "width"), 4.0);
  // Every label starts inside the chart.
  for (std::size_t x = chart.find("<text "); x != std::string_view::npos; x = chart.find("<text ", x + 1)) {
    EXPECT_GE(Attribute(chart.substr(x), "x"), 0.0);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Spans, ActivityGrainTest,
    ::testing::Values(GrainCase{"TwoDays", PostAt(97, 3, 15, 1), PostAt(97, 3, 16, 2), "\xE6\x97\xA5\xE3\x81\x94\xE3\x81\xA8"},          // 日ごと
                      GrainCase{"ThreeMonths", PostAt(97, 1, 1, 1), PostAt(97, 4, 9, 2), "\xE6\x97\xA5\xE3\x81\x94\xE3\x81\xA8"},
                      GrainCase{"TwoYears", PostAt(97, 1, 1, 1), PostAt(98, 12, 31, 2), "\xE9\x80\xB1\xE3\x81\x94\xE3\x81\xA8"},       // 週ごと
                      GrainCase{"CenturyTurn", PostAt(96, 6, 1, 1), PostAt(5, 5, 31, 2), "\xE6\x9C\x88\xE3\x81\x94\xE3\x81\xA8"},      // 月ごと
                      GrainCase{"FifteenYears", PostAt(90, 1, 1, 1), PostAt(4, 12, 31, 2),
                                "\xE5\x9B\x9B\xE5\x8D\x8A\xE6\x9C\x9F\xE3\x81\x94\xE3\x81\xA8"},                                  // 四半期ごと
                      GrainCase{"WholeCentury", PostAt(70, 1, 1, 1), PostAt(69, 12, 31, 2), "\xE5\xB9\xB4\xE3\x81\x94\xE3\x81\xA8"}),  // 年ごと
    testing::CaseName{});

TEST(HtmlExportTest, HeatmapByWeekdayAndHourLeavesOutWhatHasNoTime) {
  ResultView view;
  view.Log = "heat.log";
  for (const MessageRecord& m : {PostAt(97, 3, 15, 21), PostAt(97, 3, 15, 21), PostAt(97, 3, 16, 0),
                                 PostAt(97, 3, 16, 99), PostAt(97, 2, 30, 12)}) {
    view.Calendar.Add(m);
  }
  const std::string page = HtmlPage({&view, 1});
  const std::string_view heatmap = Between(page, "<svg class=\"chart large\"", "</svg>");
  // 15 March 1997 was a Saturday.
  EXPECT_THAT(heatmap, HasSubstr("\xE5\x9C\x9F 21\xE6\x99\x82: 2\xE4\xBB\xB6"));  // 土 21時: 2件
  EXPECT_THAT(heatmap, HasSubstr("\xE6\x97\xA5 0\xE6\x99\x82: 1\xE4\xBB\xB6"));   // 日 0時: 1件
  EXPECT_EQ(Count(heatmap, "<rect class=\"heat\""), 2U);
  EXPECT_EQ(Count(heatmap, "<rect class=\"empty\""), 7U * 24U - 2U);
  // The hour 99 and the 30 February are told apart from the chart.
  EXPECT_THAT(page, HasSubstr(": 2\xE4\xBB\xB6</p>"));
  // The span runs over real dates only; the 30 February is a post without one.
  EXPECT_THAT(page, HasSubstr("1997-03-15 \xE3\x80\x9C 1997-03-16 (2"));
}

// A whole archive over 1995 to 1997 with its years ranked, a hostile handle
// among the leaders.
ResultView ThreeYears() {
  ResultView whole;
  whole.Log = "3 logs: a.log \xE2\x80\xA6 c.log";
  whole.Logs = {"a.log", "<b>.log", "c.log"};
  whole.Calendar.Add(PostAt(95, 1, 1, 21));
  whole.Calendar.Add(PostAt(97, 12, 31, 22));
  whole.Users = {Ranked("AAA00001", "<img src=x>", 1, 2), Ranked("BBB00002", "b\"'&", 2, 1),
                 Ranked("CCC00003", "", 3, 3)};
  for (const int year : {1995, 1996, 1997}) {
    ResultView& period = whole.Years.emplace_back();
    period.Of = Period::Year(year);
    period.Users = {Ranked("BBB00002", "b\"'&", 1, 2), Ranked("AAA00001", "<img src=x>", 2, 1)};
  }
  whole.Years.back().Users.push_back(Ranked("CCC00003", "", 3, 3));
  return whole;
}

TEST(HtmlExportTest, LeadersOfEachYearAndTheirRankMovement) {
  const ResultView whole = ThreeYears();
  const std::string page = HtmlPage({&whole, 1});
  const std::string_view leaders = Between(page, "<table class=\"leaders\">", "</table>");
  EXPECT_EQ(Count(leaders, "<tr><th scope=\"row\">"), 3U);
  // By characters BBB leads, by posts AAA; ranks as the year's ranking has them.
  EXPECT_THAT(leaders, HasSubstr("<tr><th scope=\"row\">1995</th><td><ol><li value=\"1\" title=\"BBB00002\">"
                                 "b&quot;&#39;&amp; <span class=\"id\">BBB00002</span> <span class=\"figure\">999"));
  EXPECT_THAT(leaders, HasSubstr("</ol></td><td><ol><li value=\"1\" title=\"AAA00001\">&lt;img src=x&gt; "
                                 "<span class=\"id\">AAA00001</span> "));
  // A blank handle shows the User-ID alone.
  EXPECT_THAT(leaders, HasSubstr("title=\"CCC00003\">CCC00003 "));

  // The bump chart. Three leaders: AAA and BBB in every year, CCC only in the last.
  const std::string_view movement =
      Between(page, "<figcaption>\xE9\xA0\x86\xE4\xBD\x8D\xE3\x81\xAE\xE7\xA7\xBB", "</svg>");  // 順位の移
  ASSERT_THAT(movement, HasSubstr("<polyline"));
  EXPECT_EQ(Count(movement, "<polyline"), 2U);
  EXPECT_EQ(Count(movement, "<circle"), 7U);
  EXPECT_THAT(movement, HasSubstr("&lt;img src=x&gt; (AAA00001) 1996: 2\xE4\xBD\x8D</title>"));  // 2位
  EXPECT_THAT(movement, HasSubstr(">1. &lt;img src=x&gt; <tspan class=\"id\">AAA00001</tspan></text>"));
  EXPECT_THAT(movement, HasSubstr(">3. CCC00003</text>"));
  EXPECT_THAT(page, Not(HasSubstr("<img")));

  // The logs of the archive, in a closed list.
  const std::string_view logs = Between(page, "<details class=\"logs\">", "</details>");
  EXPECT_EQ(Count(logs, "<li>"), 3U);
  EXPECT_THAT(logs, HasSubstr("<li>&lt;b&gt;.log</li>"));
  EXPECT_THAT(page, HasSubstr("<title>3 logs: a.log \xE2\x80\xA6 c.log - Zunkaro</title>"));
}

// The bump chart names each leader at the last point of their line: those
// gone before the last year where they went, not in a pile at the right;
// two names that would meet are moved apart, with a line to the point.
TEST(HtmlExportTest, RankChartNamesEachLeaderByTheLastPointOfTheirLine) {
  ResultView whole;
  whole.Log = "forum";
  whole.Calendar.Add(PostAt(95, 1, 1, 21));
  whole.Calendar.Add(PostAt(98, 12, 31, 22));
  for (int k = 1; k <= 6; ++k) whole.Users.push_back(Ranked("AAA0000" + std::to_string(k), "h" + std::to_string(k), k, k));
  // Leaders 1 and 2 post every year; 3 and 4 until 1996, at the ranks 3
  // and 4, so that their names would meet; 5 in 1995 alone; 6 until 1997.
  const std::vector<std::vector<int>> ranks = {{1, 2, 3, 4, 5, 6}, {1, 2, 3, 4, 0, 6}, {1, 2, 0, 0, 0, 3}, {1, 2, 0, 0, 0, 0}};
  for (std::size_t j = 0; j < ranks.size(); ++j) {
    ResultView& year = whole.Years.emplace_back();
    year.Of = Period::Year(1995 + static_cast<int>(j));
    for (std::size_t k = 0; k < ranks[j].size(); ++k) {
      if (ranks[j][k] != 0) year.Users.push_back(Ranked(whole.Users[k].UserId, whole.Users[k].Handle, ranks[j][k], ranks[j][k]));
    }
  }
  const std::optional<Chart> chart = ChartOf(whole, PageChart::kRankMovement);
  ASSERT_TRUE(chart);
  const std::string& marks = chart->Marks;
  struct Point {
    double X, Y;
  };
  std::map<std::string, Point> last;  // by colour: the point furthest right
  const std::regex circle(R"re(<circle cx="([0-9.]+)" cy="([0-9.]+)" r="4" fill="(#[0-9a-f]+)")re");
  for (auto it = std::sregex_iterator(marks.begin(), marks.end(), circle); it != std::sregex_iterator(); ++it) {
    const Point at{std::stod((*it)[1]), std::stod((*it)[2])};
    if (!last.contains((*it)[3]) || at.X > last[(*it)[3]].X) last[(*it)[3]] = at;
  }
  const std::regex name(R"re(<text x="([0-9.]+)" y="([0-9.]+)"( text-anchor="end")? style="fill:(#[0-9a-f]+)">(\d)\. )re");
  const std::regex leader(R"re(<line x1="([0-9.]+)" y1="([0-9.]+)" x2="[0-9.]+" y2="[0-9.]+" stroke="(#[0-9a-f]+)")re");
  std::map<std::string, Point> lines;
  for (auto it = std::sregex_iterator(marks.begin(), marks.end(), leader); it != std::sregex_iterator(); ++it) {
    lines[(*it)[3]] = Point{std::stod((*it)[1]), std::stod((*it)[2])};
  }
  std::vector<Point> names;
  for (auto it = std::sregex_iterator(marks.begin(), marks.end(), name); it != std::sregex_iterator(); ++it) {
    const std::string colour = (*it)[4];
    const Point at{std::stod((*it)[1]), std::stod((*it)[2])};
    ASSERT_TRUE(last.contains(colour)) << (*it)[0];
    const Point& point = last[colour];
    // Beside the point, to its right or, at the right edge, its left.
    EXPECT_NEAR(at.X, (*it)[3].matched ? point.X - 8 : point.X + 8, 0.1) << (*it)[0];
    // At its height, or with a line from it.
    if (std::abs(at.Y - (point.Y + 4)) > 6.5) {
      ASSERT_TRUE(lines.contains(colour)) << (*it)[0];
      EXPECT_NEAR(lines[colour].X, point.X, 0.1);
      EXPECT_NEAR(lines[colour].Y, point.Y, 0.1);
    }
    names.push_back(at);
  }
  EXPECT_EQ(names.size(), 6U);
  for (std::size_t i = 0; i < names.size(); ++i) {
    for (std::size_t j = 0; j < i; ++j) {
      if (std::abs(names[i].X - names[j].X) < 1) {
        EXPECT_GE(std::abs(names[i].Y - names[j].Y), 13) << i << " " << j;
      }
    }
  }
}

// Under pseudonyms every handle is its ID: the page names each poster once,
// and its ranking has no column of handles.
TEST(HtmlExportTest, APseudonymIsShownOnce) {
  ResultView whole = ThreeYears();
  for (UserRow& user : whole.Users) user.Handle = user.UserId;
  for (ResultView& year : whole.Years) {
    for (UserRow& user : year.Users) user.Handle = user.UserId;
  }
  whole.Longest.UserId = whole.Longest.Handle = "AAA00001";
  whole.Longest.Chars = 77;
  const std::string page = HtmlPage({&whole, 1});
  for (const std::string_view id : {"AAA00001", "BBB00002"}) {
    for (const std::string between : {" ", " <span class=\"id\">", " <tspan class=\"id\">", " ("}) {
      EXPECT_THAT(page, Not(HasSubstr(std::string(id) + between + std::string(id)))) << between;
    }
  }
  EXPECT_THAT(page, HasSubstr(" AAA00001 77 "));
  const std::string_view ranking = Between(page, "<table class=\"ranking ids\">", "</table>");
  EXPECT_THAT(ranking, Not(HasSubstr("\xE3\x83\x8F\xE3\x83\xB3\xE3\x83\x89\xE3\x83\xAB")));  // ハンドル
  EXPECT_THAT(ranking, HasSubstr("<td>AAA00001</td><td class=\"n\">"));
  EXPECT_EQ(Count(ranking, "<col "), 7U);
  EXPECT_EQ(LeadersOf(whole).Rows.front().ByChars.front().Text, "BBB00002 999\xE6\x96\x87\xE5\xAD\x97");  // 文字
}

// A page of several logs is headed by their number and the first and the
// last, in Japanese as the rest of the page; the other outputs keep
// "4 logs: …".
TEST(HtmlExportTest, SeveralLogsAreHeadedInJapanese) {
  std::vector<ResultView> views(4);
  for (std::size_t i = 0; i < views.size(); ++i) views[i].Log = "/home/u/1995-0" + std::to_string(i + 1) + ".log";
  const std::string page = HtmlPage(views);
  EXPECT_THAT(page, HasSubstr("<h1>\xE3\x83\xAD\xE3\x82\xB0 4 \xE4\xBB\xB6: 1995-01.log \xE2\x80\xA6 1995-04.log</h1>"));  // ログ 4 件
  const std::vector<std::string> logs = {"a.log", "b.log", "c.log", "d.log"};
  EXPECT_EQ(ArchiveName(logs), "4 logs: a.log \xE2\x80\xA6 d.log");
  EXPECT_EQ(ArchiveName(std::span(logs).first(3), LogCount::kJapanese), "a.log + b.log + c.log");
}

TEST(HtmlExportTest, UnderTwoYearsTheLeadersGoByMonthWithoutRankMovement) {
  ResultView whole = ThreeYears();
  whole.Calendar = PostCalendar();
  whole.Calendar.Add(PostAt(97, 1, 1, 21));
  whole.Calendar.Add(PostAt(97, 2, 1, 21));
  for (const int month : {1, 2}) {
    ResultView& period = whole.Months.emplace_back();
    period.Of = Period::Month(1997, month);
    period.Users = {Ranked("AAA00001", "a", 1, 1)};
  }
  const std::string page = HtmlPage({&whole, 1});
  EXPECT_THAT(page, HasSubstr("<tr><th scope=\"row\">1997-02</th>"));
  EXPECT_THAT(page, Not(HasSubstr("<tr><th scope=\"row\">1995</th>")));
  EXPECT_THAT(page, Not(HasSubstr("<polyline")));
}

// A merged history tallies its months only while the page goes by months:
// from two years on it drops them, and its page is byte for byte the page
// with them (here made from the same logs split by month). Under two years
// the months are kept and shown.
TEST(HtmlExportTest, AHistoryWithoutItsMonthsGivesTheSamePage) {
  struct Case {
    testing::Date Last;
    bool MonthsKept;
  };
  for (const Case& c : {Case{{98, 12, 31, 23, 0}, true}, Case{{99, 1, 1, 0, 0}, false}}) {
    SCOPED_TRACE(c.MonthsKept ? "729 days" : "730 days");
    // Two logs: from 1 January 1997, a post a month by three users, then
    // the last post.
    testing::LogBuilder first;
    testing::LogBuilder second;
    for (int i = 0; i < 24; ++i) {
      testing::LogBuilder& log = i < 12 ? first : second;
      const char* id = i % 3 == 0 ? "AAA00001" : i % 3 == 1 ? "BBB00002" : "CCC00003";
      log.ShortHeader(i + 1, id, "h", "t", testing::Date{97 + i / 12, 1 + i % 12, 1 + i, 21, 0});
      log.BodyOfChars(10 + i).Separator();
    }
    second.ShortHeader(25, "AAA00001", "h", "t", c.Last).BodyOfChars(5).Separator();
    const testing::TempFile a(first.Bytes(), "a.log");
    const testing::TempFile b(second.Bytes(), "b.log");
    const auto history = [&](const HistoryPlan& plan) {
      HistoryTally merged(plan);
      for (const testing::TempFile* log : {&a, &b}) {
        merged.Append(TallyLog(LogInput::File(log->path()), plan).History);
      }
      merged.Rank();
      return merged;
    };
    const HistoryTally page = history({.Split = By::kNone, .Range = {}, .YearsAndMonths = true, .Times = PostTimes::kCounted});
    const HistoryTally byMonth = history({.Split = By::kMonth, .Range = {}, .YearsAndMonths = false, .Times = PostTimes::kLeftOut});
    EXPECT_EQ(page.Months().Periods().empty(), !c.MonthsKept);

    ResultSource source = SourceOf(page.Whole());
    source.Log = "archive";
    source.History = &page;
    const ResultView view = ViewOf(source, ViewParts{.Times = true});
    ResultView withMonths = view;
    withMonths.Months.clear();
    for (const PeriodTallies::Entry& month : byMonth.Periods().Periods()) {
      ResultSource monthSource = SourceOf(month.Tally);
      monthSource.Log = source.Log;
      monthSource.Of = month.Of;
      withMonths.Months.push_back(ViewOf(monthSource, ViewParts{}));
    }
    const std::string html = HtmlPage({&view, 1});
    EXPECT_EQ(html, HtmlPage({&withMonths, 1}));
    EXPECT_EQ(html.find("<tr><th scope=\"row\">1998-12</th>") != std::string::npos, c.MonthsKept);
    EXPECT_EQ(html.find("<polyline") != std::string::npos, !c.MonthsKept);
  }
}

// The page's years and months keep only the users it shows of them: their
// leaders by characters and by posts (ties in plenty here) and the whole's
// leaders wherever they stand, with the ranks they have among all. The page
// is byte for byte that of views of every user, over years and over months.
TEST(HtmlExportTest, PeriodsKeepOnlyTheUsersThePageShows) {
  struct Case {
    const char* Name;
    bool ByYear;  // three years, or the twelve months of one
  };
  for (const Case& c : {Case{"years", true}, Case{"months", false}}) {
    SCOPED_TRACE(c.Name);
    // 40 users, each with 1 to 5 posts of 1 to 9 characters in each period,
    // their order turned about from one period to the next.
    testing::LogBuilder log;
    int number = 0;
    for (int period = 0; period < (c.ByYear ? 3 : 12); ++period) {
      for (int u = 0; u < 40; ++u) {
        std::array<char, 16> id{};
        std::snprintf(id.data(), id.size(), "USR%05d", u);
        for (int post = 0; post < 1 + (u * 7 + period * 3) % 5; ++post) {
          const testing::Date date = c.ByYear ? testing::Date{97 + period, 1 + u % 12, 1 + post, 21, 0}
                                              : testing::Date{97, 1 + period, 1 + post, 21, 0};
          log.ShortHeader(++number, id.data(), "h", "t", date).BodyOfChars(1 + (u + 11 * period) % 9).Separator();
        }
      }
    }
    // A last period whose leaders by posts are cut within a tie: by
    // characters the whole's ten leaders (here only), then A, B, C, D with
    // the post ranks 2, 3, 3, 1. The page shows D, A and B, the earlier of
    // the tie.
    const testing::Date last = c.ByYear ? testing::Date{0, 6, 1, 21, 0} : testing::Date{98, 1, 1, 21, 0};
    for (int u = 0; u < 10; ++u) {
      log.ShortHeader(++number, "BIG0000" + std::to_string(u), "h", "t", last).BodyOfChars(2000).Separator();
    }
    for (const auto& [id, posts, chars] : {std::tuple{"TIE00001", 4, 25}, std::tuple{"TIE00002", 3, 30},
                                           std::tuple{"TIE00003", 3, 26}, std::tuple{"TIE00004", 5, 2}}) {
      for (int post = 0; post < posts; ++post) {
        log.ShortHeader(++number, id, "h", "t", last).BodyOfChars(chars).Separator();
      }
    }
    const testing::TempFile file(log.Bytes(), "forum.log");
    LogTally tally = TallyLog(LogInput::File(file.path()),
                              {.Split = By::kNone, .Range = {}, .YearsAndMonths = true, .Times = PostTimes::kCounted});
    tally.History.Rank();
    ResultSource source = SourceOf(tally, "forum.log");
    source.History = &tally.History;
    const ResultView every = ViewOf(source, ViewParts{.Times = true});
    const ResultView shown = ViewOf(source, ViewParts{.Times = true, .OfPeriods = kPagePeriodUsers});

    EXPECT_EQ(HtmlPage({&shown, 1}), HtmlPage({&every, 1}));
    EXPECT_EQ(shown.Users.size(), 54U);  // the whole keeps them all
    const std::vector<ResultView>& periods = c.ByYear ? shown.Years : shown.Months;
    const std::vector<ResultView>& all = c.ByYear ? every.Years : every.Months;
    ASSERT_EQ(periods.size(), c.ByYear ? 4U : 13U);
    for (std::size_t p = 0; p < periods.size(); ++p) {
      EXPECT_LE(periods[p].Users.size(), 16U);
      EXPECT_EQ(periods[p].Total.Users, all[p].Total.Users);
      EXPECT_LT(periods[p].Users.size(), all[p].Users.size());
      EXPECT_EQ(periods[p].Total.Chars, all[p].Total.Chars);
    }
  }
}

// A sink that keeps the pieces it is handed.
class PieceSink final : public io::ByteSink {
 public:
  void Write(std::string_view bytes) override { pieces.emplace_back(bytes); }
  std::vector<std::string> pieces;
};

// A large page reaches its sink in pieces, which make the page whole.
TEST(HtmlExportTest, WrittenInPiecesAsItIsMade) {
  ResultView whole = ThreeYears();
  for (int i = 0; i < 3000; ++i) {
    whole.Users.push_back(Ranked("DDD" + std::to_string(10000 + i), "d", 4 + i, 4 + i));
  }
  PieceSink sink;
  WriteHtmlPage({&whole, 1}, sink);
  EXPECT_GT(sink.pieces.size(), 10U);
  std::string joined;
  for (const std::string& piece : sink.pieces) {
    EXPECT_LT(piece.size(), std::size_t{1} << 16);
    joined += piece;
  }
  EXPECT_EQ(joined, HtmlPage({&whole, 1}));
}

// --by: a section per period, an index to them, each table cut to --top.
TEST(HtmlExportTest, PeriodsGetSectionsAnIndexAndTheirTopRows) {
  std::vector<ResultView> periods;
  for (const Period& of : {Period::Year(1996), Period::Year(1997), Period()}) {
    ResultView& period = periods.emplace_back();
    period.Log = "forum.log";
    period.Of = of;
    period.Top = 2;
    period.Users = {Ranked("AAA00001", "a", 1, 1), Ranked("BBB00002", "b", 2, 2), Ranked("CCC00003", "c", 3, 3)};
    period.Calendar.Add(of.IsUnknown() ? PostAt(97, 2, 30, 1) : PostAt(of.FullYear() % 100, 3, 1, 1));
  }
  const std::string page = HtmlPage(periods);
  EXPECT_THAT(page, HasSubstr("<title>forum.log - Zunkaro</title>"));
  for (const std::string_view id : {"r1-1996", "r1-1997", "r1-unknown"}) {
    EXPECT_THAT(page, HasSubstr("<a href=\"#" + std::string(id) + "\">"));  // in the index
    EXPECT_THAT(page, HasSubstr("<section class=\"period\" id=\"" + std::string(id) + "\">"));
  }
  EXPECT_THAT(page, HasSubstr("<h2>\xE4\xB8\x8D\xE6\x98\x8E</h2>"));  // 不明
  EXPECT_EQ(Count(page, "<tr data-order"), 6U);  // two of three in each period
  EXPECT_EQ(Count(page, "<table class=\"leaders\">"), 1U);
}

// ---------------------------------------------------------------------------
// The people tables, from a view built by hand: two users, one with two
// handles; two topics, one without a real date; the activity of a period.
// Hostile text among them: a formula, markup.

ResultView PeopleView(bool period) {
  ResultView view;
  view.Log = "forum.log";
  if (period) view.Of = Period::Year(1997);
  view.Users = {Ranked("AAA00001", testing::Sjis("みかん"), 1, 2), Ranked("BBB00002", "=1+2", 2, 1)};
  view.Users[0][UserColumn::kTopicsStarted] = 1;
  view.Users[0][UserColumn::kReplies] = 2;
  view.Users[1][UserColumn::kTopicsStarted] = 1;
  view.Handles = {
      HandleRow{"AAA00001",
                {HandleUse{testing::Sjis("みかん"), 3, RealDate{1997, 5, 1}, RealDate{1997, 5, 3}},
                 HandleUse{"mikan", 1, RealDate{1997, 6, 1}, RealDate{1997, 6, 1}}}},
      HandleRow{"BBB00002", {HandleUse{"=1+2", 2, std::nullopt, std::nullopt}}}};
  view.Topics = {TopicRow{testing::Sjis("はじめまして"), "AAA00001", testing::Sjis("みかん"), 3, 2, 1200,
                          RealDate{1997, 5, 1}, RealDate{1997, 6, 1}},
                 TopicRow{"</td><script>", "BBB00002", "=1+2", 1, 1, 12, std::nullopt, std::nullopt}};
  view.Activity = ActivityRow{.Active = 2, .New = 1, .Returning = 1, .Lapsed = 3, .Top10Share = 0.125, .Gini = 1.0 / 3};
  return view;
}

enum class Form : std::uint8_t { kText, kJson, kCsv, kCsvSjis };

// What one format prints of one table of a view; the text's lines decoded
// to UTF-8, for reading here.
std::string Printed(const ResultView& view, Table table, Form form) {
  switch (form) {
    case Form::kText: {
      StringLines lines;
      switch (table) {
        case Table::kUsers: break;
        case Table::kHandles: WriteHandlesTable(view, lines); break;
        case Table::kTopics: WriteTopicsTable(view, lines); break;
        case Table::kActivity:
          WriteActivityHead(lines);
          WriteActivityRow(view, lines);
          break;
        case Table::kWords:
        case Table::kUserWords:
        case Table::kFaces: break;  // from a result's words, not a view
      }
      std::string text;
      for (const std::string& line : lines.lines()) text += testing::Utf8(line) + "\n";
      return text;
    }
    case Form::kJson: return TableJsonLines(view, table);
    case Form::kCsv:
    case Form::kCsvSjis: {
      const CsvForm csv{.Periods = view.Of.has_value(), .ShiftJis = form == Form::kCsvSjis};
      return TableCsvHeader(table, csv) + TableCsvRows(view, table, csv);
    }
  }
  return {};
}

struct TableCase {
  std::string Name;
  Table Shown;
  Form In;
  bool Period;
  std::string Expected;
};

class PeopleTableTest : public ::testing::TestWithParam<TableCase> {};

TEST_P(PeopleTableTest, PrintsTheRowsOfItsTable) {
  const TableCase& c = GetParam();
  EXPECT_EQ(Printed(PeopleView(c.Period), c.Shown, c.In), c.In == Form::kCsvSjis ? testing::Sjis(c.Expected) : c.Expected);
}

INSTANTIATE_TEST_SUITE_P(
    Tables, PeopleTableTest,
    ::testing::Values(
        TableCase{"HandlesText", Table::kHandles, Form::kText, false,
                  "user_id   handle              posts  first       last\n"
                  "-----------------------------------------------------\n"
                  "AAA00001  みかん                  3  1997-05-01  1997-05-03\n"
                  "          mikan                   1  1997-06-01  1997-06-01\n"
                  "BBB00002  =1+2                    2\n"},
        TableCase{"HandlesJson", Table::kHandles, Form::kJson, true,
                  R"({"period":"1997","log":"forum.log","user_id":"AAA00001","handles":[)"
                  R"({"handle":"みかん","posts":3,"first":"1997-05-01","last":"1997-05-03"},)"
                  R"({"handle":"mikan","posts":1,"first":"1997-06-01","last":"1997-06-01"}]})" "\n"
                  R"({"period":"1997","log":"forum.log","user_id":"BBB00002","handles":[)"
                  R"({"handle":"=1+2","posts":2,"first":"","last":""}]})" "\n"},
        TableCase{"HandlesCsv", Table::kHandles, Form::kCsv, false,
                  "log,user_id,handle,posts,first,last\r\n"
                  "forum.log,AAA00001,みかん,3,1997-05-01,1997-05-03\r\n"
                  "forum.log,AAA00001,mikan,1,1997-06-01,1997-06-01\r\n"
                  "forum.log,BBB00002,\"'=1+2\",2,,\r\n"},
        TableCase{"HandlesCsvSjisByPeriod", Table::kHandles, Form::kCsvSjis, true,
                  "log,period,user_id,handle,posts,first,last\r\n"
                  "forum.log,1997,AAA00001,みかん,3,1997-05-01,1997-05-03\r\n"
                  "forum.log,1997,AAA00001,mikan,1,1997-06-01,1997-06-01\r\n"
                  "forum.log,1997,BBB00002,\"'=1+2\",2,,\r\n"},
        TableCase{"TopicsText", Table::kTopics, Form::kText, false,
                  "  posts   users      chars  first       last        starter   handle            topic\n"
                  "-------------------------------------------------------------------------------------\n"
                  "      3       2       1200  1997-05-01  1997-06-01  AAA00001  みかん            はじめまして\n"
                  "      1       1         12                          BBB00002  =1+2              </td><script>\n"},
        TableCase{"TopicsJson", Table::kTopics, Form::kJson, false,
                  R"({"log":"forum.log","topic":"はじめまして","starter_user_id":"AAA00001",)"
                  R"("starter_handle":"みかん","posts":3,"participants":2,"chars":1200,)"
                  R"("first":"1997-05-01","last":"1997-06-01"})" "\n"
                  R"({"log":"forum.log","topic":"</td><script>","starter_user_id":"BBB00002",)"
                  R"("starter_handle":"=1+2","posts":1,"participants":1,"chars":12,"first":"","last":""})" "\n"},
        TableCase{"TopicsCsv", Table::kTopics, Form::kCsv, true,
                  "log,period,topic,starter_user_id,starter_handle,posts,participants,chars,first,last\r\n"
                  "forum.log,1997,はじめまして,AAA00001,みかん,3,2,1200,1997-05-01,1997-06-01\r\n"
                  "forum.log,1997,</td><script>,BBB00002,\"'=1+2\",1,1,12,,\r\n"},
        TableCase{"ActivityTextOfASpan", Table::kActivity, Form::kText, false,
                  "period     active      new  returning   lapsed  top10   gini\n"
                  "------------------------------------------------------------\n"
                  "-               2        1          1        3  0.125  0.333\n"},
        TableCase{"ActivityTextOfAPeriod", Table::kActivity, Form::kText, true,
                  "period     active      new  returning   lapsed  top10   gini\n"
                  "------------------------------------------------------------\n"
                  "1997            2        1          1        3  0.125  0.333\n"},
        TableCase{"ActivityJsonOfASpan", Table::kActivity, Form::kJson, false,
                  R"({"log":"forum.log","active":2,"new":1,"returning":1,"lapsed":3,"top10_share":0.125,"gini":0.333})" "\n"},
        TableCase{"ActivityJsonOfAPeriod", Table::kActivity, Form::kJson, true,
                  R"({"period":"1997","log":"forum.log","active":2,"new":1,"returning":1,"lapsed":3,)"
                  R"("top10_share":0.125,"gini":0.333})" "\n"},
        TableCase{"ActivityCsvOfASpan", Table::kActivity, Form::kCsv, false,
                  "log,period,active,new,returning,lapsed,top10_share,gini\r\n"
                  "forum.log,,2,1,1,3,0.125,0.333\r\n"},
        TableCase{"ActivityCsvOfAPeriod", Table::kActivity, Form::kCsv, true,
                  "log,period,active,new,returning,lapsed,top10_share,gini\r\n"
                  "forum.log,1997,2,1,1,3,0.125,0.333\r\n"},
        TableCase{"UsersCsvGainTopicsAndReplies", Table::kUsers, Form::kCsv, false,
                  "log,rank,user_id,handle,chars,posts,post_rank,average,average_rank,topics_started,replies\r\n"
                  "forum.log,1,AAA00001,みかん,999,98,2,0,0,1,2\r\n"
                  "forum.log,2,BBB00002,\"'=1+2\",998,99,1,0,0,1,0\r\n"}),
    testing::CaseName{});

// The page's people: a card for each leader with its handles and months,
// the first 50 topics, and who came and went each year and over the whole
// span, with the chart of the new and the returning. Log text stays inert;
// what the page keeps of the view gives the same page.
TEST(HtmlExportTest, CardsTopicsAndWhoCameAndWent) {
  ResultView whole = ThreeYears();
  whole.Handles = {
      HandleRow{"AAA00001", {HandleUse{"<img src=x>", 3, RealDate{1995, 1, 1}, RealDate{1996, 2, 1}},
                             HandleUse{testing::Sjis("みかん"), 1, RealDate{1997, 12, 31}, RealDate{1997, 12, 31}}}},
      HandleRow{"BBB00002", {HandleUse{"b\"'&", 2, std::nullopt, std::nullopt}}},
      HandleRow{"CCC00003", {}}};
  whole.CardMonths = {{MonthPosts{Period::Month(1995, 1), 2}, MonthPosts{Period::Month(1997, 12), 1}},
                      {MonthPosts{Period::Month(1996, 3), 5}},
                      {}};
  for (int i = 0; i < 60; ++i) {
    whole.Topics.push_back(TopicRow{i == 0 ? "</td><script>alert(1)</script>" : "topic " + std::to_string(i),
                                    "AAA00001", "<img src=x>", 100 - i, 2, 1000, RealDate{1995, 1, 1}, std::nullopt});
  }
  const std::int64_t counts[3][2] = {{5, 0}, {2, 4}, {1, 5}};
  for (std::size_t y = 0; y < whole.Years.size(); ++y) {
    whole.Years[y].Activity = ActivityRow{.Active = counts[y][0] + counts[y][1], .New = counts[y][0],
                                          .Returning = counts[y][1], .Lapsed = 1, .Top10Share = 0.5, .Gini = 0.25};
  }
  whole.Activity = ActivityRow{.Active = 8, .New = 8, .Returning = 0, .Lapsed = 0, .Top10Share = 0.375, .Gini = 0.5};
  const std::string page = HtmlPage({&whole, 1});
  EXPECT_THAT(page, Not(HasSubstr("<img")));
  EXPECT_THAT(page, Not(HasSubstr("<script>alert")));
  EXPECT_EQ(ValidUtf8(page), page);

  // A card per leader, their handles with their days, their months.
  const std::string_view cards = Between(page, "<div class=\"cards\">", "</div>\n</div>\n");
  EXPECT_EQ(Count(cards, "<div class=\"card\">"), 3U);
  EXPECT_THAT(cards, HasSubstr("<h4>1. &lt;img src=x&gt; <span class=\"id\">AAA00001</span></h4>"));
  EXPECT_THAT(cards, HasSubstr("<h4>3. CCC00003</h4>"));
  EXPECT_THAT(cards, HasSubstr("<tr><td>&lt;img src=x&gt;</td><td class=\"n\">3</td><td>1995-01-01</td><td>1996-02-01</td></tr>"));
  EXPECT_THAT(cards, HasSubstr("<tr><td>\xE3\x81\xBF\xE3\x81\x8B\xE3\x82\x93</td>"));  // みかん
  EXPECT_THAT(cards, HasSubstr("<tr><td>b&quot;&#39;&amp;</td><td class=\"n\">2</td><td></td><td></td></tr>"));
  EXPECT_EQ(Count(cards, "<table class=\"handles\">"), 2U);  // none for a user without handles
  EXPECT_EQ(Count(cards, "<rect class=\"bar\""), 3U);
  EXPECT_THAT(cards, HasSubstr("<title>1997-12: 1\xE4\xBB\xB6</title>"));  // 件
  // The months from the first to the last: 36 slots of 320 / 36 units.
  EXPECT_THAT(cards, HasSubstr(">1995-01</text>"));
  EXPECT_THAT(cards, HasSubstr(">1997-12</text>"));

  // The first 50 topics.
  const std::string_view topics = Between(page, "<table class=\"topics\">", "</table>");
  EXPECT_EQ(Count(topics, "<tr><td class=\"topic\">"), 50U);
  EXPECT_THAT(topics, HasSubstr("&lt;/td&gt;&lt;script&gt;alert(1)&lt;/script&gt;</td><td>&lt;img src=x&gt; "
                                "<span class=\"id\">AAA00001</span></td><td class=\"n\">100</td>"));
  EXPECT_THAT(topics, HasSubstr(">topic 49</td>"));
  EXPECT_THAT(topics, Not(HasSubstr(">topic 50</td>")));

  // Each year and the whole span; the chart stacks the new under the returning.
  const std::string_view people = Between(page, "<table class=\"people\">", "</table>");
  EXPECT_THAT(people, HasSubstr("<tr><th scope=\"row\">1996</th><td class=\"n\">6</td><td class=\"n\">2</td>"
                                "<td class=\"n\">4</td><td class=\"n\">1</td><td class=\"n\">0.500</td>"
                                "<td class=\"n\">0.250</td></tr>"));
  EXPECT_THAT(people, HasSubstr("\xE5\x85\xA8\xE6\x9C\x9F\xE9\x96\x93</th><td class=\"n\">8</td>"));  // 全期間
  const std::string_view chart = Between(page, "<figcaption>\xE6\x96\xB0\xE8\xA6\x8F\xE3\x81\xA8", "</svg>");  // 新規と
  EXPECT_EQ(Count(chart, "<rect class=\"new\" x=\"") - 1, 3U);        // the legend's besides
  EXPECT_EQ(Count(chart, "<rect class=\"returning\" x=\"") - 1, 2U);  // 1995 has none
  EXPECT_THAT(chart, HasSubstr("<title>1996: \xE7\xB6\x99\xE7\xB6\x9A 4\xE4\xBA\xBA</title>"));  // 継続 4人

  // What the page keeps of the view gives it whole.
  ResultView kept = whole;
  kept.Handles.push_back(HandleRow{"ZZZ00009", {HandleUse{"z", 1, std::nullopt, std::nullopt}}});
  KeepWhatThePageShows(kept);
  EXPECT_EQ(kept.Topics.size(), kPageTopics);
  EXPECT_EQ(kept.Handles.size(), 3U);
  EXPECT_EQ(HtmlPage({&kept, 1}), page);
}

// Without the people counted the page has none of their sections.
TEST(HtmlExportTest, NoPeopleSectionsWhenNotCounted) {
  const ResultView whole = ThreeYears();
  const std::string page = HtmlPage({&whole, 1});
  for (const std::string_view what : {"<div class=\"cards\">", "<table class=\"topics\">", "<table class=\"people\">"}) {
    EXPECT_THAT(page, Not(HasSubstr(what)));
  }
}

struct Utf8Case {
  std::string Name;
  std::string Bytes;
  std::string Valid;
};

class ValidUtf8Test : public ::testing::TestWithParam<Utf8Case> {};

TEST_P(ValidUtf8Test, KeepsWellFormedAndMarksTheRest) {
  EXPECT_EQ(ValidUtf8(GetParam().Bytes), GetParam().Valid);
}

const std::string kMark = "\xEF\xBF\xBD";
INSTANTIATE_TEST_SUITE_P(
    Sequences, ValidUtf8Test,
    ::testing::Values(Utf8Case{"Ascii", "abc", "abc"},
                      Utf8Case{"AllLengths", "\xC3\xA9\xE3\x81\x82\xF0\x9F\x98\x80",
                               "\xC3\xA9\xE3\x81\x82\xF0\x9F\x98\x80"},
                      Utf8Case{"LoneContinuation", "a\x80z", "a" + kMark + "z"},
                      Utf8Case{"Overlong", "\xC0\xAF", kMark + kMark},
                      Utf8Case{"OverlongThree", "\xE0\x80\xAF", kMark + kMark + kMark},
                      Utf8Case{"Surrogate", "\xED\xA0\x80", kMark + kMark + kMark},
                      Utf8Case{"AboveLast", "\xF4\x90\x80\x80", kMark + kMark + kMark + kMark},
                      Utf8Case{"CutShort", "\xE3\x81", kMark + kMark},
                      Utf8Case{"ShiftJis", "\x82\xa0", kMark + kMark}),
    testing::CaseName{});

}  // namespace
}  // namespace zunkaro
