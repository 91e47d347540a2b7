// Output fit to publish: with --pseudonymize no User-ID or handle of the
// log in any form, and every figure, rank and column as the plain run has
// it; the page names no path.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "cli/command_run.hpp"
#include "export/pseudonyms.hpp"
#include "support/case_name.hpp"
#include "support/log_builder.hpp"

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

// The fixture's users as the plain message listing shows them (Shift-JIS):
// each ID and its handles.
std::map<std::string, std::vector<std::string>> UsersOfTheLog() {
  std::map<std::string, std::vector<std::string>> users;
  const std::vector<std::string> lines = Lines(RunOnWorked({"--messages", "--sjis"}));
  for (std::size_t i = 1; i < lines.size(); ++i) {
    std::string handle = lines[i].substr(44, 16);
    handle.erase(handle.find_last_not_of(' ') + 1);
    if (!handle.empty()) users[lines[i].substr(34, 8)].push_back(handle);
  }
  return users;
}

// The fixed-width text as the pseudonymized run must give it: the plain
// text (Shift-JIS) with each ID field and handle field, where the report
// and the listing lay them out, holding the ID's pseudonym.
std::string Expected(const std::string& plainSjis, bool listing, const Pseudonyms& names) {
  std::string text;
  const auto put = [&names](std::string& line, std::size_t id, std::size_t handle, bool right) {
    const std::string p = names.Of(line.substr(id, 8));
    line.replace(id, 8, p);
    line.replace(handle, 16, right ? std::string(8, ' ') + p : p + std::string(8, ' '));
  };
  const std::string longest = "\x8d\xc5\x8d\x82\x95\xb6\x8e\x9a\x90\x94\x94\xad\x8c\xbe";  // 最高文字数発言
  const std::vector<std::string> lines = Lines(plainSjis);
  for (std::size_t i = 0; i < lines.size(); ++i) {
    std::string line = lines[i];
    if (listing && i > 0) {
      put(line, 34, 44, false);
    } else if (!listing && line.size() > 6 && line[3] == '.' && line[6] != '*') {
      put(line, 6, 16, false);  // a user's line
    } else if (!listing && line.starts_with(longest)) {
      put(line, 37, 46, true);
    }
    text += line + "\r\n";
  }
  return text;
}

struct FormCase {
  const char* Name;
  std::vector<std::string> Args;
};

class PseudonymizeTest : public ::testing::TestWithParam<FormCase> {};

// Not one ID or handle of the log, in its own bytes or in UTF-8; the same
// output for the same key, another for another.
TEST_P(PseudonymizeTest, NoIdOrHandleOfTheLog) {
  std::vector<std::string> args = GetParam().Args;
  const std::string plain = RunOnWorked(args);
  args.push_back("--pseudonymize=" + kKey);
  const std::string out = RunOnWorked(args);
  for (const auto& [id, handles] : UsersOfTheLog()) {
    EXPECT_THAT(out, Not(HasSubstr(id)));
    if (plain.find(id) != std::string::npos) {
      EXPECT_THAT(out, HasSubstr(Pseudonyms(kKey).Of(id)));
    }
    for (const std::string& handle : handles) {
      EXPECT_THAT(out, Not(HasSubstr(handle))) << id;
      EXPECT_THAT(out, Not(HasSubstr(testing::Utf8(handle)))) << id;
    }
  }
  EXPECT_EQ(RunOnWorked(args), out);
  args.back() = "--pseudonymize=another key";
  EXPECT_NE(RunOnWorked(args), out);
}

INSTANTIATE_TEST_SUITE_P(
    Forms, PseudonymizeTest,
    ::testing::Values(FormCase{"Text", {}}, FormCase{"ShiftJis", {"--sjis"}},
                      FormCase{"Listing", {"--messages"}}, FormCase{"ListingShiftJis", {"--messages", "--sjis"}},
                      FormCase{"Json", {"--format=json"}}, FormCase{"JsonMessages", {"--format=json", "--messages"}},
                      FormCase{"Csv", {"--format=csv"}}, FormCase{"CsvMessages", {"--format=csv", "--messages"}},
                      FormCase{"CsvShiftJis", {"--format=csv", "--sjis"}}, FormCase{"Html", {"--format=html"}},
                      FormCase{"HtmlByMonth", {"--format=html", "--by=month"}}),
    testing::CaseName{});

// The report and the listing: the plain run's bytes, but for the ID and
// handle fields, which hold the pseudonym in the same columns; the UTF-8
// text is that decoded.
TEST(PseudonymizeFiguresTest, TextKeepsEveryFigureAndColumn) {
  const Pseudonyms names(kKey);
  for (const bool listing : {false, true}) {
    std::vector<std::string> args{"--sjis"};
    if (listing) args.emplace_back("--messages");
    const std::string expected = Expected(RunOnWorked(args), listing, names);
    args.push_back("--pseudonymize=" + kKey);
    EXPECT_EQ(RunOnWorked(args), expected);
    args.erase(args.begin());
    std::string utf8;
    for (const std::string& line : Lines(expected)) utf8 += testing::Utf8(line) + "\n";
    EXPECT_EQ(RunOnWorked(args), utf8);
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
  for (const auto& [id, handles] : UsersOfTheLog()) {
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

}  // namespace
}  // namespace zunkaro
