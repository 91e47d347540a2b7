// Output fit to publish: with --pseudonymize no User-ID or handle of the
// log in any form, and every figure, rank and column as the plain run has
// it; the page names no path.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <cstdlib>
#include <filesystem>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "cli/command_run.hpp"
#include "cli/pseudonym_key.hpp"
#include "export/pseudonyms.hpp"
#include "support/case_name.hpp"
#include "support/log_builder.hpp"
#include "support/made_archives.hpp"

namespace zunkaro {
namespace {

using ::testing::HasSubstr;
using ::testing::Not;
using testing::RunCommand;
using Json = nlohmann::json;

const std::string kWorked = ZUNKARO_FIXTURES "/worked-example.log";
const std::string kKey = "a key of ours";

// Lines without their ends (LF or CR LF).
std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    lines.push_back(line);
  }
  return lines;
}

std::string RunOnWorked(std::vector<std::string> args) {
  args.push_back(kWorked);
  const testing::CommandResult r = RunCommand(args);
  EXPECT_EQ(r.Status, kExitReport) << r.Err;
  return r.Out;
}

// The fixed-width texts: the report, the message listing, the handles and
// the topics tables.
enum class Layout { kReport, kListing, kHandles, kTopics };

// The fixed-width text as the pseudonymized run must give it: the plain
// text (Shift-JIS) with each ID field and handle field, where its layout
// puts them, holding the ID's pseudonym, left-aligned as a handle is.
std::string Expected(const std::string& plainSjis, Layout layout, const Pseudonyms& names) {
  std::string text;
  std::string id;  // of the handles table's user
  const auto put = [&names, &id](std::string& line, std::size_t at, std::size_t handle) {
    if (line.substr(at, 8) != "        ") id = line.substr(at, 8);
    const std::string p = names.Of(id);
    if (line.substr(at, 8) != "        ") line.replace(at, 8, p);
    line.replace(handle, 16, p + std::string(8, ' '));
  };
  const std::string longest = "\x8d\xc5\x8d\x82\x95\xb6\x8e\x9a\x90\x94\x94\xad\x8c\xbe";  // 最高文字数発言
  const std::vector<std::string> lines = Lines(plainSjis);
  for (std::size_t i = 0; i < lines.size(); ++i) {
    std::string line = lines[i];
    switch (layout) {
      case Layout::kListing:
        if (i > 0) put(line, 34, 44);
        break;
      case Layout::kHandles:
        if (i > 1) put(line, 0, 10);  // the ID on a user's first line only
        break;
      case Layout::kTopics:
        if (i > 1) put(line, 52, 62);
        break;
      case Layout::kReport:
        if (line.size() > 6 && line[3] == '.' && line[6] != '*') {
          put(line, 6, 16);  // a user's line
        } else if (line.starts_with(longest)) {
          put(line, 37, 46);
        }
        break;
    }
    text += line + "\r\n";
  }
  return text;
}

// One output form: a format, a table or the messages, --sjis, --by.
struct FormCase {
  std::string Name;
  std::vector<std::string> Args;
  friend void PrintTo(const FormCase& c, std::ostream* os) { *os << c.Name; }
};

// Every form: each table and the messages, in each format that has them,
// with --sjis where it goes, whole and --by year and month.
std::vector<FormCase> EveryForm() {
  std::vector<FormCase> forms;
  for (const char* by : {"", "year", "month"}) {
    const std::string suffix = *by == '\0' ? "" : std::string("By") + (by[0] == 'y' ? "Year" : "Month");
    const auto add = [&](std::string name, std::vector<std::string> args) {
      if (*by != '\0') args.push_back(std::string("--by=") + by);
      forms.push_back(FormCase{name + suffix, std::move(args)});
    };
    for (const char* format : {"text", "json", "csv"}) {
      const std::string formName = std::string(1, static_cast<char>(format[0] - 'a' + 'A')) + (format + 1);
      for (const bool sjis : {false, true}) {
        if (sjis && std::string_view(format) == "json") continue;
        std::vector<std::string> base{std::string("--format=") + format};
        if (sjis) base.emplace_back("--sjis");
        const std::string name = formName + (sjis ? "ShiftJis" : "");
        for (const char* table : {"users", "handles", "topics", "activity", "words", "user-words", "faces"}) {
          std::vector<std::string> args = base;
          args.push_back(std::string("--table=") + table);
          // "user-words" named UserWords.
          std::string tableName;
          for (const char* c = table; *c != '\0'; ++c) {
            if (*c == '-') continue;
            const bool starts = c == table || c[-1] == '-';
            tableName += starts ? static_cast<char>(*c - 'a' + 'A') : *c;
          }
          add(name + tableName, args);
        }
        std::vector<std::string> args = base;
        args.emplace_back("--messages");
        add(name + "Messages", args);
      }
    }
    add("Html", {"--format=html"});
  }
  return forms;
}

