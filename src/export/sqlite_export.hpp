// The archive as one SQLite database (--format=sqlite): every message with
// its text, the tables of the result, and a full-text index, written in one
// transaction into a new file.
//
//   logs(id, name, messages, skipped_numbers)
//   messages(id, log_id, number, date, time, user_id, handle, title, topic,
//            chars, status, text)
//   users (the ranking's columns, kUserColumns), handles, topics, activity:
//            the rows JSON and CSV give, with "period" first under --by
//   messages_fts(title, text): FTS5, trigram tokenizer, over the folded
//            title and text (fold.hpp), its rowid the message's id
//   meta(key, value): the version, the options, the title
//
// Text is UTF-8, decoded from the log's Shift-JIS as the other outputs
// decode it; a message's title and text keep their control bytes as the log
// has them (where the others show U+FFFD), and its IDs, handle and topic are
// those of the people tables, to join them. A date that is none is NULL.
#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>

#include "export/pseudonyms.hpp"
#include "export/result_view.hpp"
#include "messages/message_store.hpp"

struct sqlite3;
struct sqlite3_stmt;

namespace zunkaro {

struct DatabaseOptions {
  bool Periods = false;  // the results are periods (--by): a "period" column first
  // Every User-ID and handle as its pseudonym; null: as the log has them.
  std::shared_ptr<const Pseudonyms> Pseudonymize;
};

class SqliteArchive {
 public:
  // Makes the tables in the new, empty file `path` and begins the
  // transaction. Throws io::OutputError (named `shown`, as the user named
  // the file) when the database cannot be made.
  SqliteArchive(const std::filesystem::path& path, std::string shown, DatabaseOptions options);
  // Closes the database; what was not finished is not there.
  ~SqliteArchive();
  SqliteArchive(const SqliteArchive&) = delete;
  SqliteArchive& operator=(const SqliteArchive&) = delete;

  // A log of the result, `name` as the inputs name it, with its messages
  // (none: it keeps none) and the message numbers it skipped. Its messages
  // take the ids after those before.
  void AddLog(std::string_view name, const MessageStore* store, std::int64_t skipped);
  // The users, handles, topics and activity of one result (the whole, or
  // a period of it).
  void AddResult(const ResultSource& result);
  // A line of the meta table.
  void AddMeta(std::string_view key, std::string_view value);
  // Commits and closes: the file is then whole. Throws io::OutputError.
  void Finish();

 private:
  class Statement;
  // The full-text index's hashsize (bytes of terms held before they are
  // written), automerge and crisismerge: while the archive is written,
  // 64 MiB and merges only of 64 pieces; FTS5's defaults afterwards.
  static constexpr std::array<std::int64_t, 3> kBuild = {std::int64_t{64} << 20, 0, 64};
  static constexpr std::array<std::int64_t, 3> kDefault = {std::int64_t{1} << 20, 4, 16};
  void IndexSettings(const std::array<std::int64_t, 3>& settings);
  void Exec(const std::string& sql);
  [[noreturn]] void Fail() const;

  sqlite3* db_ = nullptr;
  std::string shown_;
  DatabaseOptions options_;
  std::int64_t logs_ = 0;
  std::int64_t messages_ = 0;
};

}  // namespace zunkaro
