// zunkaro-report --format=sqlite end to end: the database read back and
// held to the JSON of the same run, the full-text index to a plain scan
// and to --search, and the -o rules.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <nlohmann/json.hpp>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "cli/command_run.hpp"
#include "export/user_columns.hpp"
#include "support/log_builder.hpp"
#include "support/random_log.hpp"
#include "messages/fold.hpp"

namespace zunkaro {
namespace {

using ::testing::HasSubstr;
using testing::LogBuilder;
using testing::RunCommand;
using testing::TempFile;

using Row = std::vector<std::string>;
using Json = nlohmann::ordered_json;

// Every row `sql` gives, each value as text, NULL as "".
[[nodiscard]] std::vector<Row> Rows(const std::filesystem::path& file, const std::string& sql) {
  // Opens the file read-only; the unique_ptr closes the handle on every return below. A failed
  // open is only recorded, not fatal, so the prepare that follows fails too, reports the SQL with
  // SQLite's message and gives no rows.
  sqlite3* db = nullptr;
  EXPECT_EQ(sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READONLY, nullptr), SQLITE_OK);
  std::unique_ptr<sqlite3, decltype(&sqlite3_close)> closed(db, &sqlite3_close);
  sqlite3_stmt* statement = nullptr;
  if (sqlite3_prepare_v2(db, sql.c_str(), -1, &statement, nullptr) != SQLITE_OK) {
    ADD_FAILURE() << sql << ": " << sqlite3_errmsg(db);
    return {};
  }
  std::vector<Row> rows;
  // Stepping ends at the first result that is not a row, so both the end of the rows and an error
  // stop the loop.
  while (sqlite3_step(statement) == SQLITE_ROW) {
    Row& row = rows.emplace_back();
    for (int c = 0; c < sqlite3_column_count(statement); ++c) {
      // sqlite3_column_text gives any value as text and a null pointer for NULL, which becomes "".
      // The length comes from sqlite3_column_bytes, so a value with an embedded zero byte is kept
      // whole.
      const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(statement, c));
      row.emplace_back(text == nullptr ? "" : std::string(text, static_cast<std::size_t>(sqlite3_column_bytes(statement, c))));
    }
  }
  sqlite3_finalize(statement);
  return rows;
}

// A message's title or text as the other outputs show it: each control
// byte, which the database keeps, as U+FFFD.
[[nodiscard]] std::string Marked(const std::string& text) {
  std::string shown;
  for (const char c : text) {
    const auto byte = static_cast<unsigned char>(c);
    // Only bytes below 0x20 other than the line feed, and 0x7F, are replaced with the three UTF-8
    // bytes of U+FFFD. Bytes of multibyte characters are all 0x80 or above and stay, so "a\x01z"
    // becomes "a", EF BF BD, "z".
    shown += (byte < 0x20 && c != '\n') || byte == 0x7F ? std::string("\xef\xbf\xbd") : std::string(1, c);
  }
  return shown;
}

[[nodiscard]] std::vector<Json> JsonLines(const std::string& out) {
  std::vector<Json> lines;
  // Each line, up to its line feed, is parsed as one JSON document. An empty output gives no
  // lines.
  for (std::size_t at = 0; at < out.size();) {
    const std::size_t end = out.find('\n', at);
    lines.push_back(Json::parse(out.substr(at, end - at)));
    at = end + 1;
  }
  return lines;
}

[[nodiscard]] std::string Text(const Json& value) {
  // Strings are taken bare; numbers, booleans and null go through dump, so 12 becomes "12" and
  // null becomes "null".
  return value.is_string() ? value.get<std::string>() : value.dump();
}

// The rows of a table as JSON gives them, in the database's columns.
[[nodiscard]] std::vector<Row> JsonRows(const std::string& table, const std::vector<Json>& lines) {
  std::vector<Row> rows;
  for (const Json& line : lines) {
    Row start;
    // With --by the JSON carries a period, and it comes first, as the database's first column.
    if (line.contains("period")) start.push_back(Text(line["period"]));
    if (table == "users") {
      for (const Json& user : line["users"]) {
        Row& row = rows.emplace_back(start);
        // One row for each user, in the order of kUserColumns, each value looked up by its Key.
        for (const UserColumnSpec& column : kUserColumns) row.push_back(Text(user[std::string(column.Key)]));
      }
    } else if (table == "handles") {
      for (const Json& use : line["handles"]) {
        rows.push_back(start);
        // One row for each entry under "handles": the line's user_id, then the entry's handle,
        // posts, first and last.
        for (const Json& value : {line["user_id"], use["handle"], use["posts"], use["first"], use["last"]}) {
          rows.back().push_back(Text(value));
        }
      }
    } else {
      Row& row = rows.emplace_back(start);
      // ordered_json keeps the keys in the order the output wrote them, which must be the table's
      // column order; period is already first, and log and title are not columns here.
      for (const auto& [key, value] : line.items()) {
        if (key != "period" && key != "log" && key != "title") row.push_back(Text(value));
      }
    }
  }
  return rows;
}

