#include "export/sqlite_export.hpp"

#include <sqlite3.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <optional>
#include <utility>
#include <vector>

#include "calendar/real_date.hpp"
#include "encoding/byte_ranges.hpp"
#include "encoding/shift_jis.hpp"
#include "encoding/utf8.hpp"
#include "export/people_tables.hpp"
#include "export/user_columns.hpp"
#include "io/output_error.hpp"
#include "log/message_record.hpp"
#include "messages/fold.hpp"
#include "messages/message_text.hpp"
#include "people/topic_key.hpp"

namespace zunkaro {

// One prepared statement, its values bound in order and stepped.
class SqliteArchive::Statement {
 public:
  // A length that counts the NUL terminator lets SQLite skip a copy. PERSISTENT marks a statement
  // that is stepped many times, once per row.
  Statement(const SqliteArchive& archive, const std::string& sql) : archive_(archive) {
    if (sqlite3_prepare_v3(archive.db_, sql.c_str(), static_cast<int>(sql.size() + 1), SQLITE_PREPARE_PERSISTENT,
                           &statement_, nullptr) != SQLITE_OK) {
      archive.Fail();
    }
  }
  // Finalizing a null statement does nothing.
  ~Statement() { sqlite3_finalize(statement_); }
  Statement(const Statement&) = delete;
  Statement& operator=(const Statement&) = delete;

  // SQLite numbers parameters from 1, so the pre-increment makes the first bind 1. Values must be
  // bound in the order of the SQL's placeholders.
  Statement& Int(std::int64_t value) {
    Check(sqlite3_bind_int64(statement_, ++at_, value));
    return *this;
  }
  Statement& Real(double value) {
    Check(sqlite3_bind_double(statement_, ++at_, value));
    return *this;
  }
  // Held by the caller until Step.
  Statement& Text(std::string_view text) {
    // SQLITE_STATIC means SQLite does not copy the text, so the string must outlive the Step.
    Check(sqlite3_bind_text64(statement_, ++at_, text.data(), text.size(), SQLITE_STATIC, SQLITE_UTF8));
    return *this;
  }
  Statement& Null() {
    Check(sqlite3_bind_null(statement_, ++at_));
    return *this;
  }
  // A value that is none becomes SQL NULL.
  Statement& TextOrNull(const std::optional<std::string>& text) { return text ? Text(*text) : Null(); }

  // These are inserts, so only SQLITE_DONE is success. The reset makes the statement ready for the
  // next row, and at_ goes back to the first parameter.
  void Step() {
    if (sqlite3_step(statement_) != SQLITE_DONE) archive_.Fail();
    sqlite3_reset(statement_);
    at_ = 0;
  }

 private:
  void Check(int code) const {
    if (code != SQLITE_OK) archive_.Fail();
  }

