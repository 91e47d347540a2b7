#include "cli/report_command.hpp"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <utility>
#include <vector>

#include "cli/ordered_jobs.hpp"
#include "cli/output_guard.hpp"
#include "cli/parse_args.hpp"
#include "cli/progress.hpp"
#include "core/analysis.hpp"
#include "core/archive.hpp"
#include "core/version.hpp"
#include "export/printer.hpp"
#include "export/result_view.hpp"
#include "history/history_tally.hpp"
#include "input/in_name_order.hpp"
#include "input/inputs.hpp"
#include "input/name_list.hpp"
#include "input/shown_name.hpp"
#include "io/byte_sink.hpp"
#include "io/file_replacement.hpp"
#include "io/file_source.hpp"
#include "io/log_error.hpp"
#include "io/output_error.hpp"

namespace zunkaro {
namespace {

constexpr std::string_view kProgram = "zunkaro-report";

// Standard output, flushed after each log so that reports show as they are
// made. Throws io::OutputError naming "standard output".
class StandardOutput final : public io::ByteSink {
 public:
  explicit StandardOutput(std::FILE* out) : out_(out) { buffer_.reserve(kFlushAt); }

  void Write(std::string_view bytes) override {
    if (buffer_.size() + bytes.size() > kFlushAt) {
      Flush();
    }
    buffer_ += bytes;
  }

  void Flush() {
    const bool written = std::fwrite(buffer_.data(), 1, buffer_.size(), out_) == buffer_.size();
    buffer_.clear();
    if (!written || std::fflush(out_) != 0) {
      throw io::OutputError(io::OutputError::Step::kWrite, "standard output", errno);
    }
  }

 private:
  static constexpr std::size_t kFlushAt = std::size_t{1} << 16;

  std::FILE* out_;
  std::string buffer_;
};

// Where the output goes: standard output, or the file of --output, which is
// made beside its target at the start and put in its place only once every
// log is done, so that a run that fails leaves the old file whole.
class Destination {
 public:
  Destination(const std::optional<std::filesystem::path>& file, std::FILE* out) : stdout_(out) {
    if (file) {
      file_.emplace(*file);
    }
  }

  [[nodiscard]] io::ByteSink& Bytes() noexcept {
    return file_ ? static_cast<io::ByteSink&>(*file_) : stdout_;
  }

  // A log is done: what it gave reaches standard output now.
  void LogDone() {
    if (!file_) stdout_.Flush();
  }

  // Every log is done. The file replaces the old one only when some log gave
  // output; otherwise the old file stays as it was.
  void Finish(bool anyOutput) {
    if (file_ && anyOutput) {
      file_->Commit();
    } else if (!file_) {
      stdout_.Flush();
    }
  }

