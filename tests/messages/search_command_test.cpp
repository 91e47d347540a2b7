// zunkaro-report --search end to end, on small logs built here.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <string>
#include <vector>

#include "cli/command_run.hpp"
#include "export/search_printer.hpp"
#include "support/encoded_logs.hpp"
#include "support/log_builder.hpp"

namespace zunkaro {
namespace {

using ::testing::HasSubstr;
using testing::LogBuilder;
using testing::RunCommand;
using testing::Sjis;
using testing::SjisText;
using testing::TempFile;

// A forum of four messages: the first two hold the modem, in two widths.
[[nodiscard]] std::string Forum() {
  // Message 1 holds the term in its title as half-width ﾓﾃﾞﾑ and in its body both as full-width
  // ＭＯＤＥＭ with trailing spaces and as plain modem. Message 2 has モデム in its title and month 13,
  // which is no real date. Message 3 is dated 1998, and its title begins with = as a spreadsheet
  // formula does.
  LogBuilder log;
  log.ShortHeader(1, "ABC00001", "みかん", "ﾓﾃﾞﾑの話", {.Year = 97, .Month = 3, .Day = 5, .Hour = 9, .Minute = 7})
      .Body("一行目")
      .Body("新しいＭＯＤＥＭを買った   ")
      .Body("三行目")
      .Body("")
      .Body("五行目")
      .Body("四行目")
      .Body("modem again")
      .Separator()
      .ShortHeader(2, "XYZ00002", "ネコ", "Re: モデム", {.Year = 97, .Month = 13})
      .Body("ただの返事")
      .Separator()
      .ShortHeader(3, "XYZ00002", "ネコ", "=HYPERLINK(1)", {.Year = 98})
      .Body("別の話")
      .Separator();
  return log.Bytes();
}

TEST(SearchCommand, TextAsGrepPrintsIt) {
  const TempFile file(Forum(), "f.log");
  const std::string name = file.path().string();
  // モデム matches the half-width title of message 1 and the title of message 2, because query and
  // text are both folded. Each output line is the log name, message number, date and time, ID,
  // handle and title. Where the date cannot be real it prints as 不明, while the time still prints.
  const auto result = RunCommand({"--search=モデム", name});
  EXPECT_EQ(result.Status, 0) << result.Err;
  EXPECT_EQ(result.Out, name + ":1 1997-03-05 09:07 ABC00001 みかん ﾓﾃﾞﾑの話\n" +
                        name + ":2 不明 21:05 XYZ00002 ネコ Re: モデム\n");
  // The full-width query folds to modem. With one line of context, each body line that holds the
  // term prints after name:number:, and its neighbours print after name:number-. Groups that do
  // not touch are separated by --, and the trailing spaces of the matched line are dropped.
  const auto lines = RunCommand({"--search", "ｍｏｄｅｍ", "--search-context=1", name});
  EXPECT_EQ(lines.Out, name + ":1 1997-03-05 09:07 ABC00001 みかん ﾓﾃﾞﾑの話\n" +
                       name + ":1-一行目\n" + name + ":1:新しいＭＯＤＥＭを買った\n" + name + ":1-三行目\n--\n" +
                       name + ":1-四行目\n" + name + ":1:modem again\n");
  // A quoted phrase and a second term must both appear in the same message. No message has both,
  // so nothing is printed and the status is 1.
  const auto none = RunCommand({"--search=\"modem again\" 返事", name});
  EXPECT_EQ(none.Status, 1);
  EXPECT_EQ(none.Out, "");
  // --sjis prints in the log's own encoding with CRLF line ends. The body line of message 2 shows
  // because 返事 occurs only there.
  const auto sjis = RunCommand({"--search=返事", "--sjis", name});
  EXPECT_EQ(sjis.Out, name + ":2 " + Sjis("不明") + " 21:05 XYZ00002 " + Sjis("ネコ") + " " + Sjis("Re: モデム") +
                          "\r\n" + name + ":2:" + Sjis("ただの返事") + "\r\n");
}

// Control bytes and escape sequences in a message reach a terminal as
// U+FFFD; under --sjis, the log's own bytes.
TEST(SearchCommand, ControlBytesAreInert) {
  LogBuilder log;
  // The body carries an escape sequence and a bell byte exactly as written.
  log.ShortHeader(1, "ABC00001", "a", "t").Raw("bad \x1b[2J\x07 bytes\n");
  const TempFile file(log.Bytes(), "f.log");
  const std::string name = file.path().string();
  // In UTF-8 output, the ESC and BEL bytes each become U+FFFD (EF BF BD). The printable [2J that
  // followed ESC stays, so a terminal has nothing to act on.
  EXPECT_EQ(RunCommand({"--search=bytes", name}).Out,
            name + ":1 1997-03-15 21:05 ABC00001 a t\n" + name + ":1:bad \xef\xbf\xbd[2J\xef\xbf\xbd bytes\n");
  EXPECT_THAT(RunCommand({"--search=bytes", "--sjis", name}).Out, HasSubstr(":1:bad \x1b[2J\x07 bytes\r\n"));
}

TEST(SearchCommand, StatusVerboseUniqueAndRange) {
  const TempFile file(Forum(), "f.log");
  const std::string name = file.path().string();
  // One log is readable and one is missing. The readable log's matches are still printed, but the
  // failed read makes the status 2.
  const auto failed = RunCommand({"--search=modem", name, name + ".missing"});
  EXPECT_EQ(failed.Status, 2);
  EXPECT_THAT(failed.Out, HasSubstr(":1 "));
  // --unique reads the repeated log once. Only message 1 holds modem, so the output is its header
  // and its two matching body lines, three lines in all; -v adds the summary on stderr.
  const auto twice = RunCommand({"--search=modem", "--unique", "-v", name, name});
  EXPECT_EQ(twice.Status, 0);
  EXPECT_EQ(std::count(twice.Out.begin(), twice.Out.end(), '\n'), 3) << twice.Out;
  EXPECT_THAT(twice.Err, HasSubstr("zunkaro-report: 1 message matched in 1 log\n"));
  // --merge keeps both copies instead, so the same message is counted twice, once in each log.
  const auto merged = RunCommand({"--search=modem", "--merge", "-v", name, name});
  EXPECT_THAT(merged.Err, HasSubstr("2 messages matched in 2 logs\n"));
  // --since=1997-01 drops message 2, whose date cannot be known, leaving only message 1's header
  // line.
  const auto since = RunCommand({"--search=モデム", "--since=1997-01", name});
  EXPECT_EQ(std::count(since.Out.begin(), since.Out.end(), '\n'), 1) << since.Out;
}

TEST(SearchCommand, JsonAndCsv) {
  const TempFile file(Forum(), "f.log");
  const std::string name = file.path().string();
  // With --by=year, each JSON line starts with a period field. Each message is one JSON object on
  // its own line, so only the first line is parsed. Its text joins the body lines with \n, keeps
  // the empty line and drops the trailing spaces.
  const auto json = RunCommand({"--search=modem", "--format=json", "--by=year", name});
  const nlohmann::ordered_json first = nlohmann::ordered_json::parse(json.Out.substr(0, json.Out.find('\n')));
  EXPECT_EQ(first.dump(),
            nlohmann::ordered_json({{"period", "1997"}, {"log", name}, {"number", 1}, {"date", "1997-03-05"},
                                    {"time", "09:07"}, {"user_id", "ABC00001"}, {"handle", "みかん"},
                                    {"title", "ﾓﾃﾞﾑの話"}, {"chars", 40}, {"status", "counted"},
                                    {"text", "一行目\n新しいＭＯＤＥＭを買った\n三行目\n\n五行目\n四行目\nmodem again"}})
                .dump());
  // hyperlink folds to match =HYPERLINK in message 3's title. The CSV row prefixes that title with
  // a quote mark so a spreadsheet will not read it as a formula, and the row ends in CRLF.
  const auto csv = RunCommand({"--search=hyperlink", "--format=csv", name});
  EXPECT_EQ(csv.Out, "log,number,date,time,user_id,handle,title,chars,status,text\r\n" + name +
                         ",3,1998-03-15,21:05,XYZ00002,ネコ,\"'=HYPERLINK(1)\",16,counted,別の話\r\n");
}

TEST(SearchCommand, Pseudonyms) {
  const TempFile file(Forum(), "f.log");
  // The ID and handle of message 1 must not appear in the output, while its title still does.
  // Stderr states which fields are left as they are.
  const auto result = RunCommand({"--search=modem", "--pseudonymize=k", "--format=json", file.path().string()});
  EXPECT_THAT(result.Out, Not(HasSubstr("ABC00001")));
  EXPECT_THAT(result.Out, Not(HasSubstr("みかん")));
  EXPECT_THAT(result.Out, HasSubstr("ﾓﾃﾞﾑの話"));
  EXPECT_EQ(result.Err, "zunkaro-report: pseudonyms are shown for User-IDs and handles; titles and message "
                        "text are not pseudonymized\n");
}

TEST(SearchCommand, UsageErrors) {
  // Each argument list must be rejected with status 2. x.log is appended only so that a log is
  // named, and the first line of stderr must be the program prefix followed by the reason.
  const std::vector<std::pair<std::vector<std::string>, std::string>> cases = {
      {{"--search="}, "--search: the query is empty"},
      {{"--search=\"a"}, "--search: the query has a double quote without its closing one"},
      {{"--search=a", "--messages"}, "--search lists messages; it does not go with --messages"},
      {{"--search=a", "--table=users"}, "--search lists messages; it does not go with --table"},
      {{"--search=a", "--top=3"}, "--search lists messages; it does not go with --top"},
      {{"--search=a", "--format=json", "--title=T"}, "--search lists messages; it does not go with --title"},
      {{"--search=a", "--format=html"}, "--search lists messages; it does not go with --format=html"},
      {{"--search-context=2"}, "--search-context goes with --search"},
      {{"--search=a", "--search-context=x"}, "invalid number of lines 'x' for --search-context (0 or more)"},
      {{"--search=a", "--search-context=1", "--format=csv"}, "--search-context goes with the text form of --search"},
  };
  for (const auto& [args, message] : cases) {
    std::vector<std::string> all = args;
    all.push_back("x.log");
    const auto result = RunCommand(all);
    EXPECT_EQ(result.Status, 2);
    EXPECT_EQ(result.Err.substr(0, result.Err.find('\n')), "zunkaro-report: " + message);
  }
}

// Many logs read on one thread and on two, and the same log in every
// encoding it reaches users in, give the same matches.
TEST(SearchCommand, SameOnEveryThreadCountAndEncoding) {
  // Every copy of the forum has two messages whose titles fold to match ﾓﾃﾞﾑ, so twelve copies
  // give 24 JSON lines. -j1 and -j2 must print them identically and in the same order.
  std::vector<std::unique_ptr<TempFile>> files;
  std::vector<std::string> args = {"--search=ﾓﾃﾞﾑ", "--format=json"};
  for (int i = 0; i < 12; ++i) {
    files.push_back(std::make_unique<TempFile>(Forum(), "f" + std::to_string(i) + ".log"));
    args.push_back(files.back()->path().string());
  }
  std::vector<std::string> one = args;
  one.push_back("-j1");
  std::vector<std::string> two = args;
  two.push_back("-j2");
  const auto alone = RunCommand(one);
  EXPECT_EQ(std::count(alone.Out.begin(), alone.Out.end(), '\n'), 24);
  EXPECT_EQ(alone.Out, RunCommand(two).Out);

  const TempFile plain(Forum(), "f.log");
  const std::string expected = RunCommand({"--search=モデム", "--format=json", plain.path().string()}).Out;
  // Each route converts the forum into another encoding; a route that cannot carry it gives
  // nothing and is skipped. Output from the converted log must equal the plain one once file names
  // are aligned.
  for (const testing::Route& route : testing::Routes()) {
    const std::optional<std::string> converted = testing::Convert(route, Forum());
    if (!converted) continue;
    const TempFile file(*converted, "f.log");
    std::string out = RunCommand({"--search=モデム", "--format=json", file.path().string()}).Out;
    // Every occurrence of the converted file's path is replaced by the plain file's path, so the
    // comparison sees only the message fields.
    for (std::size_t at = 0; (at = out.find(file.path().string(), at)) != std::string::npos;) {
      out.replace(at, file.path().string().size(), plain.path().string());
    }
    EXPECT_EQ(out, expected) << route.Name;
  }
}

// --table=messages: every message, in the order and with the figures of
// the --messages audit, whatever the log holds.
TEST(MessageTable, EveryMessageAsTheAuditHasIt) {
  // The sample log and a fixture of hostile handles are each read both as a message table and as
  // the --messages audit. Rows must agree one for one on number, user_id, chars and status, and
  // the two must hold the same number of rows.
  for (const std::string& name : {std::string(ZUNKARO_SAMPLES "/sample.log"),
                                   std::string(ZUNKARO_FIXTURES "/hostile-handles.log")}) {
    const auto table = RunCommand({"--table=messages", "--format=json", name});
    const auto audit = RunCommand({"--messages", "--format=json", name});
    ASSERT_EQ(table.Status, 0) << table.Err;
    std::vector<nlohmann::json> rows;
    // Each row is the text up to the next newline, so the output is expected to end in one.
    for (std::size_t at = 0; at < table.Out.size();) {
      const std::size_t end = table.Out.find('\n', at);
      rows.push_back(nlohmann::json::parse(table.Out.substr(at, end - at)));
      at = end + 1;
    }
    std::size_t n = 0;
    for (std::size_t at = 0; at < audit.Out.size(); ++n) {
      const std::size_t end = audit.Out.find('\n', at);
      const nlohmann::json message = nlohmann::json::parse(audit.Out.substr(at, end - at));
      at = end + 1;
      // ASSERT is used here because rows[n] below must be in range.
      ASSERT_LT(n, rows.size());
      for (const char* key : {"number", "user_id", "chars", "status"}) {
        EXPECT_EQ(rows[n][key], message[key]) << name << " " << n << " " << key;
      }
    }
    EXPECT_EQ(n, rows.size()) << name;
  }
  const TempFile file(Forum(), "f.log");
  // --since=1998 keeps only message 3. Its table row has the same fields, and the same guarded
  // title, as the CSV of --search.
  const auto csv = RunCommand({"--table=messages", "--format=csv", "--since=1998", file.path().string()});
  EXPECT_EQ(csv.Out, "log,number,date,time,user_id,handle,title,chars,status,text\r\n" + file.path().string() +
                         ",3,1998-03-15,21:05,XYZ00002,ネコ,\"'=HYPERLINK(1)\",16,counted,別の話\r\n");
  for (const auto& [args, message] : std::vector<std::pair<std::vector<std::string>, std::string>>{
           {{"--table=messages"}, "--table=messages comes as json or csv; --search=QUERY lists messages as text"},
           {{"--table=messages", "--format=json", "--messages"},
            "--table=messages lists every message; it does not go with --messages"},
           {{"--table=messages", "--format=html"}, "--table goes with --format=text, json or csv; the page shows every table"},
       }) {
    std::vector<std::string> all = args;
    all.push_back("x.log");
    EXPECT_EQ(RunCommand(all).Err.substr(0, RunCommand(all).Err.find('\n')), "zunkaro-report: " + message);
  }
}

TEST(SearchPrinter, MarksTheTermsInColour) {
  LogBuilder log;
  log.ShortHeader(1, "ABC00001", "a", "title").Body(SjisText{Sjis("新しいｶﾞｽとガス")});
  const TempFile file(log.Bytes());
  // The tally keeps message text, so body lines can be searched and printed.
  const LogTally tally =
      TallyLog(LogInput::File(file.path()), HistoryPlan{}, KeepMessages::kNo, KeepText::kYes);
  // ガス matches both the full-width katakana and the half-width ｶﾞｽ, whose voiced mark is a
  // separate character.
  const Query query = std::get<Query>(ParseQuery("ガス"));
  const std::vector<std::size_t> matched = FindMatches(*tally.Store, query);
  ASSERT_EQ(matched.size(), 1U);
  std::string printed;
  MakeSearchPrinter({.Colour = true})->Print(LogMatches{"L", *tally.Store, query, matched}, printed);
  // Each matched span, whatever its width in the log, is wrapped in the SGR code for bold red
  // (01;31) and ended with ESC[m.
  EXPECT_THAT(printed, HasSubstr("L:1:新しい\x1b[01;31mｶﾞｽ\x1b[mと\x1b[01;31mガス\x1b[m\n"));
}

}  // namespace
}  // namespace zunkaro