// The inputs: the logs of our fixtures, some of many handles, hostile
// handles or dates over a century, and an archive of logs, read log by log
// (named) and merged.
std::vector<std::vector<std::string>> Inputs() {
  return {{kWorked},
          {ZUNKARO_FIXTURES "/hostile-handles.log"},
          {(testing::MadeArchives() / "years.zip").string()},
          {"--merge", (testing::MadeArchives() / "years.zip").string()}};
}

// The users of an input, as the plain message listing shows them: each ID
// and its handles, in the order of its messages; a merged input's are those
// of its logs.
std::map<std::string, std::vector<std::string>> UsersOf(std::vector<std::string> input) {
  std::erase(input, "--merge");
  input.insert(input.begin(), {"--messages", "--sjis"});
  const testing::CommandResult r = RunCommand(input);
  EXPECT_EQ(r.Status, kExitReport) << r.Err;
  std::map<std::string, std::vector<std::string>> users;
  for (const std::string& line : Lines(r.Out)) {
    if (line.size() < 60 || line.starts_with("==> ") || line.starts_with("    line")) continue;
    std::string handle = line.substr(44, 16);
    handle.erase(handle.find_last_not_of(' ') + 1);
    if (!handle.empty()) users[line.substr(34, 8)].push_back(handle);
  }
  users.erase("********");
  return users;
}

// A handle in every way an output may write it: in Shift-JIS, in UTF-8,
// and escaped for JSON, CSV and HTML.
std::vector<std::string> Spellings(const std::string& sjis) {
  const std::string utf8 = testing::Utf8(sjis);
  const std::string json = Json(utf8).dump(-1, ' ', false, Json::error_handler_t::replace);
  std::string csv;
  std::string html;
  for (const char c : utf8) {
    csv += c == '"' ? std::string("\"\"") : std::string(1, c);
    switch (c) {
      case '&': html += "&amp;"; break;
      case '<': html += "&lt;"; break;
      case '>': html += "&gt;"; break;
      case '"': html += "&quot;"; break;
      case '\'': html += "&#39;"; break;
      default: html += c;
    }
  }
  return {sjis, utf8, json.substr(1, json.size() - 2), csv, html};
}

class PseudonymizeTest : public ::testing::TestWithParam<FormCase> {};