 private:
  StandardOutput stdout_;
  std::optional<io::FileReplacement> file_;
};

// A report that goes nowhere: the printers write it from the result.
class NoLines final : public LineList {
 public:
  void Add(std::string_view /*line*/) override {}
};

// One log's part of a run, made on any thread and put out on the calling
// one, in the order of the logs: its results as printed, its errors and its
// status.
struct LogOutcome {
  std::string Err;
  int Status = kExitReport;
  std::vector<Printed> Results;         // a log's results, printed
  std::optional<HistoryTally> Tally;    // --merge: the log's tally
  std::string Log;                      // --merge: the log's name, for --verbose
};

[[nodiscard]] std::string ErrorLine(std::string_view text) {
  std::string line(kProgram);
  line += ": ";
  line += text;
  line += '\n';
  return line;
}

[[nodiscard]] unsigned ThreadsFor(const Options& options) noexcept {
  if (options.Jobs != 0) {
    return options.Jobs;
  }
  const unsigned processors = std::thread::hardware_concurrency();
  return processors == 0 ? 1 : processors;
}

// A name as a terminal shows it: standard input as it is, any other with
// what is not printable escaped.
[[nodiscard]] std::string Shown(const std::string& name) {
  return name == kStandardInputName ? name : ShownName(name);
}

// Line numbers as a list: "3, 17, 40".
[[nodiscard]] std::string Numbers(const std::vector<std::int64_t>& lines) {
  std::string text;
  for (const std::int64_t line : lines) {
    text += (text.empty() ? "" : ", ") + std::to_string(line);
  }
  return text;
}

// What was found in one log, on standard error: with --verbose all of it,
// otherwise one warning when lines look like headers but are none. Nothing
// here changes the report or the exit status.
// The lines are returned, for the log's errors, to be written in its turn.
[[nodiscard]] std::string Diagnose(const std::string& name, const Analysis& analysis,
                                   bool verbose) {
  const ReadingNotes& notes = analysis.Notes;
  const InputNotes& input = analysis.Input;
  std::string lines;
  const auto say = [&lines, &name](const std::string& text) {
    lines += ErrorLine(name + ": " + text);
  };
  if (!verbose) {
    if (!input.Warning.empty()) {
      say("warning: " + input.Warning);
    }
    if (notes.NearMissCount != 0) {
      say("warning: " + std::to_string(notes.NearMissCount) +
          (notes.NearMissCount == 1 ? " line looks" : " lines look") +
          " like a message header but is not one, so its message is left out; "
          "--verbose lists them");
    }
    return lines;
  }
  std::string encoding = "encoding: " + std::string(EncodingName(input.Found));
  if (input.Forced) {
    encoding += " (as --encoding asks)";
  } else if (input.CloseCall) {
    encoding += ", a close call: " + input.Why + " (--encoding forces one)";
  } else {
    encoding += " (" + input.Why + ")";
  }
  say(encoding);
  if (input.JudgedOn != 0) {
    say("the encoding and the line ends were judged on the first " +
        std::to_string(input.JudgedOn) + " bytes, which a pipe cannot give twice");
  }
  if (input.CarriageReturnLineEnds) {
    say("line ends: carriage returns (the log holds no line feed)");
  }
  say("lines read: " + std::to_string(notes.LinesRead));
  std::int64_t posterDeleted = 0;
  std::int64_t sysopDeleted = 0;
  for (std::int32_t i = 0; i < analysis.MessageCount; ++i) {
    const MessageRecord& record = *analysis.Messages[static_cast<std::size_t>(i)];
    posterDeleted += (record.Flags & mfPosterDeleted) != 0 ? 1 : 0;
    sysopDeleted += (record.Flags & mfSysopDeleted) != 0 ? 1 : 0;
  }
  say("messages found: " + std::to_string(analysis.MessageCount) + " (" +
      std::to_string(analysis.MessageCount - posterDeleted - sysopDeleted) + " ordinary, " +
      std::to_string(posterDeleted) + " deleted by their posters, " +
      std::to_string(sysopDeleted) + " deleted by the SYSOP)");
  say("lines outside any message: " + std::to_string(notes.LinesOutside));
  for (const std::int64_t line : notes.NearMissLines) {
    say("line " + std::to_string(line) +
        ": looks like a message header but is not one; its message is left out");
  }
  const auto unlisted = notes.NearMissCount - static_cast<std::int64_t>(notes.NearMissLines.size());
  if (unlisted > 0) {
    say("and " + std::to_string(unlisted) + " more such lines");
  }
  const Substitutions& geta = input.Substituted;
  if (geta.Count != 0) {
    say(std::to_string(geta.Count) + " character" + (geta.Count == 1 ? "" : "s") +
        " with no Shift-JIS form written as \xe3\x80\x93 (geta), at line" +
        (geta.Lines.size() == 1 ? " " : "s ") +
        Numbers(geta.Lines) +
        (geta.Lines.size() == Substitutions::kMostLines ? " and further" : ""));
  }
  return lines;
}

// What the tallies count for `options`. The page shows the rankings of
// each year and month of a whole result, and when the posts were made.
[[nodiscard]] HistoryPlan PlanFor(const Options& options) noexcept {
  const bool page = options.Format == OutputFormat::kHtml;
  return HistoryPlan{.Split = options.Split,
                     .Range = options.Range,
                     .YearsAndMonths = page && options.Split == By::kNone,
                     .Times = page ? PostTimes::kCounted : PostTimes::kLeftOut};
}

[[nodiscard]] PrintOptions PrintOptionsFor(const Options& options) noexcept {
  return PrintOptions{.Format = options.Format,
                      .Messages = options.Messages,
                      .ShiftJis = options.ShiftJis,
                      .HeadLogs = false,
                      .Periods = options.Split != By::kNone,
                      .Top = options.Top};
}

// With --verbose, what a date range left out.
void DiagnoseRange(const HistoryTally& history, const std::function<void(const std::string&)>& say) {
  if (history.Plan().Range.IsOpen()) {
    return;
  }
  say("messages outside --since/--until: " + std::to_string(history.OutsideRange()) + " (" +
      std::to_string(history.OutsideWithoutDate()) + " of them without a real date)");
}

// Hands each result of a history to `print`: the whole, or each period,
// named `log` (and `logs` for a merged archive). For a log's history, `log`
// is the source of the log's analysis, whose messages the results list.
void EachResult(const HistoryTally& history, std::string_view name, std::span<const std::string> logs,
                const ResultSource* log, const std::function<void(const ResultSource&)>& print) {
  const HistoryPlan& plan = history.Plan();
  const auto result = [&](const ArchiveTally& tally, std::optional<Period> period) {
    ResultSource source = SourceOf(tally);
    if (log != nullptr) {
      source.LogEncoding = log->LogEncoding;
      source.Messages = log->Messages;
      source.HeaderLines = log->HeaderLines;
    }
    source.Log = name;
    source.Logs = logs;
    source.Of = period;
    source.Only = MessageFilter{plan.Range, plan.Split, period.value_or(Period())};
    if (plan.YearsAndMonths) {
      source.History = &history;
    }
    print(source);
  };
  if (plan.Split == By::kNone) {
    result(history.Whole(), std::nullopt);
    return;
  }
  for (const PeriodTallies::Entry& period : history.Periods().Periods()) {
    result(period.Tally, period.Of);
  }
}

// A log that cannot be read, in its turn.
void Fail(const LogError& error, LogOutcome& outcome) {
  outcome.Err += ErrorLine(Shown(error.path().string()) + ": " + error.reason());
  outcome.Status = kExitFailure;
}

// Analyses one log and prints its results. With `several` logs, the one
// message of the analysis names its log.
void AnalyseLog(InputItem& item, const Options& options, bool several, const Printer& printer,
                Analysis& analysis, LogOutcome& outcome) {
  NoLines none;
  const std::string shown = Shown(item.Name);
  // The text shows the name on a terminal; the other forms escape it their
  // own way.
  const std::string log = options.Format == OutputFormat::kText ? shown : item.Name;
  Outcome analysed{};
  try {
    analysed = analysis.Analyse(item.TakeInput(options.InputEncoding), none);
  } catch (const LogError& error) {
    Fail(error, outcome);
    return;
  }
  outcome.Err = Diagnose(shown, analysis, options.Verbose);
  const auto noMessages = [&] {
    outcome.Err += several ? ErrorLine(shown + ": " + std::string(kNoMessagesText))
                           : std::string(kNoMessagesText) + "\n";
    outcome.Status = kExitNoMessages;
  };
  if (analysed == Outcome::kNoMessages) {
    noMessages();
    return;
  }
  const ResultSource whole = SourceOf(analysis, log);
  const auto print = [&printer, &outcome](const ResultSource& result) {
    printer.Print(result, outcome.Results.emplace_back());
  };
  const HistoryPlan plan = PlanFor(options);
  if (plan.IsPlain()) {
    print(whole);
    return;
  }
  const HistoryTally history = TallyHistory(analysis, plan);
  if (options.Verbose) {
    DiagnoseRange(history, [&](const std::string& text) { outcome.Err += ErrorLine(shown + ": " + text); });
  }
  if (history.MessageCount() == 0) {
    noMessages();
    return;
  }
  // A whole log in a range is the tally of the range; a whole log is its own.
  const bool ownTally = plan.Split == By::kNone && plan.Range.IsOpen();
  if (ownTally) {
    ResultSource source = whole;
    source.History = &history;
    print(source);
    return;
  }
  EachResult(history, log, {}, &whole, print);
}

// The tally of one log of a merged run; one that cannot be read is left out.
// A close call of its encoding is said as for a log of its own.
void TallyLog(InputItem& item, const Options& options, LogOutcome& outcome) {
  try {
    const std::string shown = Shown(item.Name);
    InputNotes found;
    outcome.Tally.emplace(TallyArchiveLog(item.TakeInput(options.InputEncoding), PlanFor(options), found));
    if (!found.Warning.empty()) {
      outcome.Err += ErrorLine(shown + ": warning: " + found.Warning);
    }
  } catch (const LogError& error) {
    Fail(error, outcome);
  }
}

// How much of an archive's member is read ahead into memory, so that the
// next members can be read while it is analysed on another thread; a longer
// member is analysed as it streams. Per member waiting, so memory stays
// bounded by the threads, not by the archive.
constexpr std::size_t kReadAhead = std::size_t{4} << 20;

// The logs of the run, taken from the inputs a few at a time: as many as the
// threads can work on while the rest wait.
[[nodiscard]] std::vector<InputItem> NextBatch(InputStream& inputs, std::size_t most, bool& more) {
  std::vector<InputItem> batch;
  while (batch.size() < most) {
    std::optional<InputItem> item = inputs.Next();
    if (!item) {
      more = false;
      break;
    }
    bool alone = true;
    try {
      alone = item->Detach(kReadAhead);
    } catch (const LogError& error) {
      InputItem failed;
      failed.What = InputItem::Kind::kError;
      failed.Name = error.path().string();
      failed.Reason = error.reason();
      item = std::move(failed);
    }
    batch.push_back(std::move(*item));
    if (!alone) {
      // A long member streams from the archive: it is read before the next.
      break;
    }
  }
  return batch;
}

// Every name the run reads: those of the command line, then those of the
// lists. Prints why and returns none when a list cannot be read.
[[nodiscard]] std::optional<std::vector<std::string>> AllNames(const Options& options,
                                                               std::FILE* err);

void PrintError(std::FILE* err, std::string_view text) {
  std::fprintf(err, "%.*s: %.*s\n", static_cast<int>(kProgram.size()), kProgram.data(),
               static_cast<int>(text.size()), text.data());
}

[[nodiscard]] int RefuseUsage(std::FILE* err, std::string_view text) {
  PrintError(err, text);
  std::fprintf(err, "Try '%.*s --help' for more information.\n",
               static_cast<int>(kProgram.size()), kProgram.data());
  return kExitFailure;
}

// Writes a text of our own, such as the help, to standard output.
[[nodiscard]] int Answer(std::FILE* out, std::FILE* err, std::string_view text) {
  if (std::fwrite(text.data(), 1, text.size(), out) != text.size() || std::fflush(out) != 0) {
    PrintError(err, std::string("standard output: ") + std::strerror(errno));
    return kExitFailure;
  }
  return kExitReport;
}

}  // namespace

int RunReportCommand(std::span<const char* const> args, std::FILE* out, std::FILE* err) {
  const ParsedArgs parsed = ParseArgs(args);
  if (std::holds_alternative<ShowHelp>(parsed)) {
    return Answer(out, err, HelpText());
  }
  if (std::holds_alternative<ShowVersion>(parsed)) {
    return Answer(out, err, std::string(kProgram) + " (Zunkaro) " + std::string(kVersionAscii) + "\n");
  }
  if (const auto* error = std::get_if<UsageError>(&parsed)) {
    return RefuseUsage(err, error->Message);
  }
  return RunReport(std::get<Options>(parsed), out, err);
}

namespace {

std::optional<std::vector<std::string>> AllNames(const Options& options, std::FILE* err) {
  std::vector<std::string> names = options.Logs;
  for (const std::string& list : options.FilesFrom) {
    try {
      std::unique_ptr<FileSource> source = list == kStandardInputWord
                                               ? FileSource::StandardInput()
                                               : std::make_unique<FileSource>(list);
      for (std::string& name : ReadNameList(*source, options.NullNames ? NameEnd::kNul
                                                                       : NameEnd::kLine)) {
        // In a list, "-" is a file of that name.
        names.push_back(name == kStandardInputWord ? "./-" : std::move(name));
      }
    } catch (const LogError& error) {
      PrintError(err, Shown(error.path().string()) + ": " + error.reason());
      return std::nullopt;
    }
  }
  return names;
}

}  // namespace

int RunReport(const Options& options, std::FILE* out, std::FILE* err) {
  if (std::ranges::count(options.Logs, kStandardInputWord) > 1) {
    return RefuseUsage(err, "standard input ('-') can be read only once");
  }
  if (options.Merge && options.Messages) {
    return RefuseUsage(err, "--messages lists each log's messages; it does not go with --merge");
  }
  std::vector<std::string> inputs = options.Logs;
  inputs.insert(inputs.end(), options.FilesFrom.begin(), options.FilesFrom.end());
  if (options.Output) {
    // Before anything is read: the output must not replace an input.
    if (const std::optional<std::string> why = OutputIsAnInput(*options.Output, inputs)) {
      return RefuseUsage(err, *why);
    }
  }
  const std::optional<std::vector<std::string>> names = AllNames(options, err);
  if (!names) {
    return kExitFailure;
  }
  if (options.Output && !options.FilesFrom.empty()) {
    if (const std::optional<std::string> why = OutputIsAnInput(*options.Output, *names)) {
      return RefuseUsage(err, *why);
    }
  }
  const unsigned threads = ThreadsFor(options);
  Progress progress(err, Progress::IsTerminal(err), names->size());
  int status = kExitReport;
  try {
    Destination destination(options.Output, out);
    InputStream stream(*names, InputRules{options.Include});
    bool more = true;
    const std::size_t batchSize = std::size_t{4} * threads;
    std::vector<InputItem> batch = NextBatch(stream, batchSize, more);
    // The logs, errors and passed-over files the inputs gave so far.
    const auto given = [](const std::vector<InputItem>& items) {
      return static_cast<std::size_t>(std::ranges::count_if(items, [](const InputItem& item) {
        return item.What != InputItem::Kind::kArchiveEnd;
      }));
    };
    std::size_t found = given(batch);
    progress.SetTotal(found, !more);
    // Each log is headed by its name when there are several, or when it is
    // an archive's member or a folder's file.
    const auto logs = std::ranges::count_if(
        batch, [](const InputItem& item) { return item.What == InputItem::Kind::kLog; });
    const bool several = !options.Merge && (names->size() > 1 || logs > 1 || more ||
                                            (logs == 1 && batch.front().Name != names->front() &&
                                             !batch.front().StandardInput));
    PrintOptions printOptions = PrintOptionsFor(options);
    printOptions.HeadLogs = several;
    const std::unique_ptr<Printer> printer = MakePrinter(printOptions);
    bool anyOutput = false;  // some result was put out
    HistoryTally merged(PlanFor(options));
    bool anyRead = false;
    std::vector<std::string> mergedLogs;  // the logs of a merge, as read

    // One analysis per worker, made at its first log and kept from one log
    // to the next, with its records and working memory.
    std::vector<std::unique_ptr<Analysis>> analyses(threads);
    // Each log is a job: read, analysed and printed (or tallied) on any
    // thread; its bytes are put out on this one, in the order of the logs.
    const std::function<LogOutcome(std::size_t, unsigned)> work = [&](std::size_t i,
                                                                     unsigned worker) {
      LogOutcome outcome;
      InputItem& item = batch[i];
      switch (item.What) {
        case InputItem::Kind::kError:
          outcome.Err = ErrorLine(Shown(item.Name) + ": " + item.Reason);
          outcome.Status = kExitFailure;
          return outcome;
        case InputItem::Kind::kSkipped:
          if (options.Verbose) {
            outcome.Err = ErrorLine(Shown(item.Name) + ": passed over: " + item.Reason);
          }
          return outcome;
        case InputItem::Kind::kArchiveEnd:
          return outcome;
        case InputItem::Kind::kLog:
          break;
      }
      if (options.Merge) {
        TallyLog(item, options, outcome);
      } else {
        std::unique_ptr<Analysis>& analysis = analyses[worker];
        if (!analysis) {
          analysis = std::make_unique<Analysis>();
        }
        AnalyseLog(item, options, several, *printer, *analysis, outcome);
      }
      progress.LogDone(item.Size);
      return outcome;
    };
    // An archive is read in the order it is stored: what its members gave
    // waits here for the archive's end, and goes out in the order of their
    // names.
    InNameOrder<LogOutcome> inOrder;
    const auto put = [&](LogOutcome& outcome) {
      status = std::max(status, outcome.Status);
      if (!outcome.Err.empty()) {
        progress.Clear();
        std::fputs(outcome.Err.c_str(), err);
      }
      if (outcome.Tally) {
        anyRead = true;
        merged.Append(std::move(*outcome.Tally));
        mergedLogs.push_back(std::move(outcome.Log));
      }
      if (outcome.Results.empty()) {
        return;
      }
      progress.Clear();
      for (Printed& result : outcome.Results) {
        printer->Put(std::move(result), destination.Bytes());
      }
      anyOutput = true;
      destination.LogDone();
    };
    const auto putReady = [&] {
      while (std::optional<LogOutcome> ready = inOrder.Take()) {
        put(*ready);
      }
    };
    const std::function<bool(std::size_t, LogOutcome&)> take = [&](std::size_t i,
                                                                   LogOutcome& outcome) {
      if (outcome.Tally) {
        outcome.Log = batch[i].Name;
      }
      inOrder.Add(batch[i].Order, std::move(outcome),
                  batch[i].What == InputItem::Kind::kArchiveEnd);
      putReady();
      return true;
    };
    const std::function<void()> idle = [&progress] { progress.Draw(); };
    for (;;) {
      RunInOrder<LogOutcome>(batch.size(), threads, work, take, idle);
      if (!more) {
        break;
      }
      batch = NextBatch(stream, batchSize, more);
      found += given(batch);
      progress.SetTotal(found, !more);
    }
    inOrder.Flush();
    putReady();
    progress.Clear();

    if (options.Merge && anyRead) {
      merged.Rank();
      // The archive is named by what the user named.
      std::vector<std::string> named;
      for (const std::string& name : *names) {
        named.push_back(name == kStandardInputWord ? std::string(kStandardInputName) : name);
      }
      if (options.Verbose) {
        std::string text;
        for (const std::string& log : mergedLogs) {
          text += ErrorLine("merged: " + Shown(log));
        }
        DiagnoseRange(merged, [&text](const std::string& line) { text += ErrorLine(line); });
        std::fputs(text.c_str(), err);
      }
      if (merged.MessageCount() == 0) {
        std::fprintf(err, "%.*s\n", static_cast<int>(kNoMessagesText.size()),
                     kNoMessagesText.data());
        status = std::max(status, kExitNoMessages);
      } else {
        const std::string name = ArchiveName(named);
        EachResult(merged, name, named, nullptr, [&](const ResultSource& result) {
          printer->Result(result, destination.Bytes());
        });
        anyOutput = true;
      }
    }
    printer->End(destination.Bytes());
    destination.Finish(anyOutput);
  } catch (const io::OutputError& error) {
    progress.Clear();
    PrintError(err, error.what());
    return kExitFailure;
  }
  return status;
}

}  // namespace zunkaro
