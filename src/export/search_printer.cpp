/*
 * Prints the messages a search matched in one of three forms (grep-like text, JSON Lines or CSV),
 * chosen by MakeSearchPrinter from the options. Each printer's const Print renders one log's
 * matches into a string with its own decoder, so logs can be rendered on any thread, and the
 * non-const Put then writes the renderings in log order while keeping the state that spans logs:
 * the text form's "--" between logs and the CSV header written once. FindMatches gives the
 * positions that LogMatches::Matched carries.
 */
#include "export/search_printer.hpp"

#include <nlohmann/json.hpp>

#include <array>
#include <cstdio>
#include <optional>
#include <vector>

#include "calendar/real_date.hpp"
#include "encoding/shift_jis.hpp"
#include "encoding/transcoder.hpp"
#include "encoding/utf8.hpp"
#include "export/csv_export.hpp"
#include "export/result_view.hpp"
#include "messages/fold.hpp"
#include "messages/message_text.hpp"
#include "messages/term_spans.hpp"

namespace zunkaro {
namespace {

using Json = nlohmann::ordered_json;

constexpr std::string_view kUnknownDateUtf8 = "\xe4\xb8\x8d\xe6\x98\x8e";  // 不明
// ANSI escape sequences put around each marked term when Colour is on; they go into the output as
// they are, outside the decoding.
constexpr std::string_view kMarkOn = "\x1b[01;31m";
constexpr std::string_view kMarkOff = "\x1b[m";

// Zero-padded to at least two digits: 7 gives "07", and 123 gives "123", not clipped to two.
[[nodiscard]] std::string TwoDigits(int value) {
  std::array<char, 8> text{};
  std::snprintf(text.data(), text.size(), "%02d", value);
  return text.data();
}

// Hour and minute as "HH:MM": 9 and 5 give "09:05".
[[nodiscard]] std::string TimeText(const MessageRecord& m) {
  return TwoDigits(m.Hour) + ":" + TwoDigits(m.Minute);
}

// The date as the outputs write it, or none for a date that is none.
[[nodiscard]] std::optional<std::string> DateText(const MessageRecord& m) {
  const std::optional<RealDate> date = RealDateOf(m);
  if (!date) return std::nullopt;
  return IsoDate(*date);
}

// The grep-like text form, in UTF-8 with LF or in Shift-JIS with CR LF.
class TextSearchPrinter final : public SearchPrinter {
 public:
  explicit TextSearchPrinter(const SearchPrintOptions& options) : options_(options) {}

  // One decoder per call keeps Print const. With Context, "--" separates the messages of this log,
  // and Put adds it between logs.
  void Print(const LogMatches& matches, std::string& out) const override {
    ShiftJisDecoder decoder;
    const std::string_view end = options_.ShiftJis ? "\r\n" : "\n";
    const Pseudonyms* pseudonyms = options_.Pseudonymize.get();
    bool first = true;
    std::string scratch;
    for (const std::size_t i : matches.Matched) {
      const MessageStore& store = matches.Store;
      // The folded title and text are what the terms are matched against; the original bytes are
      // what is shown. The scratch buffer is reused across the loop.
      const MessageStore::FoldedParts folded = store.Folded(i, scratch);
      const MessageRecord m = store.Record(i);
      const ShownNames who = NamesShown(m, pseudonyms);
      // Shared by the heading and every line, e.g. log "a.log" and number 12 give "a.log:12".
      const std::string prefix = std::string(matches.Log) + ":" + std::to_string(m.Number);
      // The first message of the call gets no separator; the separator between logs comes from
      // Put.
      if (options_.Context != 0 && !first) out += "--" + std::string(end);
      first = false;
      out += prefix + " ";
      const std::optional<std::string> date = DateText(m);
      // The unknown-date word in the output's encoding, so the line never mixes encodings.
      out += date ? *date : (options_.ShiftJis ? std::string(kUnknownPeriodSjis) : std::string(kUnknownDateUtf8));
      out += ' ';
      out += TimeText(m);
      out += ' ';
      // Shift-JIS output keeps the log's bytes as they are; UTF-8 output decodes them.
      out += options_.ShiftJis ? who.UserId : decoder.ToUtf8(who.UserId);
      out += " ";
      out += options_.ShiftJis ? who.Handle : decoder.ToUtf8(who.Handle);
      out += " ";
      Shown(store.Title(i), folded.Title, matches.Terms, decoder, out);
      out += end;
      Lines(prefix, store.Text(i), folded.Text, matches.Terms, decoder, end, out);
    }
  }

  // An empty rendering writes nothing, so a log with no matches leaves no stray "--"; anyPut_
  // keeps "--" from going before the first.
  void Put(std::string&& printed, io::ByteSink& out) override {
    if (printed.empty()) return;
    if (options_.Context != 0 && anyPut_) out.Write(options_.ShiftJis ? "--\r\n" : "--\n");
    anyPut_ = true;
    out.Write(printed);
  }

