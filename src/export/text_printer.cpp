#include "export/text_printer.hpp"

#include <string>
#include <string_view>

#include "encoding/shift_jis.hpp"
#include "export/message_listing.hpp"
#include "export/people_tables.hpp"
#include "export/word_tables.hpp"
#include "io/report_file.hpp"
#include "export/write_report.hpp"

namespace zunkaro {
namespace {

// Lines of Shift-JIS into bytes: decoded to UTF-8 with LF, or as they are
// with CR LF. Control bytes never reach the UTF-8 form (the decoder makes
// them U+FFFD), so a log cannot send escape sequences to a terminal. The
// bytes gather in `out`; with a sink, they go on to it a piece at a time.
class TextLines final : public LineList {
 public:
  TextLines(std::string& out, bool shiftJis, io::ByteSink* sink = nullptr)
      : out_(out), shiftJis_(shiftJis), sink_(sink) {}
  ~TextLines() override = default;
  TextLines(const TextLines&) = delete;
  TextLines& operator=(const TextLines&) = delete;

  void Add(std::string_view sjis) override {
    if (shiftJis_) {
      out_ += sjis;
      out_ += io::kReportLineEnd;
    } else {
      decoder_.AppendUtf8(sjis, out_);
      out_ += '\n';
    }
    if (sink_ != nullptr && out_.size() >= kPiece) {
      Flush();
    }
  }

  void AddWithText(std::string_view sjis, std::string_view utf8Tail) override {
    if (shiftJis_) {
      LineList::AddWithText(sjis, utf8Tail);
      return;
    }
    decoder_.AppendUtf8(sjis, out_);
    out_ += utf8Tail;
    out_ += '\n';
    if (sink_ != nullptr && out_.size() >= kPiece) {
      Flush();
    }
  }

  // What is gathered goes on to the sink.
  void Flush() {
    if (sink_ != nullptr && !out_.empty()) {
      sink_->Write(out_);
      out_.clear();
    }
  }

 private:
  static constexpr std::size_t kPiece = std::size_t{1} << 16;

  std::string& out_;
  bool shiftJis_;
  io::ByteSink* sink_;
  ShiftJisDecoder decoder_;
};

// What the text printers share: the headings, and the output's form.
class TextPrinter : public Printer {
 public:
  explicit TextPrinter(const PrintOptions& options) : options_(options) {}

  void Print(const ResultSource& result, Printed& printed) const final {
    printed.Heading = HeadingOf(result);
    TextLines lines(printed.Bytes, options_.ShiftJis);
    Write(result, lines);
  }

  void Put(Printed&& printed, io::ByteSink& out) final {
    Start(printed.Heading, out);
    out.Write(printed.Bytes);
  }

  // Streamed: no copy of a long report is kept.
  void Result(const ResultSource& result, io::ByteSink& out) final {
    Start(HeadingOf(result), out);
    std::string piece;
    TextLines lines(piece, options_.ShiftJis, &out);
    Write(result, lines);
    lines.Flush();
  }

  void End(io::ByteSink& /*out*/) final {}

 protected:
  [[nodiscard]] const PrintOptions& Options() const noexcept { return options_; }

 private:
  // The result's own lines, in Shift-JIS.
  virtual void Write(const ResultSource& result, LineList& lines) const = 0;

  // Whether the results of one log make one table, its rows one or none
  // per result (a period's): the table's head comes once per log, and the
  // log's heading names no period.
  [[nodiscard]] virtual bool OneTablePerLog() const noexcept { return false; }
  // The head of such a table.
  virtual void WriteHead(LineList& /*lines*/) const {}

  // What comes before a result's lines: its heading; or, for a table of a
  // log's results, the log's heading and the table's head before its first.
  void Start(const std::string& heading, io::ByteSink& out) {
    if (!OneTablePerLog()) {
      PutHeading(heading, out);
    } else if (!anyPut_ || heading != lastHeading_) {
      PutHeading(heading, out);
      std::string head;
      TextLines lines(head, options_.ShiftJis);
      WriteHead(lines);
      out.Write(head);
      lastHeading_ = heading;
    }
    anyPut_ = true;
  }