// A few random logs and a hand-made one of folding's cases.
class DatabaseTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Four random logs from seeds 1 to 4, then forum.log, so names_[4] is forum.log. Its second
    // message has month 13, a date that is none, and a "Re: " title for the topic key.
    for (std::uint32_t seed = 1; seed <= 4; ++seed) {
      logs_.push_back(std::make_unique<TempFile>(testing::RandomLog(seed, 1500), "r" + std::to_string(seed) + ".log"));
    }
    LogBuilder log;
    log.ShortHeader(1, "ABC00001", "みかん", "ﾓﾃﾞﾑの話", {.Year = 97, .Month = 3, .Day = 5, .Hour = 9, .Minute = 7})
        .Body("新しいＭＯＤＥＭを買った")
        .Body("ＬｏｇＩｎした")
        .Separator()
        .ShortHeader(2, "XYZ00002", "ネコ", "Re: モデムの話", {.Year = 97, .Month = 13})
        .Body("modem の返事")
        .Separator();
    logs_.push_back(std::make_unique<TempFile>(log.Bytes(), "forum.log"));
    for (const auto& file : logs_) names_.push_back(file->path().string());
  }

  // The database of the logs, with `more` options, at a new path.
  [[nodiscard]] std::filesystem::path Database(const std::vector<std::string>& more = {}) {
    // made_ numbers each database, so databases made in one test never share a path; they sit in
    // the first log's directory.
    const std::filesystem::path file = logs_.front()->dir() / ("db" + std::to_string(++made_) + ".sqlite");
    // The output options come first, then the extra options, then every log.
    std::vector<std::string> args = {"--format=sqlite", "-o", file.string()};
    args.insert(args.end(), more.begin(), more.end());
    args.insert(args.end(), names_.begin(), names_.end());
    const auto result = RunCommand(args);
    EXPECT_EQ(result.Status, 0) << result.Err;
    return file;
  }

  // Only standard output is returned; the exit status is not checked here.
  [[nodiscard]] std::string Run(std::vector<std::string> args) const {
    args.insert(args.end(), names_.begin(), names_.end());
    return RunCommand(args).Out;
  }

  std::vector<std::unique_ptr<TempFile>> logs_;
  std::vector<std::string> names_;
  int made_ = 0;
};

TEST_F(DatabaseTest, TablesAreThoseOfJson) {
  // Each option set is used both for the database and for the JSON it is held to.
  for (const std::vector<std::string>& more : {std::vector<std::string>{}, {"--by=year"}, {"--pseudonymize=k"}}) {
    const std::filesystem::path db = Database(more);
    for (const std::string table : {"users", "handles", "topics", "activity"}) {
      std::vector<std::string> args = {"--merge", "--format=json", "--table=" + table};
      args.insert(args.end(), more.begin(), more.end());
      const std::vector<Row> expected = JsonRows(table, JsonLines(Run(args)));
      EXPECT_FALSE(expected.empty()) << table;
      // ORDER BY rowid compares rows in the order they were inserted with the order of the JSON
      // lines.
      EXPECT_EQ(Rows(db, "SELECT * FROM " + table + " ORDER BY rowid"), expected) << table << " " << ::testing::PrintToString(more);
    }
  }
  // On one thread or three, the same bytes.
  EXPECT_EQ(testing::ReadFileBytes(Database({"-j1"})), testing::ReadFileBytes(Database({"-j3"})));
}

