#include "cli/report_command.hpp"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <utility>
#include <vector>

#include "cli/output_guard.hpp"
#include "cli/parse_args.hpp"
#include "cli/error_output.hpp"
#include "cli/progress.hpp"
#include "cli/pseudonym_key.hpp"
#include "cli/search_command.hpp"
#include "cli/sqlite_command.hpp"
#include "core/log_tally.hpp"
#include "core/version.hpp"
#include "export/formats.hpp"
#include "export/printer.hpp"
#include "export/result_view.hpp"
#include "history/history_tally.hpp"
#include "input/inputs.hpp"
#include "input/name_list.hpp"
#include "input/shown_name.hpp"
#include "io/byte_sink.hpp"
#include "io/file_replacement.hpp"
#include "io/file_source.hpp"
#include "io/log_error.hpp"
#include "io/output_error.hpp"
#include "run/reading_summary.hpp"
#include "run/run.hpp"
#include "run/run_results.hpp"
#include "words/mecab_words.hpp"
#include "words/word_text.hpp"

namespace zunkaro {
namespace {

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
[[nodiscard]] std::string Diagnose(const std::string& name, const LogTally& log, bool verbose) {
  const ReadingNotes& notes = log.Reading;
  const InputNotes& input = log.Input;
  std::string lines;
  const auto say = [&lines, &name](const std::string& text) {
    lines += ErrorLine(name + ": " + text);
  };
  if (!verbose) {
    if (!input.Warning.empty()) {
      say("warning: " + input.Warning);
    }
    if (notes.NearMissCount != 0) {
      say("warning: " + NearMissWarning(notes.NearMissCount));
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
  const MessageCounts& found = log.Counts;
  say("messages found: " + std::to_string(found.All) + " (" + std::to_string(found.Counted()) +
      " ordinary, " + std::to_string(found.PosterDeleted) + " deleted by their posters, " +
      std::to_string(found.SysopDeleted) + " deleted by the SYSOP)");
  say("message numbers skipped: " + std::to_string(log.SkippedNumbers));
  say("lines outside any message: " + std::to_string(notes.LinesOutside));
  for (const std::string& line : NearMissLines(notes)) {
    say(line);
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

// How `options` print, the pseudonyms made from `key` when it is not empty.
[[nodiscard]] PrintOptions PrintOptionsFor(const Options& options, const std::string& key = {}) {
  return PrintOptions{.Format = options.Format,
                      .Messages = options.Messages,
                      .ShiftJis = options.ShiftJis,
                      .HeadLogs = false,
                      .Periods = options.Split != By::kNone,
                      .Top = options.Top,
                      .Shown = options.Shown,
                      .Pseudonymize = key.empty() ? nullptr : std::make_shared<const Pseudonyms>(key),
                      .Title = options.Title};
}

// What the tables of words count, when one is shown: the scopes of the
// results (the whole, or each period of --by) and how words are told. A
// whole page shows the words of each year and of its top ten.
[[nodiscard]] std::optional<words::WordPlan> WordPlanFor(const Options& options) {
  if (options.Messages) return std::nullopt;
  if (options.Format == OutputFormat::kHtml && options.Split == By::kNone) {
    return words::WordPlan{.Split = options.Words, .Whole = true, .Years = true, .Months = false};
  }
  if (!IsWordTable(options.Shown)) return std::nullopt;
  return words::WordPlan{.Split = options.Words,
                         .Whole = options.Split == By::kNone,
                         .Years = options.Split == By::kYear,
                         .Months = options.Split == By::kMonth};
}

// With --verbose, what a date range left out.
void DiagnoseRange(const HistoryTally& history, const std::function<void(const std::string&)>& say) {
  if (history.Plan().Range.IsOpen()) {
    return;
  }
  say("messages outside --since/--until: " + std::to_string(history.OutsideRange()) + " (" +
      std::to_string(history.OutsideWithoutDate()) + " of them without a real date)");
}

// What the command makes of a log on an analysing thread, ahead of its
// turn: what it says of it on standard error, and its results printed for
// the output (none for the one log not named, streamed out in its turn).
class PrintedLog final : public LogRendering {
 public:
  // The rendering of `log`, made the first time it is asked for.
  [[nodiscard]] static PrintedLog& Of(LogResult& log) {
    if (!log.Rendering) {
      log.Rendering = std::make_unique<PrintedLog>();
    }
    return static_cast<PrintedLog&>(*log.Rendering);
  }
  // Keeps `said` for the log's turn, if anything is said.
  static void Say(LogResult& log, std::string said) {
    if (!said.empty()) {
      Of(log).Said = std::move(said);
    }
  }

  // A result to print into, after those before it.
  [[nodiscard]] Printed& Next() { return first_ ? rest_.emplace_back() : first_.emplace(); }
  // Each result printed, in order, handed over.
  template <typename Put>
  void PutEach(const Put& put) {
    if (first_) {
      put(std::move(*first_));
    }
    for (Printed& result : rest_) {
      put(std::move(result));
    }
  }

  std::string Said;

 private:
  // A log has one result, or one per period with --by: the first is kept
  // here, so that a log's rendering is a single allocation.
  std::optional<Printed> first_;
  std::vector<Printed> rest_;
};

// The run's events as the command shows them: each log's results on the
// output, its errors and warnings on standard error, in the order of the
// logs, and the status.
class CommandEvents final : public InputEvents {
 public:
  // `printer` prints a result of a log that is not named, `headed` one that
  // is; both put them through `printer`.
  CommandEvents(const Options& options, Printer& printer, const Printer& headed,
                Destination& destination, zunkaro::Progress& progress, std::FILE* err)
      : InputEvents(options.Verbose, progress, err),
        options_(options),
        printer_(printer),
        headed_(headed),
        destination_(destination) {}

  void Render(LogResult& log) const override {
    const std::string shown = Shown(log.Name);
    if (options_.Merge) {
      // Of a merged log, only what its bytes were is said, and with
      // --verbose the numbers it skipped.
      std::string said;
      if (!log.Tally.Input.Warning.empty()) {
        said = ErrorLine(shown + ": warning: " + log.Tally.Input.Warning);
      }
      if (options_.Verbose && log.Tally.Counts.All != 0) {
        said += ErrorLine(shown + ": message numbers skipped: " + std::to_string(log.Tally.SkippedNumbers));
      }
      PrintedLog::Say(log, std::move(said));
      return;
    }
    const std::string name = NameOf(log);
    std::string said = Diagnose(shown, log.Tally, options_.Verbose);
    const HistoryTally& history = log.Tally.History;
    if (options_.Verbose && log.Tally.Counts.All != 0) {
      DiagnoseRange(history, [&](const std::string& text) { said += ErrorLine(shown + ": " + text); });
    }
    PrintedLog::Say(log, std::move(said));
    if (log.Tally.Counts.All == 0 || history.MessageCount() == 0) {
      return;
    }
    if (!log.Named) {
      // The one log: streamed out in its turn, with no copy kept.
      return;
    }
    EachResult(history, NamesOf(name, log.Tally), [&](const ResultSource& result) {
      headed_.Print(result, PrintedLog::Of(log).Next());
    });
  }

  void LogDone(LogResult& log) override {
    auto* const printed = static_cast<PrintedLog*>(log.Rendering.get());
    if (printed != nullptr) {
      Say(printed->Said);
    }
    if (options_.Verbose && log.Repeats != 0) {
      Say(ErrorLine(Shown(log.Name) + ": " + std::to_string(log.Repeats) + " message" +
                    (log.Repeats == 1 ? " repeats an earlier one" : "s repeat earlier ones") +
                    (options_.Unique ? ", counted once" : "")));
    }
    if (options_.Unique && log.Repeats != 0 && log.Tally.Counts.All == 0) {
      // Every message of it was counted where it first appeared: nothing
      // to tell, and nothing missing.
      return;
    }
    if (options_.Merge) {
      // An input without a message is named, as it is when read alone,
      // and the others are merged.
      if (log.Tally.Counts.All == 0) {
        NoMessages(log);
      }
      return;
    }
    if (log.Tally.Counts.All == 0 || log.Tally.History.MessageCount() == 0) {
      NoMessages(log);
      return;
    }
    ClearProgress();
    if (!log.Named) {
      // The one log, as named: its results go straight to the output.
      const std::string name = NameOf(log);
      EachResult(log.Tally.History, NamesOf(name, log.Tally), [&](const ResultSource& result) {
        printer_.Result(result, destination_.Bytes());
      });
    }
    if (printed != nullptr) {
      printed->PutEach([this](Printed&& result) { printer_.Put(std::move(result), destination_.Bytes()); });
    }
    anyOutput_ = true;
    destination_.LogDone();
  }

  void LogFailed(const InputNote& failure) override {
    InputEvents::LogFailed(failure);
    status_ = std::max(status_, kExitFailure);
  }

  // The log's name in its results. The text shows it as a terminal does,
  // in its own encoding; the other forms escape it their own way.
  [[nodiscard]] std::string NameOf(const LogResult& log) const {
    return !TraitsOf(options_.Format).NamesAsShown ? log.Name
           : options_.ShiftJis                   ? Shown(log.Name, NameForm::kCodePage932)
                                                 : Shown(log.Name);
  }

  [[nodiscard]] int Status() const noexcept { return status_; }
  [[nodiscard]] bool AnyOutput() const noexcept { return anyOutput_; }
  void Raise(int status) noexcept { status_ = std::max(status_, status); }
  void Put() noexcept { anyOutput_ = true; }

 private:
  // "Cannot find messages.", named when the logs are, as in a merge.
  void NoMessages(const LogResult& log) {
    Say(log.Named || options_.Merge ? ErrorLine(Shown(log.Name) + ": " + std::string(kNoMessagesText))
                                    : std::string(kNoMessagesText) + "\n");
    Raise(kExitNoMessages);
  }

  const Options& options_;
  Printer& printer_;
  const Printer& headed_;
  Destination& destination_;
  int status_ = kExitReport;
  bool anyOutput_ = false;
};

// Said once at the end of a run whose logs hold a message more than once:
// how many repeat an earlier one, and in how many logs.
[[nodiscard]] std::string RepeatsLine(const RunOutcome& outcome, bool unique) {
  const std::int64_t messages = outcome.RepeatedMessages;
  const std::size_t logs = outcome.LogsWithRepeats;
  return ErrorLine(std::to_string(messages) + (messages == 1 ? " message in " : " messages in ") +
                   std::to_string(logs) + (logs == 1 ? " log " : " logs ") +
                   (messages == 1 ? "repeats an earlier one" : "repeat earlier ones") +
                   (unique ? "; each is counted once" : "; --unique counts each once"));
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
  if (const std::optional<std::string> why = RefuseNames(options.Logs)) {
    return RefuseUsage(err, *why);
  }
  if (options.Merge && options.Messages) {
    return RefuseUsage(err, "--messages lists each log's messages; it does not go with --merge");
  }
  const std::variant<PseudonymKey, UsageError> found =
      FindPseudonymKey(options, std::getenv(kPseudonymKeyVariable));
  if (const auto* error = std::get_if<UsageError>(&found)) {
    return RefuseUsage(err, error->Message);
  }
  const PseudonymKey& key = std::get<PseudonymKey>(found);
  std::vector<std::string> inputs = options.Logs;
  inputs.insert(inputs.end(), options.FilesFrom.begin(), options.FilesFrom.end());
  if (options.PseudonymKeyFile) {
    inputs.push_back(*options.PseudonymKeyFile);  // a key lost would lose the pseudonyms
  }
  if (options.Output) {
    // Before anything is read: the output must not replace an input.
    if (const std::optional<std::string> why = OutputIsAnInput(*options.Output, inputs)) {
      return RefuseUsage(err, *why);
    }
  }
  std::optional<std::vector<std::string>> names = AllNames(options, err);
  if (!names) {
    return kExitFailure;
  }
  if (options.Output && !options.FilesFrom.empty()) {
    if (const std::optional<std::string> why = OutputIsAnInput(*options.Output, *names)) {
      return RefuseUsage(err, *why);
    }
  }
  // The archive is named by what the user named (MergedName).
  std::vector<std::string> named;
  for (const std::string& name : *names) {
    named.push_back(name == kStandardInputWord ? std::string(kStandardInputName) : name);
  }
  const RunPlan plan{.Names = std::move(*names),
                     .Rules = InputRules{options.Include},
                     .Forced = options.InputEncoding,
                     .History = PrintPlan(PrintOptionsFor(options), options.Split, options.Range),
                     .Merge = options.Merge,
                     .Messages = options.Messages ? KeepMessages::kYes : KeepMessages::kNo,
                     .Threads = ThreadsFor(options),
                     .Unique = options.Unique,
                     .Words = WordPlanFor(options)};
  if (plan.Words && plan.Words->Split == words::WordSplit::kMecab) {
    // MeCab and its dictionary, loaded once here so that a missing one is
    // said before anything is read.
    try {
      const words::MessageReader reader(words::WordSplit::kMecab);
    } catch (const words::MecabError& error) {
      PrintError(err, error.what());
      return kExitFailure;
    }
  }
  if (key.FromEnvironment) {
    // Said once, so that a key set long ago never pseudonymizes unseen.
    PrintError(err, std::string("pseudonyms on, with the key of ") + kPseudonymKeyVariable);
  }
  if (options.Search || options.MessageTable) {
    return RunSearch(options, plan.Names, key.Key, out, err);
  }
  if (options.Format == OutputFormat::kSqlite) {
    return RunDatabase(options, plan.Names, key.Key, err);
  }
  Progress progress(err, Progress::IsTerminal(err));
  try {
    Destination destination(options.Output, out);
    // Each log is headed by its name when there are several, or when it is
    // an archive's member or a folder's file: the printer is told so by
    // each result (LogResult::Named).
    PrintOptions printOptions = PrintOptionsFor(options, key.Key);
    const std::unique_ptr<Printer> printer = MakePrinter(printOptions);
    printOptions.HeadLogs = true;
    const std::unique_ptr<Printer> headed = MakePrinter(printOptions);
    CommandEvents events(options, *printer, *headed, destination, progress, err);
    RunOutcome outcome = Run(plan, events);
    progress.Clear();

    if (outcome.Merged) {
      HistoryTally& merged = *outcome.Merged;
      if (options.Verbose) {
        std::string text;
        for (const std::string& log : outcome.MergedLogs) {
          text += ErrorLine("merged: " + Shown(log));
        }
        std::int64_t skipped = 0;
        for (const std::int64_t figure : outcome.MergedSkipped) skipped += figure;
        text += ErrorLine("message numbers skipped: " + std::to_string(skipped));
        DiagnoseRange(merged, [&text](const std::string& line) { text += ErrorLine(line); });
        std::fputs(text.c_str(), err);
      }
      if (outcome.LogsRead == 0) {
        // Not one log read: what went wrong is said already.
      } else if (merged.MessageCount() == 0) {
        std::fprintf(err, "%.*s\n", static_cast<int>(kNoMessagesText.size()),
                     kNoMessagesText.data());
        events.Raise(kExitNoMessages);
      } else {
        const std::string name = MergedName(named, options.Unique, TraitsOf(options.Format).NamesByFile);
        const ResultNames mergedNames{.Name = name,
                                      .Logs = outcome.MergedLogs,
                                      .Skipped = outcome.MergedSkipped,
                                      .Words = outcome.MergedWords ? &*outcome.MergedWords : nullptr};
        EachResult(merged, mergedNames,
                   [&](const ResultSource& result) { printer->Result(result, destination.Bytes()); });
        events.Put();
      }
    }
    printer->End(destination.Bytes());
    destination.Finish(events.AnyOutput());
    if (outcome.RepeatedMessages != 0) {
      std::fputs(RepeatsLine(outcome, options.Unique).c_str(), err);
    }
    return events.Status();
  } catch (const io::OutputError& error) {
    progress.Clear();
    PrintError(err, error.what());
    return kExitFailure;
  }
}

}  // namespace zunkaro