 private:
  // The lines of a text that hold a term, and those around them.
  void Lines(const std::string& prefix, std::string_view text, std::string_view folded,
             const Query& query, ShiftJisDecoder& decoder, std::string_view end, std::string& out) const {
    std::vector<std::string_view> lines;
    std::vector<std::string_view> foldedLines;
    Split(text, lines);
    Split(folded, foldedLines);
    // Each hit found on a folded line is applied to the line at the same index, so both texts must
    // split into equally many lines; otherwise no lines are printed.
    if (text.empty() || lines.size() != foldedLines.size()) return;
    std::vector<bool> hits(lines.size());
    for (std::size_t k = 0; k < lines.size(); ++k) hits[k] = query.AnyIn(foldedLines[k]);
    const std::size_t context = options_.Context;
    std::optional<std::size_t> last;  // the last line printed
    for (std::size_t k = 0; k < lines.size(); ++k) {
      // Printed when a hit lies within `context` lines of it.
      const std::size_t from = k > context ? k - context : 0;
      const std::size_t to = std::min(lines.size() - 1, k + context);
      bool shown = false;
      for (std::size_t j = from; j <= to && !shown; ++j) shown = hits[j];
      if (!shown) continue;
      if (context != 0 && last && *last + 1 != k) out += "--" + std::string(end);
      last = k;
      out += prefix;
      // As grep marks them: ':' for a line that holds a term, '-' for a line around one.
      out += hits[k] ? ':' : '-';
      if (hits[k]) {
        Shown(lines[k], foldedLines[k], query, decoder, out);
      } else {
        Plain(lines[k], decoder, out);
      }
      out += end;
    }
  }

  // Always yields at least one piece: "a\nb" gives "a" and "b", "a\n" gives "a" and "", and ""
  // gives one empty piece.
  static void Split(std::string_view text, std::vector<std::string_view>& lines) {
    std::size_t start = 0;
    while (true) {
      const std::size_t lf = text.find('\n', start);
      lines.push_back(text.substr(start, lf == std::string_view::npos ? text.npos : lf - start));
      if (lf == std::string_view::npos) return;
      start = lf + 1;
    }
  }

  void Plain(std::string_view sjis, ShiftJisDecoder& decoder, std::string& out) const {
    if (options_.ShiftJis) {
      out += sjis;
    } else {
      decoder.AppendUtf8(sjis, out);
    }
  }

  // A title or a line, its terms marked when colour is on.
  void Shown(std::string_view sjis, std::string_view folded, const Query& query,
             ShiftJisDecoder& decoder, std::string& out) const {
    // Without colour, or with no term in the folded form, the line goes out unmarked.
    if (!options_.Colour || !query.AnyIn(folded)) {
      Plain(sjis, decoder, out);
      return;
    }
    // The spans are byte ranges in the Shift-JIS bytes. With one span [2,5) in 8 bytes, bytes 0 to
    // 1 are plain, 2 to 4 are marked, and 5 to 7 are plain. Each piece is decoded on its own.
    std::size_t at = 0;
    for (const ByteSpan& span : TermSpans(sjis, query)) {
      Plain(sjis.substr(at, span.Begin - at), decoder, out);
      out += kMarkOn;
      Plain(sjis.substr(span.Begin, span.End - span.Begin), decoder, out);
      out += kMarkOff;
      at = span.End;
    }
    Plain(sjis.substr(at), decoder, out);
  }

  SearchPrintOptions options_;
  bool anyPut_ = false;  // a message was put: "--" before the next, with context
};

[[nodiscard]] std::string_view StatusOfMessage(const MessageRecord& m) { return StatusName(StatusOf(m)); }

// JSON Lines: one compact object per message.
class JsonSearchPrinter final : public SearchPrinter {
 public:
  explicit JsonSearchPrinter(const SearchPrintOptions& options) : options_(options) {}

  void Print(const LogMatches& matches, std::string& out) const override {
    ShiftJisDecoder decoder;
    for (const std::size_t i : matches.Matched) {
      const MessageRecord m = matches.Store.Record(i);
      const ShownNames who = NamesShown(m, options_.Pseudonymize.get());
      Json object = Json::object();
      // ordered_json keeps insertion order, so "period", when present, comes first and the keys
      // keep the header's order.
      if (options_.Split != By::kNone) object["period"] = Period::Of(m, options_.Split).Name();
      object["log"] = std::string(matches.Log);
      object["number"] = m.Number;
      // A date that is none is an empty string.
      object["date"] = DateText(m).value_or("");
      object["time"] = TimeText(m);
      object["user_id"] = decoder.ToUtf8(who.UserId);
      object["handle"] = decoder.ToUtf8(who.Handle);
      object["title"] = decoder.ToUtf8(matches.Store.Title(i));
      object["chars"] = m.CharCount;
      object["status"] = StatusOfMessage(m);
      object["text"] = Decoded(matches.Store.Text(i), decoder);
      // The compact dump (-1) puts an object on one line, with line feeds in the text escaped. The
      // replace handler writes U+FFFD for bytes that are not valid UTF-8 instead of throwing.
      out += object.dump(-1, ' ', false, Json::error_handler_t::replace);
      out += '\n';
    }
  }