  const SqliteArchive& archive_;
  sqlite3_stmt* statement_ = nullptr;
  int at_ = 0;
};

namespace {

// "1997-05-03"; none for no date.
[[nodiscard]] std::optional<std::string> DayOrNull(const std::optional<RealDate>& date) {
  if (!date) return std::nullopt;
  return DayText(date);
}

// The last two decimal digits: 7 gives "07", and 123 gives "23".
[[nodiscard]] std::string TwoDigits(int value) {
  return {static_cast<char>('0' + value / 10 % 10), static_cast<char>('0' + value % 10)};
}


// A message's text or title as UTF-8, as the log has it.
void AppendDecoded(std::string_view sjis, std::string& out) { ShiftJisTable::Get().AppendUtf8(sjis, true, out); }

}  // namespace

SqliteArchive::SqliteArchive(const std::filesystem::path& path, std::string shown, DatabaseOptions options)
    : shown_(std::move(shown)), options_(std::move(options)) {
  // NOMUTEX drops SQLite's locking on this connection, so the archive is used from one thread at a
  // time.
  if (sqlite3_open_v2(path.c_str(), &db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX,
                      nullptr) != SQLITE_OK) {
    Fail();
  }
  // The file is new and put in place only once it is whole: no journal is
  // needed, and nothing is synced until the end.
  Exec("PRAGMA journal_mode=OFF; PRAGMA synchronous=OFF; PRAGMA locking_mode=EXCLUSIVE;"
       "PRAGMA page_size=4096; PRAGMA cache_size=-65536; BEGIN");
  // With periods, every people table starts with a "period" column, which withPeriod fills in
  // AddResult.
  const std::string period = options_.Periods ? "period TEXT, " : "";
  std::string users = "CREATE TABLE users(" + period;
  for (std::size_t i = 0; i < kUserColumns.size(); ++i) {
    // Column names are double-quoted, as "new" and "returning" are below, so any key stays a
    // column name.
    users += std::string(i == 0 ? "" : ", ") + '"' + std::string(kUserColumns[i].Key) + '"' +
             (kUserColumns[i].Text() ? " TEXT" : " INTEGER");
  }
  users += ")";
  // FTS5 with the trigram tokenizer matches any substring of three or more characters. It is
  // case-sensitive because it indexes the folded forms, and columnsize=0 stores no per-row column
  // sizes.
  Exec("CREATE TABLE logs(id INTEGER PRIMARY KEY, name TEXT, messages INTEGER, skipped_numbers INTEGER);"
       "CREATE TABLE messages(id INTEGER PRIMARY KEY, log_id INTEGER REFERENCES logs(id), number INTEGER,"
       " date TEXT, time TEXT, user_id TEXT, handle TEXT, title TEXT, topic TEXT, chars INTEGER,"
       " status TEXT, text TEXT);" +
       users +
       ";CREATE TABLE handles(" + period +
       "user_id TEXT, handle TEXT, posts INTEGER, first TEXT, last TEXT);"
       "CREATE TABLE topics(" + period +
       "topic TEXT, starter_user_id TEXT, starter_handle TEXT, posts INTEGER, participants INTEGER,"
       " chars INTEGER, first TEXT, last TEXT);"
       "CREATE TABLE activity(" + period +
       "active INTEGER, \"new\" INTEGER, \"returning\" INTEGER, lapsed INTEGER, top10_share REAL, gini REAL);"
       "CREATE VIRTUAL TABLE messages_fts USING fts5(title, text, tokenize='trigram case_sensitive 1',"
       " columnsize=0);"
       "CREATE TABLE meta(key TEXT PRIMARY KEY, value TEXT)");
  // The index of a whole archive is built in large pieces, merged only
  // when too many pile up: half the time of its default, small merges as
  // it grows. Finish sets the defaults back for later writes.
  IndexSettings(kBuild);
}

// If Finish has not run, the open transaction is never committed. After Finish, db_ is null and
// closing it does nothing.
SqliteArchive::~SqliteArchive() { sqlite3_close_v2(db_); }

// A string of several statements separated by semicolons runs them in order.
void SqliteArchive::Exec(const std::string& sql) {
  if (sqlite3_exec(db_, sql.c_str(), nullptr, nullptr, nullptr) != SQLITE_OK) Fail();
}

void SqliteArchive::Fail() const {
  // The system's reason where there is one (a full disk, a folder that
  // may not be written), else the library's words for what went wrong.
  const int system = db_ == nullptr ? 0 : sqlite3_system_errno(db_);
  if (system != 0) throw io::OutputError(io::OutputError::Step::kWrite, shown_, system);
  // No handle means the open could not allocate one, which counts as out of memory. SQLITE_FULL
  // maps to ENOSPC, and any other code maps to EIO.
  const int code = db_ == nullptr ? SQLITE_NOMEM : sqlite3_errcode(db_);
  throw io::OutputError(io::OutputError::Step::kWrite, shown_,
                        code == SQLITE_FULL ? ENOSPC : code == SQLITE_NOMEM ? ENOMEM : EIO);
}

void SqliteArchive::AddLog(std::string_view name, const MessageStore* store, std::int64_t skipped) {
  // Log ids start at 1. Message ids carry on from messages_ across logs, so the second log's first
  // message follows the first log's last one.
  const std::int64_t log = ++logs_;
  const std::size_t count = store == nullptr ? 0 : store->Size();
  // A temporary: it is stepped once and finalized at the end of the statement.
  Statement(*this, "INSERT INTO logs VALUES(?,?,?,?)")
      .Int(log)
      .Text(name)
      .Int(static_cast<std::int64_t>(count))
      .Int(skipped)
      .Step();
  // A null store, or an empty one, gives only the log row.
  if (count == 0) return;
  // Prepared once per log and reused for each of its messages.
  Statement message(*this, "INSERT INTO messages VALUES(?,?,?,?,?,?,?,?,?,?,?,?)");
  Statement search(*this, "INSERT INTO messages_fts(rowid, title, text) VALUES(?,?,?)");
  ShiftJisDecoder decoder;
  const Pseudonyms* pseudonyms = options_.Pseudonymize.get();
  // Buffers outside the loop are reused. They also keep each bound text alive until its row is
  // stepped.
  std::string userId, handle, title, topic, text, foldedTitle, foldedText, scratch;
  for (std::size_t i = 0; i < count; ++i) {
    const MessageRecord m = store->Record(i);
    const std::int64_t id = ++messages_;
    const std::string_view rawId = View(m.UserId);
    if (pseudonyms != nullptr) {
      userId = pseudonyms->Of(rawId);
      // With pseudonyms, the handle shows the User-ID's pseudonym too, so no real handle reaches
      // the file.
      handle = userId;
    } else {
      userId = decoder.ToUtf8(rawId);
      handle = decoder.ToUtf8(KeptTitle(std::string_view(m.Handle.data(), kHandleBytes)));
    }
    const std::string_view kept = store->Title(i);
    title.clear();
    AppendDecoded(kept, title);
    // As the topics table has it, to join it.
    const std::string_view key = TopicKey(kept);
    topic = decoder.ToUtf8(key);
    text.clear();
    AppendDecoded(store->Text(i), text);
    const std::optional<RealDate> date = RealDateOf(m);
    const std::string time = TwoDigits(m.Hour) + ":" + TwoDigits(m.Minute);
    // Bound, not copied: it lives until the row is written.
    const std::optional<std::string> day = date ? std::optional(IsoDate(*date)) : std::nullopt;
    // Bound in the table's column order: id, log_id, number, date, time, user_id, handle, title,
    // topic, chars, status, text.
    message.Int(id).Int(log).Int(m.Number).TextOrNull(day);
    message.Text(time).Text(userId).Text(handle).Text(title);
    // A title with no topic key gives a NULL topic.
    if (key.empty()) {
      message.Null();
    } else {
      message.Text(topic);
    }
    message.Int(m.CharCount).Text(StatusName(StatusOf(m))).Text(text).Step();
    const MessageStore::FoldedParts folded = store->Folded(i, scratch);
    foldedTitle.clear();
    AppendFoldedUtf8(folded.Title, foldedTitle);
    foldedText.clear();
    AppendFoldedUtf8(folded.Text, foldedText);
    // The index row's rowid is the message's id, so a full-text hit joins messages.id.
    search.Int(id).Text(foldedTitle).Text(foldedText).Step();
  }
}

void SqliteArchive::AddResult(const ResultSource& result) {
  // A copy, so pseudonyms apply to this view without changing the caller's result.
  ResultSource shown = result;
  shown.Pseudonymize = options_.Pseudonymize.get();
  const ResultView view = ViewOf(shown, ViewParts{.People = true});
  const std::string period = view.Of ? view.Of->Name() : std::string();
  const std::string mark = options_.Periods ? "?," : "";
  // Binds the period first when periods are on, and returns the statement so the binds can go on
  // in a chain.
  const auto withPeriod = [&](Statement& statement) -> Statement& {
    return options_.Periods ? statement.Text(period) : statement;
  };
  ShiftJisDecoder decoder;

  std::string sql = "INSERT INTO users VALUES(" + mark;
  for (std::size_t i = 0; i < kUserColumns.size(); ++i) sql += i == 0 ? "?" : ",?";
  Statement users(*this, sql + ")");
  // One buffer per column keeps each decoded text alive until users.Step.
  std::vector<std::string> texts(kUserColumns.size());
  for (const UserRow& user : view.Users) {
    withPeriod(users);
    for (std::size_t i = 0; i < kUserColumns.size(); ++i) {
      const UserColumnSpec& column = kUserColumns[i];
      if (column.Text()) {
        texts[i] = decoder.ToUtf8(user.Text(column.Id));
        users.Text(texts[i]);
      } else {
        users.Int(user[column.Id]);
      }
    }
    users.Step();
  }

  Statement handles(*this, "INSERT INTO handles VALUES(" + mark + "?,?,?,?,?)");
  // One row per handle that each User-ID used, with its first and last day or NULL.
  for (const HandleRow& row : view.Handles) {
    const std::string id = decoder.ToUtf8(row.UserId);
    for (const HandleUse& use : row.Handles) {
      const std::string handle = decoder.ToUtf8(use.Handle);
      const std::optional<std::string> first = DayOrNull(use.First);
      const std::optional<std::string> last = DayOrNull(use.Last);
      withPeriod(handles).Text(id).Text(handle).Int(use.Posts).TextOrNull(first).TextOrNull(last).Step();
    }
  }

  Statement topics(*this, "INSERT INTO topics VALUES(" + mark + "?,?,?,?,?,?,?,?)");
  for (const TopicRow& row : view.Topics) {
    const std::string topic = decoder.ToUtf8(row.Topic);
    const std::string id = decoder.ToUtf8(row.StarterId);
    const std::string handle = decoder.ToUtf8(row.StarterHandle);
    const std::optional<std::string> first = DayOrNull(row.First);
    const std::optional<std::string> last = DayOrNull(row.Last);
    withPeriod(topics).Text(topic).Text(id).Text(handle).Int(row.Posts).Int(row.Participants).Int(row.Chars);
    topics.TextOrNull(first).TextOrNull(last).Step();
  }

  // Added only when the view has an activity row.
  if (view.Activity) {
    const ActivityRow& a = *view.Activity;
    Statement activity(*this, "INSERT INTO activity VALUES(" + mark + "?,?,?,?,?,?)");
    // The shares to three decimals, as JSON and CSV give them.
    withPeriod(activity).Int(a.Active).Int(a.New).Int(a.Returning).Int(a.Lapsed);
    // The share goes out as FractionText writes it and is read back, so the stored value is the
    // rounded one.
    activity.Real(std::stod(FractionText(a.Top10Share))).Real(std::stod(FractionText(a.Gini))).Step();
  }
}

void SqliteArchive::AddMeta(std::string_view key, std::string_view value) {
  // key is the primary key, so a second line with the same key replaces the first.
  Statement(*this, "INSERT OR REPLACE INTO meta VALUES(?,?)").Text(key).Text(value).Step();
}

// FTS5 takes settings as an insert into a column named after the table, with the value in rank.
// The three are set in kBuild's and kDefault's order.
void SqliteArchive::IndexSettings(const std::array<std::int64_t, 3>& settings) {
  Statement set(*this, "INSERT INTO messages_fts(messages_fts, rank) VALUES(?, ?)");
  set.Text("hashsize").Int(settings[0]).Step();
  set.Text("automerge").Int(settings[1]).Step();
  set.Text("crisismerge").Int(settings[2]).Step();
}

void SqliteArchive::Finish() {
  // The defaults are written before COMMIT, so they are saved together with the data.
  IndexSettings(kDefault);
  Exec("COMMIT");
  // sqlite3_close fails while any statement is left unfinalized. Every Statement is local and has
  // been finalized by now.
  if (sqlite3_close(db_) != SQLITE_OK) Fail();
  db_ = nullptr;
}

}  // namespace zunkaro