// In every form, over every input: not one ID or handle of the logs on the
// output or on standard error (with --verbose), each ID shown replaced by
// its pseudonym; the same output for the same key, another for another.
TEST_P(PseudonymizeTest, NoIdOrHandleOfTheLog) {
  bool first = true;
  for (const std::vector<std::string>& input : Inputs()) {
    std::vector<std::string> args = GetParam().Args;
    if (input.front() == "--merge" && std::ranges::find(args, "--messages") != args.end()) continue;
    args.emplace_back("-v");
    args.insert(args.end(), input.begin(), input.end());
    const testing::CommandResult plain = RunCommand(args);
    ASSERT_EQ(plain.Status, kExitReport) << plain.Err;
    args.push_back("--pseudonymize=" + kKey);
    const testing::CommandResult shown = RunCommand(args);
    ASSERT_EQ(shown.Status, kExitReport) << shown.Err;
    const std::string said = input.back();
    bool named = false;  // whether the form names a user (the activity names none)
    for (const auto& [id, handles] : UsersOf(input)) {
      EXPECT_THAT(shown.Out, Not(HasSubstr(id))) << said;
      EXPECT_THAT(shown.Err, Not(HasSubstr(id))) << said;
      if (plain.Out.find(id) != std::string::npos) {
        EXPECT_THAT(shown.Out, HasSubstr(Pseudonyms(kKey).Of(id))) << said;
        named = true;
      }
      for (const std::string& handle : handles) {
        for (const std::string& spelled : Spellings(handle)) {
          EXPECT_THAT(shown.Out, Not(HasSubstr(spelled))) << said << " " << id;
          EXPECT_THAT(shown.Err, Not(HasSubstr(spelled))) << said << " " << id;
        }
      }
    }
    if (first && named) {
      EXPECT_EQ(RunCommand(args).Out, shown.Out);
      args.back() = "--pseudonymize=another key";
      EXPECT_NE(RunCommand(args).Out, shown.Out);
      first = false;
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Forms, PseudonymizeTest, ::testing::ValuesIn(EveryForm()), testing::CaseName{});

// The report, the listing and the tables of handles and topics: the plain
// run's bytes, but for the ID and handle fields, which hold the pseudonym
// in the same columns; the UTF-8 text is that decoded.
TEST(PseudonymizeFiguresTest, TextKeepsEveryFigureAndColumn) {
  const Pseudonyms names(kKey);
  for (const auto& [layout, option] : {std::pair{Layout::kReport, "--table=users"},
                                       std::pair{Layout::kListing, "--messages"},
                                       std::pair{Layout::kHandles, "--table=handles"},
                                       std::pair{Layout::kTopics, "--table=topics"}}) {
    std::vector<std::string> args{"--sjis", option};
    const std::string expected = Expected(RunOnWorked(args), layout, names);
    args.push_back("--pseudonymize=" + kKey);
    EXPECT_EQ(RunOnWorked(args), expected) << option;
    args.erase(args.begin());
    std::string utf8;
    for (const std::string& line : Lines(expected)) utf8 += testing::Utf8(line) + "\n";
    EXPECT_EQ(RunOnWorked(args), utf8) << option;
  }
}

// JSON and CSV: record for record the plain run's, with each user_id its
// pseudonym and each handle the same, the SYSOP's ID as it is.
TEST(PseudonymizeFiguresTest, JsonAndCsvKeepEveryFigure) {
  const Pseudonyms names(kKey);
  const auto pseudonymous = [&names](Json& record) {
    const std::string id = record["user_id"];
    record["user_id"] = names.Of(id);
    record["handle"] = names.Of(id);
  };
  for (const bool messages : {false, true}) {
    std::vector<std::string> args{"--format=json"};
    if (messages) args.emplace_back("--messages");
    std::vector<std::string> plain = Lines(RunOnWorked(args));
    args.push_back("--pseudonymize=" + kKey);
    const std::vector<std::string> shown = Lines(RunOnWorked(args));
    ASSERT_EQ(shown.size(), plain.size());
    for (std::size_t i = 0; i < plain.size(); ++i) {
      Json record = Json::parse(plain[i]);
      if (messages) {
        pseudonymous(record);
      } else {
        for (Json& user : record["users"]) pseudonymous(user);
        pseudonymous(record["longest"]);
      }
      EXPECT_EQ(Json::parse(shown[i]), record);
    }
  }
  // CSV: the same fields, the ID and handle in columns 3 and 4 of a ranking
  // row, 4 and 5 of a message's; no field here needs quotes.
  for (const bool messages : {false, true}) {
    std::vector<std::string> args{"--format=csv"};
    if (messages) args.emplace_back("--messages");
    const std::vector<std::string> plain = Lines(RunOnWorked(args));
    args.push_back("--pseudonymize=" + kKey);
    const std::vector<std::string> shown = Lines(RunOnWorked(args));
    ASSERT_EQ(shown.size(), plain.size());
    EXPECT_EQ(shown[0], plain[0]);
    const std::size_t idField = messages ? 3 : 2;
    for (std::size_t i = 1; i < plain.size(); ++i) {
      std::vector<std::string> fields;
      std::istringstream row(plain[i]);
      for (std::string field; std::getline(row, field, ',');) fields.push_back(field);
      fields[idField + 1] = fields[idField] = names.Of(fields[idField]);
      std::string expected;
      for (const std::string& field : fields) expected += (expected.empty() ? "" : ",") + field;
      EXPECT_EQ(shown[i], expected);
    }
  }
}

// The page: its ranking rows are the plain page's with the pseudonyms, each
// once, as the handles' column is left out; and the log is named by its
// file's name, never by the path it was given.
TEST(PseudonymizeFiguresTest, PageRankingRowsAndNoPath) {
  const Pseudonyms names(kKey);
  const auto rows = [](const std::string& page) {
    std::vector<std::string> found;
    for (std::size_t at = page.find("<tr data-order="); at != std::string::npos;
         at = page.find("<tr data-order=", at + 1)) {
      found.push_back(page.substr(at, page.find("</tr>", at) - at));
    }
    return found;
  };
  const std::string plainPage = RunOnWorked({"--format=html"});
  std::vector<std::string> expected = rows(plainPage);
  for (const auto& [id, handles] : UsersOf({kWorked})) {
    for (std::string& row : expected) {
      const std::string cells = "<td>" + id + "</td><td>" + testing::Utf8(handles.back()) + "</td>";
      if (const std::size_t at = row.find(cells); at != std::string::npos) {
        row.replace(at, cells.size(), "<td>" + names.Of(id) + "</td>");
      }
    }
  }
  const std::string page = RunOnWorked({"--format=html", "--pseudonymize=" + kKey, "--title=Forum"});
  ASSERT_FALSE(expected.empty());
  EXPECT_EQ(rows(page), expected);
  EXPECT_THAT(plainPage, HasSubstr("<h1>worked-example.log</h1>"));
  EXPECT_THAT(page, HasSubstr("<title>Forum</title>"));
  EXPECT_THAT(page, HasSubstr("<h1>Forum</h1>"));
  for (const std::string& shown : {plainPage, page}) {
    EXPECT_THAT(shown, Not(HasSubstr(ZUNKARO_FIXTURES)));
  }
}

// The key from a file (a key made by base64, which ends in "="), or from
// the environment when no option gives one, which is then said once: the
// same pseudonyms as --pseudonymize gives, in either spelling.
TEST(PseudonymKeyCommandTest, FromAFileOrTheEnvironment) {
  const std::string key = "q83VqWJm0kzk+3S0Jd9Z5xw4TfcB9xKk3bUQz3YhJ4A=";
  const testing::TempFile file(key + "\n", "forum.key");
  const std::string expected = RunOnWorked({"--pseudonymize=" + key});
  EXPECT_EQ(RunOnWorked({"--pseudonymize", key}), expected);
  EXPECT_EQ(RunOnWorked({"--pseudonymize-key-file=" + file.path().string()}), expected);
  EXPECT_NE(RunOnWorked({"--pseudonymize=" + key.substr(0, key.size() - 1)}), expected);

  ASSERT_EQ(::setenv(kPseudonymKeyVariable, key.c_str(), 1), 0);
  const std::string hostile = ZUNKARO_FIXTURES "/hostile-handles.log";
  const testing::CommandResult fromEnvironment = RunCommand({kWorked, hostile});
  const testing::CommandResult optionWins = RunCommand({"--pseudonymize=other", kWorked});
  ::unsetenv(kPseudonymKeyVariable);
  EXPECT_EQ(fromEnvironment.Status, kExitReport);
  EXPECT_EQ(fromEnvironment.Out, RunCommand({"--pseudonymize=" + key, kWorked, hostile}).Out);
  EXPECT_EQ(fromEnvironment.Err, "zunkaro-report: pseudonyms on, with the key of ZUNKARO_PSEUDONYM_KEY\n");
  EXPECT_EQ(optionWins.Out, RunOnWorked({"--pseudonymize=other"}));
  EXPECT_EQ(optionWins.Err, "");
}

// A key file that cannot be read, or gives no key, is a usage error: the
// file and the reason said, nothing read or written. Nor may the output
// replace the key file, whose key would be lost.
TEST(PseudonymKeyCommandTest, KeyFileThatGivesNoKeyIsRefused) {
  const testing::TempFile empty("\n", "empty.key");
  const std::string missing = (empty.dir() / "missing.key").string();
  const std::string output = (empty.dir() / "page.html").string();
  const std::string emptyName = empty.path().string();
  for (const auto& [file, reason] :
       {std::pair{missing, "cannot read the key file " + missing + ": No such file or directory"},
        std::pair{emptyName, "the key file " + emptyName + " holds no key"}}) {
    const testing::CommandResult r =
        RunCommand({"--format=html", "-o", output, "--pseudonymize-key-file=" + file, kWorked});
    EXPECT_EQ(r.Status, kExitFailure);
    EXPECT_EQ(r.Out, "");
    EXPECT_EQ(r.Err, "zunkaro-report: " + reason + "\nTry 'zunkaro-report --help' for more information.\n");
    EXPECT_FALSE(std::filesystem::exists(output));
  }
  const testing::TempFile key("k\n", "forum.key");
  const testing::CommandResult r =
      RunCommand({"-o", key.path().string(), "--pseudonymize-key-file=" + key.path().string(), kWorked});
  EXPECT_EQ(r.Status, kExitFailure);
  EXPECT_THAT(r.Err, HasSubstr("is also an input"));
  EXPECT_EQ(testing::ReadFileBytes(key.path()), "k\n");
}

}  // namespace
}  // namespace zunkaro