  void Put(std::string&& printed, io::ByteSink& out) override { out.Write(printed); }

 private:
  // A text of several lines: each decoded, the line feeds kept.
  [[nodiscard]] static std::string Decoded(std::string_view text, ShiftJisDecoder& decoder) {
    std::string out;
    std::size_t start = 0;
    while (true) {
      const std::size_t lf = text.find('\n', start);
      decoder.AppendUtf8(text.substr(start, lf == std::string_view::npos ? text.npos : lf - start), out);
      if (lf == std::string_view::npos) return out;
      out += '\n';
      start = lf + 1;
    }
  }

  SearchPrintOptions options_;
};

class CsvSearchPrinter final : public SearchPrinter {
 public:
  explicit CsvSearchPrinter(const SearchPrintOptions& options) : options_(options) {}

  void Print(const LogMatches& matches, std::string& out) const override {
    ShiftJisDecoder decoder;
    // The log's name is worked out once for all of its rows.
    const std::string log = Outside(matches.Log);
    for (const std::size_t i : matches.Matched) {
      const MessageRecord m = matches.Store.Record(i);
      const ShownNames who = NamesShown(m, options_.Pseudonymize.get());
      std::vector<std::string> fields;
      if (options_.Split != By::kNone) fields.push_back(Period::Of(m, options_.Split).Name());
      fields.push_back(log);
      fields.push_back(std::to_string(m.Number));
      fields.push_back(DateText(m).value_or(""));
      fields.push_back(TimeText(m));
      fields.push_back(FromLog(who.UserId, decoder));
      fields.push_back(FromLog(who.Handle, decoder));
      fields.push_back(FromLog(matches.Store.Title(i), decoder));
      fields.push_back(std::to_string(m.CharCount));
      fields.push_back(std::string(StatusOfMessage(m)));
      fields.push_back(FromLog(matches.Store.Text(i), decoder, true));
      // Fields are joined by commas, and each row ends with CR LF.
      for (std::size_t f = 0; f < fields.size(); ++f) {
        if (f != 0) out += ',';
        out += fields[f];
      }
      out += "\r\n";
    }
  }

  // The header goes out before the first log's rows even when that log has none, so the output
  // always has a header. With a split, it starts with "period,".
  void Put(std::string&& printed, io::ByteSink& out) override {
    if (!headerPut_) {
      out.Write(options_.Split != By::kNone ? "period," : "");
      out.Write("log,number,date,time,user_id,handle,title,chars,status,text\r\n");
      headerPut_ = true;
    }
    out.Write(printed);
  }

 private:
  // Text of the log, in the form's encoding; line feeds kept in a text.
  [[nodiscard]] std::string FromLog(std::string_view sjis, ShiftJisDecoder& decoder, bool lines = false) const {
    if (options_.ShiftJis) return CsvField(sjis);
    if (!lines) return CsvField(decoder.ToUtf8(sjis));
    std::string utf8;
    std::size_t start = 0;
    while (true) {
      const std::size_t lf = sjis.find('\n', start);
      decoder.AppendUtf8(sjis.substr(start, lf == std::string_view::npos ? sjis.npos : lf - start), utf8);
      if (lf == std::string_view::npos) break;
      utf8 += '\n';
      start = lf + 1;
    }
    return CsvField(utf8);
  }

  // A log's name: the system's bytes, taken as UTF-8.
  [[nodiscard]] std::string Outside(std::string_view bytes) const {
    const std::string utf8 = ValidUtf8(bytes);
    if (!options_.ShiftJis) return CsvField(utf8);
    Transcoder transcoder(Encoding::kUtf8, true);
    std::string sjis;
    (void)transcoder.Convert(utf8, true, sjis);
    return CsvField(sjis);
  }

  SearchPrintOptions options_;
  bool headerPut_ = false;
};

}  // namespace

// JSON and CSV get their own printers. Text, HTML, SQLite and any other value fall through to the
// text printer.
std::unique_ptr<SearchPrinter> MakeSearchPrinter(const SearchPrintOptions& options) {
  switch (options.Format) {
    case OutputFormat::kJson: return std::make_unique<JsonSearchPrinter>(options);
    case OutputFormat::kCsv: return std::make_unique<CsvSearchPrinter>(options);
    case OutputFormat::kText:
    case OutputFormat::kHtml:
    case OutputFormat::kSqlite: break;
  }
  return std::make_unique<TextSearchPrinter>(options);
}

// Positions in store order, ascending; an empty store gives none.
std::vector<std::size_t> FindMatches(const MessageStore& store, const Query& query) {
  std::vector<std::size_t> matched;
  std::string scratch;
  for (std::size_t i = 0; i < store.Size(); ++i) {
    const MessageStore::FoldedParts folded = store.Folded(i, scratch);
    if (query.Matches(folded.Title, folded.Text)) matched.push_back(i);
  }
  return matched;
}

}  // namespace zunkaro