TEST_F(DatabaseTest, MessagesAreThoseOfTheMessageTable) {
  // The second set filters by date and pseudonymizes, so both must reach the database the same
  // way.
  for (const std::vector<std::string>& more : {std::vector<std::string>{}, {"--pseudonymize=k", "--since=1997-04"}}) {
    const std::filesystem::path db = Database(more);
    std::vector<std::string> args = {"--table=messages", "--format=json"};
    args.insert(args.end(), more.begin(), more.end());
    std::vector<Row> expected;
    for (const Json& line : JsonLines(Run(args))) {
      Row& row = expected.emplace_back();
      for (const auto& [key, value] : line.items()) row.push_back(Text(value));
    }
    EXPECT_GT(expected.size(), 50U);
    // The columns are selected in the order of the JSON keys of the message table, with the log's
    // name in place of its id.
    std::vector<Row> stored = Rows(db, "SELECT l.name, m.number, m.date, m.time, m.user_id, m.handle, m.title, "
                                       "m.chars, m.status, m.text FROM messages m JOIN logs l ON l.id = m.log_id "
                                       "ORDER BY m.id");
    std::size_t raw = 0;
    for (Row& row : stored) {
      // Columns 6 and 9 are title and text. The database keeps control bytes raw, so each is
      // marked before comparing, and raw counts the values that changed.
      for (const std::size_t column : {6U, 9U}) {
        const std::string shown = Marked(row[column]);
        if (shown != row[column]) ++raw;
        row[column] = shown;
      }
    }
    EXPECT_GT(raw, 0U);  // the random logs' control bytes, kept
    EXPECT_EQ(stored, expected);
  }
  const std::filesystem::path db = Database();
  // The topic key, and NULL for a date that is none.
  EXPECT_EQ(Rows(db, "SELECT m.title, m.topic, m.date IS NULL FROM messages m JOIN logs l ON l.id = m.log_id "
                     "WHERE l.name LIKE '%forum.log'"),
            (std::vector<Row>{{"ﾓﾃﾞﾑの話", "ﾓﾃﾞﾑの話", "0"}, {"Re: モデムの話", "モデムの話", "1"}}));
  // The per-log message counts must add up to the rows of messages.
  EXPECT_EQ(Rows(db, "SELECT count(*) FROM messages")[0][0],
            Rows(db, "SELECT sum(messages) FROM logs")[0][0]);
  const std::vector<Row> meta = Rows(db, "SELECT key FROM meta ORDER BY key");
  EXPECT_EQ(meta, (std::vector<Row>{{"name"}, {"options"}, {"title"}, {"version"}}));
  // The key "secret" does not show in the stored options; only the flag --pseudonymize is kept,
  // after --by=month.
  const std::filesystem::path keyed = Database({"--pseudonymize=secret", "--title=T", "--by=month"});
  EXPECT_EQ(Rows(keyed, "SELECT value FROM meta WHERE key IN ('options', 'title') ORDER BY key"),
            (std::vector<Row>{{"--by=month --pseudonymize"}, {"T"}}));
}

// A term of three characters or more, folded, finds in the index what a
// plain scan of the folded title and text finds, and what --search finds.
TEST_F(DatabaseTest, IndexFindsWhatAScanAndSearchFind) {
  const std::filesystem::path db = Database();
  // Terms in half- and full-width forms and mixed case, each folded before it is matched.
  std::set<std::string> terms = {"モデム", "modem", "ｍｏｄｅｍ", "ﾓﾃﾞﾑの", "ＬＯＧＩＮ", "login", "の返事", "zzzz"};
  // Pieces of the folded texts themselves, three to five characters long.
  for (const Row& row : Rows(db, "SELECT text FROM messages_fts WHERE rowid % 7 = 0")) {
    const std::string& text = row[0];
    // 3 to 5 characters, chosen by the text's byte length: a text of 10 bytes gives 3 + 10 % 3 =
    // 4.
    const int wanted = 3 + static_cast<int>(text.size() % 3);
    std::string piece;
    int characters = 0;
    for (std::size_t at = 0; at < text.size(); ++at) {
      const auto byte = static_cast<unsigned char>(text[at]);
      // A UTF-8 byte of the form 10xxxxxx continues a character; any other byte starts one.
      const bool starts = (byte & 0xC0) != 0x80;
      // The break comes at the start of the next character, so the last character's continuation
      // bytes are already in the piece.
      if (starts && characters == wanted) break;
      // A space, control byte, double quote or DEL starts the piece over, so no term holds a
      // separator or a quote that would change the MATCH syntax.
      if (byte <= ' ' || byte == '"' || byte == 0x7F) {
        piece.clear();
        characters = 0;
        continue;
      }
      piece += text[at];
      if (starts) ++characters;
    }
    // A text with no run long enough adds no term.
    if (characters == wanted) terms.insert(piece);
  }
  ASSERT_GT(terms.size(), 10U);
  for (const std::string& term : terms) {
    const std::optional<std::string> folded = FoldUtf8(term);
    ASSERT_TRUE(folded);
    // The FTS phrase: the folded term in double quotes, its own double quotes doubled, all inside
    // an SQL literal whose single quotes are doubled; ab"c becomes '"ab""c"'.
    std::string quoted = "'\"";
    for (const char c : *folded) quoted += c == '"' ? std::string("\"\"") : c == '\'' ? std::string("''") : std::string(1, c);
    quoted += "\"'";
    const std::vector<Row> indexed =
        Rows(db, "SELECT l.name, m.number FROM messages_fts JOIN messages m ON m.id = messages_fts.rowid "
                 "JOIN logs l ON l.id = m.log_id WHERE messages_fts MATCH " + quoted + " ORDER BY m.id");
    // For instr only the SQL literal's single quotes are doubled; a row is scanned in when the
    // folded term occurs anywhere in the folded title or text.
    std::string literal = "'";
    for (const char c : *folded) literal += c == '\'' ? std::string("''") : std::string(1, c);
    literal += "'";
    const std::vector<Row> scanned =
        Rows(db, "SELECT l.name, m.number FROM messages_fts JOIN messages m ON m.id = messages_fts.rowid "
                 "JOIN logs l ON l.id = m.log_id WHERE instr(messages_fts.title, " + literal +
                 ") OR instr(messages_fts.text, " + literal + ") ORDER BY m.id");
    std::vector<Row> searched;
    // --search gets the term as written, unfolded, and each JSON line gives the log and number of
    // one message found.
    for (const Json& line : JsonLines(Run({"--search=" + term, "--format=json"}))) {
      searched.push_back({Text(line["log"]), Text(line["number"])});
    }
    EXPECT_EQ(indexed, scanned) << term;
    EXPECT_EQ(indexed, searched) << term;
  }
  // forum.log's two bodies hold ＭＯＤＥＭ and modem, which both fold to modem; the count of two also
  // needs no random log to match.
  EXPECT_EQ(Rows(db, "SELECT count(*) FROM messages_fts WHERE messages_fts MATCH '\"modem\"'"), (std::vector<Row>{{"2"}}));
}

