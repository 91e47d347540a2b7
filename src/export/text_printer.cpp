#include "export/text_printer.hpp"

#include <string>
#include <string_view>

#include "encoding/shift_jis.hpp"
#include "export/message_listing.hpp"
#include "io/report_file.hpp"
#include "tally/write_report.hpp"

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
    if (options_.HeadLogs || result.Of) {
      printed.Heading = HeadingOf(result);
    }
    TextLines lines(printed.Bytes, options_.ShiftJis);
    Write(result, lines);
  }

  void Put(Printed&& printed, io::ByteSink& out) final {
    PutHeading(printed.Heading, out);
    out.Write(printed.Bytes);
    anyPut_ = true;
  }

  // Streamed: no copy of a long report is kept.
  void Result(const ResultSource& result, io::ByteSink& out) final {
    if (options_.HeadLogs || result.Of) {
      PutHeading(HeadingOf(result), out);
    }
    std::string piece;
    TextLines lines(piece, options_.ShiftJis, &out);
    Write(result, lines);
    lines.Flush();
    anyPut_ = true;
  }

  void End(io::ByteSink& /*out*/) final {}

 protected:
  [[nodiscard]] const PrintOptions& Options() const noexcept { return options_; }

 private:
  // The result's own lines, in Shift-JIS.
  virtual void Write(const ResultSource& result, LineList& lines) const = 0;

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
  [[nodiscard]] std::string HeadingOf(const ResultSource& result) const {
    std::string text = "==> ";
    if (options_.HeadLogs) {
      text += result.Log;
      if (result.Of) text += ": ";
    }
    if (result.Of) {
      const std::string label = result.Of->Label();
      text += options_.ShiftJis ? label : ShiftJisDecoder().ToUtf8(label);
    }
    text += " <==";
    return text;
  }

  PrintOptions options_;
  bool anyPut_ = false;
};

class TextReportPrinter final : public TextPrinter {
 public:
  using TextPrinter::TextPrinter;

 private:
  void Write(const ResultSource& result, LineList& lines) const override {
    ReportSource report = result.Report;
    report.Top = Options().Top;
    ShownReport shown;
    if (Options().Pseudonymize) {
      report = ShowPseudonyms(report, *Options().Pseudonymize, shown);
    }
    WriteReport(report, lines);
  }
};

class MessageListingPrinter final : public TextPrinter {
 public:
  using TextPrinter::TextPrinter;

 private:
  void Write(const ResultSource& result, LineList& lines) const override {
    WriteMessageListing(ViewOf(result, ViewParts{.Messages = true, .Pseudonymize = Options().Pseudonymize.get()}),
                        lines);
  }
};

}  // namespace

std::unique_ptr<Printer> MakeTextReportPrinter(const PrintOptions& options) {
  return std::make_unique<TextReportPrinter>(options);
}

std::unique_ptr<Printer> MakeMessageListingPrinter(const PrintOptions& options) {
  return std::make_unique<MessageListingPrinter>(options);
}

}  // namespace zunkaro
