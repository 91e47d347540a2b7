// The output forms behind one interface, one printer each: the text report
// (UTF-8, or Shift-JIS with CR LF), the message listing, JSON Lines, CSV and
// the HTML page. A printer is handed the results of a run in order, each a
// log, an archive or a period of either, and writes them to one sink.
//
// A result is printed in two steps, so that the work can be spread over
// threads while the output keeps the order of one thread:
// - Print renders one result into a Printed, on any thread, from the
//   analysis or tally it refers to; it is const and may run for several
//   results at once.
// - Put writes a Printed to the sink, in the order of the results, with
//   whatever depends on the results before it: a heading's empty line, the
//   CSV header. End finishes the output (the HTML page, of every result
//   put, is written there as it is made).
// Result does both at once, for callers that need no threads.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "export/pseudonyms.hpp"
#include "export/result_view.hpp"
#include "io/byte_sink.hpp"
#include "people/people_tally.hpp"

namespace zunkaro {

// kSqlite is a database file, written by SqliteArchive (sqlite_export.hpp)
// rather than printed.
enum class OutputFormat : std::uint8_t { kText, kJson, kCsv, kHtml, kSqlite };

// Which table text, JSON and CSV print (--table): the ranking of the users,
// the handles of each, the topics, or who came and went, which the page
// shows all; or the words, each user's own words, or the faces
// (word_tables.hpp), which only these forms print.
enum class Table : std::uint8_t { kUsers, kHandles, kTopics, kActivity, kWords, kUserWords, kFaces };

// Whether `table` is one of the tables of words and faces.
[[nodiscard]] constexpr bool IsWordTable(Table table) noexcept {
  return table == Table::kWords || table == Table::kUserWords || table == Table::kFaces;
}

// How the results are to be printed.
struct PrintOptions {
  OutputFormat Format = OutputFormat::kText;
  bool Messages = false;  // one record per message instead of the ranking
  bool ShiftJis = false;  // text and CSV: Shift-JIS (code page 932) with CR LF
  // Text: each result headed by "==> LOG <==", its log's name; a period's by
  // "==> 1997 <==", or "==> LOG: 1997 <==" with this set.
  bool HeadLogs = false;
  // The results are periods (--by): CSV has a "period" column after "log".
  bool Periods = false;
  // The ranking lines shown by the text report and the page's table: the
  // first Top by characters; 0 for all. Totals stay those of every user.
  std::int32_t Top = 0;
  Table Shown = Table::kUsers;
  // --pseudonymize: every User-ID shown as its pseudonym, every handle as
  // its ID's, in every form and table (ResultSource::Pseudonymize, which
  // MakePrinter sets on each result); null shows them as the log has them.
  std::shared_ptr<const Pseudonyms> Pseudonymize;
  // --title: the page's heading and <title>, and JSON's "title"; empty for
  // none.
  std::string Title;

  friend bool operator==(const PrintOptions&, const PrintOptions&) = default;
};

// One result as printed, kept until its turn.
struct Printed {
  std::string Bytes;               // its own output
  std::optional<ResultView> View;  // what the page keeps of it
  std::string Heading;             // text: its heading line's bytes, without line end
};

class Printer {
 public:
  virtual ~Printer() = default;

  // Renders one result. The analysis or tally behind `result` is read only
  // here; `printed` refers to nothing afterwards.
  virtual void Print(const ResultSource& result, Printed& printed) const = 0;
  // Writes a printed result, after those put before it.
  virtual void Put(Printed&& printed, io::ByteSink& out) = 0;
  // After the last result: what goes at the end, if any result was put.
  virtual void End(io::ByteSink& out) = 0;

  // Print and Put; a printer that can writes the result straight into
  // `out` as it goes, with no copy of it kept.
  virtual void Result(const ResultSource& result, io::ByteSink& out) {
    Printed printed;
    Print(result, printed);
    Put(std::move(printed), out);
  }
};

// The people tables the results of `options` show: all of them on the
// page; the table shown in text, JSON and CSV, where the users gain the
// topics each started and answered; none for a message listing.
[[nodiscard]] PeoplePlan PeopleOf(const PrintOptions& options) noexcept;

// The printer of `options`.
[[nodiscard]] std::unique_ptr<Printer> MakePrinter(const PrintOptions& options);

// Whether printing with `options` reads the people tables of a result
// (ViewParts::People), which the run must then count: a table other than
// the users, the users of JSON and CSV (their topics started and replies),
// and the page. Never with --messages.
[[nodiscard]] bool PrintsPeople(const PrintOptions& options) noexcept;

}  // namespace zunkaro
