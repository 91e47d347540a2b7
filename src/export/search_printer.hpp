// The messages a search found, one printer per form, as the other outputs
// are printed (printer.hpp): each log's matches rendered on any thread,
// then put in the order of the logs.
// - text, as grep prints: for each message a line "LOG:NUMBER YYYY-MM-DD
//   HH:MM USER-ID HANDLE TITLE" (不明 for a date that is none), then each
//   line of its text that holds a term as "LOG:NUMBER:LINE", and with
//   Context the lines around as "LOG:NUMBER-LINE", "--" between groups;
//   UTF-8, or Shift-JIS with CR LF; the terms marked in colour when asked;
// - JSON Lines: one object a message (log, number, date, time, user_id,
//   handle, title, chars, status, text; period first with a split);
// - CSV: the same columns, each text made safe for spreadsheets.
#pragma once

#include <cstddef>
#include <memory>
#include <span>
#include <string>
#include <string_view>

#include "calendar/period.hpp"
#include "export/printer.hpp"
#include "io/byte_sink.hpp"
#include "messages/message_store.hpp"
#include "messages/query.hpp"

namespace zunkaro {

struct SearchPrintOptions {
  OutputFormat Format = OutputFormat::kText;
  bool ShiftJis = false;   // text: Shift-JIS with CR LF; CSV: code page 932
  std::size_t Context = 0; // text: lines shown around each line that matches
  bool Colour = false;     // text: the terms marked as grep --color marks them
  By Split = By::kNone;    // JSON and CSV: each message's period first
  std::shared_ptr<const Pseudonyms> Pseudonymize = nullptr;  // every User-ID and handle shown
};

// One log's matches: the messages of `Store` at the positions `Matched`.
struct LogMatches {
  std::string_view Log;  // its name as the form shows it
  const MessageStore& Store;
  const Query& Terms;
  std::span<const std::size_t> Matched;
};

class SearchPrinter {
 public:
  virtual ~SearchPrinter() = default;
  // Renders one log's matches; const, for any thread.
  virtual void Print(const LogMatches& matches, std::string& printed) const = 0;
  // Writes a log's rendering after those before it.
  virtual void Put(std::string&& printed, io::ByteSink& out) = 0;
};

[[nodiscard]] std::unique_ptr<SearchPrinter> MakeSearchPrinter(const SearchPrintOptions& options);

// The positions of the messages of `store` that `query` matches.
[[nodiscard]] std::vector<std::size_t> FindMatches(const MessageStore& store, const Query& query);

}  // namespace zunkaro