  // A result's heading, after an empty line when a result came before.
  void PutHeading(std::string_view heading, io::ByteSink& out) const {
    const std::string_view end = options_.ShiftJis ? io::kReportLineEnd : "\n";
    if (!heading.empty()) {
      if (anyPut_) out.Write(end);
      out.Write(heading);
      out.Write(end);
    }
  }

  // "==> LOG <==", "==> 1997 <==" or "==> LOG: 1997 <==". The log's name
  // goes out as its bytes are, given in the output's form (UTF-8, or code
  // page 932 with --sjis: ShownName); the period's label is put in it.
  // None when neither is shown. A table of a log's results is headed by
  // the log alone.
  [[nodiscard]] std::string HeadingOf(const ResultSource& result) const {
    const bool period = result.Of && !OneTablePerLog();
    if (!options_.HeadLogs && !period) {
      return {};
    }
    std::string text = "==> ";
    if (options_.HeadLogs) {
      text += result.Log;
      if (period) text += ": ";
    }
    if (period) {
      const std::string label = result.Of->Label();
      text += options_.ShiftJis ? label : ShiftJisDecoder().ToUtf8(label);
    }
    text += " <==";
    return text;
  }

  PrintOptions options_;
  bool anyPut_ = false;
  std::string lastHeading_;  // of the table last begun
};

class TextReportPrinter final : public TextPrinter {
 public:
  using TextPrinter::TextPrinter;

 private:
  void Write(const ResultSource& result, LineList& lines) const override {
    ShownReport shown;
    WriteReport(ShownReportOf(result, Options().Top, shown), lines);
  }
};

// The handles or the topics of each result (--table).
class PeopleTablePrinter final : public TextPrinter {
 public:
  using TextPrinter::TextPrinter;

 private:
  void Write(const ResultSource& result, LineList& lines) const override {
    const ResultView view = ViewOf(result, ViewParts{.People = true});
    if (Options().Shown == Table::kHandles) {
      WriteHandlesTable(view, lines);
    } else {
      WriteTopicsTable(view, lines);
    }
  }
};

// Who came and went: one table per log, a row per period (or one for the
// whole span).
class ActivityPrinter final : public TextPrinter {
 public:
  using TextPrinter::TextPrinter;

 private:
  void Write(const ResultSource& result, LineList& lines) const override {
    WriteActivityRow(ViewOf(result, ViewParts{.People = true}), lines);
  }
  [[nodiscard]] bool OneTablePerLog() const noexcept override { return true; }
  void WriteHead(LineList& lines) const override { WriteActivityHead(lines); }
};

// The words, a user's own words, or the faces of each result (--table).
class WordTablePrinter final : public TextPrinter {
 public:
  using TextPrinter::TextPrinter;

 private:
  void Write(const ResultSource& result, LineList& lines) const override {
    WriteWordTable(WordTableOf(result, Options().Shown, Options().Top), Options().Shown, lines);
  }
};

class MessageListingPrinter final : public TextPrinter {
 public:
  using TextPrinter::TextPrinter;

 private:
  void Write(const ResultSource& result, LineList& lines) const override {
    WriteMessageListing(ViewOf(result, ViewParts{.Messages = true}), lines);
  }
};

}  // namespace

std::unique_ptr<Printer> MakeTextReportPrinter(const PrintOptions& options) {
  switch (options.Shown) {
    case Table::kUsers:
      break;
    case Table::kHandles:
    case Table::kTopics:
      return std::make_unique<PeopleTablePrinter>(options);
    case Table::kActivity:
      return std::make_unique<ActivityPrinter>(options);
    case Table::kWords:
    case Table::kUserWords:
    case Table::kFaces:
      return std::make_unique<WordTablePrinter>(options);
  }
  return std::make_unique<TextReportPrinter>(options);
}

std::unique_ptr<Printer> MakeMessageListingPrinter(const PrintOptions& options) {
  return std::make_unique<MessageListingPrinter>(options);
}

}  // namespace zunkaro