// -o names a regular file that is no input; whatever fails leaves no file
// behind and the old one whole.
TEST_F(DatabaseTest, OutputRules) {
  const std::filesystem::path dir = logs_.front()->dir();
  const std::filesystem::path old = dir / "old.sqlite";
  { std::ofstream(old) << "old"; }
  // The directory's names, before and after each case, show that a failing run leaves no file
  // behind.
  const auto listing = [&dir] {
    std::set<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(dir)) names.insert(entry.path().filename().string());
    return names;
  };
  const std::set<std::string> before = listing();
  struct Case {
    std::vector<std::string> Args;
    std::string Error;
  };
  for (const Case& c : std::vector<Case>{
           {{"-o", names_[0], names_[1], names_[0]}, "the output " + names_[0] + " is also an input"},
           {{"-o", dir.string(), names_[1]}, dir.string() + ": Is a directory"},
           {{"-o", names_[0] + "/x.sqlite", names_[1]}, names_[0] + "/x.sqlite: Not a directory"},
           {{"-o", "/dev/null", names_[1]}, "/dev/null: not a regular file"},
           {{names_[1]}, "--format=sqlite writes a database file, never to standard output"},
           {{"-o", "-", names_[1]}, "--format=sqlite writes a database file, never to standard output"},
           {{"-o", old.string(), names_[1] + ".missing"}, ".missing: "},
           {{"-o", old.string(), "--search=x", names_[1]}, "--search lists messages; it does not go with --format=sqlite"},
           {{"-o", old.string(), "--table=topics", names_[1]}, "--table goes with --format=text, json or csv"},
       }) {
    std::vector<std::string> args = {"--format=sqlite"};
    args.insert(args.end(), c.Args.begin(), c.Args.end());
    const auto result = RunCommand(args);
    EXPECT_EQ(result.Status, 2) << c.Error;
    EXPECT_THAT(result.Err, HasSubstr(c.Error));
    EXPECT_EQ(listing(), before) << c.Error;
  }
  // Every failure above left the old file's bytes as they were.
  EXPECT_EQ(testing::ReadFileBytes(old), "old");
  // A log that cannot be read is said, and the database holds the others.
  const auto partial = RunCommand({"--format=sqlite", "-o", old.string(), names_[4], names_[4] + ".missing"});
  EXPECT_EQ(partial.Status, 2);
  EXPECT_EQ(Rows(old, "SELECT count(*) FROM messages"), (std::vector<Row>{{"2"}}));
}

}  // namespace
}  // namespace zunkaro
