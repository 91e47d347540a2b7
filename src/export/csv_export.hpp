// CSV as RFC 4180 has it, with CR LF row ends: a header row, then one row
// per user (or per message) of every result. In UTF-8, or, for Japanese
// Excel, in code page 932: there the handles and User-IDs keep the log's own
// bytes, and the rest (a log's name) is converted, a character with no
// Shift-JIS form becoming 〓.
#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "export/printer.hpp"
#include "export/result_view.hpp"

namespace zunkaro {

// Text for a spreadsheet's cell: a text that begins with what a spreadsheet
// takes for a formula (= + - @, or a tab or a CR) gets a ' before it, which
// Excel and LibreOffice show as nothing and which makes the cell text: a
// handle "=HYPERLINK(...)" is never run. Any other text stays as it is.
// CSV fields and the window's copies both go through this.
[[nodiscard]] std::string SpreadsheetText(std::string_view text);

// One field of text (a name, a User-ID, a handle; never a number). Quoted,
// its quotes doubled, when it holds a comma, a quote, a CR or an LF, or
// begins with a space. A field that begins with a formula's sign is quoted
// and made SpreadsheetText. A CSV reader gets the text back with the ' at
// its front.
[[nodiscard]] std::string CsvField(std::string_view text);

// How the rows are written.
struct CsvForm {
  bool Periods = false;   // a "period" column after "log" (--by)
  bool ShiftJis = false;  // code page 932 instead of UTF-8

  friend bool operator==(const CsvForm&, const CsvForm&) = default;
};

// "log,rank,user_id,handle,chars,posts,post_rank,average,average_rank,
// topics_started,replies" CR LF, with "period" after "log" in the form that
// has it.
[[nodiscard]] std::string CsvHeader(const CsvForm& form = {});
// One row per user, in report order.
[[nodiscard]] std::string CsvRows(const ResultView& view, const CsvForm& form = {});

// The header of a table (--table), "log" (and "period") first:
// - users: as CsvHeader;
// - handles: "user_id,handle,posts,first,last", a row per user and handle;
// - topics: "topic,starter_user_id,starter_handle,posts,participants,chars,
//   first,last", a row per topic by posts;
// - activity: "active,new,returning,lapsed,top10_share,gini", a row per
//   result that has an activity, the fractions with three decimals; with a
//   "period" column always, empty for a whole span.
// - words: "word,count,messages,posters"; faces: "face,kind,count,messages,
//   posters"; user-words: "user_id,handle,word,count,score", a row per word
//   (WordCsvRows).
// Dates are "YYYY-MM-DD", empty for none.
[[nodiscard]] std::string TableCsvHeader(Table table, const CsvForm& form = {});
[[nodiscard]] std::string TableCsvRows(const ResultView& view, Table table, const CsvForm& form = {});
// The rows of a word table (word_tables.hpp) of `result`, with --top=`top`.
[[nodiscard]] std::string WordCsvRows(const ResultSource& result, Table table, std::int32_t top,
                                      const CsvForm& form = {});

// "log,line,number,user_id,handle,year,month,day,hour,minute,chars,status" CR LF,
// with "period" after "log" in the form that has it.
[[nodiscard]] std::string MessageCsvHeader(const CsvForm& form = {});
// One row per message, in log order.
[[nodiscard]] std::string MessageCsvRows(const ResultView& view, const CsvForm& form = {});

// The header once, then the rows of each result.
[[nodiscard]] std::unique_ptr<Printer> MakeCsvPrinter(const PrintOptions& options);

}  // namespace zunkaro
