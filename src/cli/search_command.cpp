/*
 * Searches the logs for the messages a query matches, or with no --search lists every message, and
 * prints them log by log. RunSearch parses the query and builds a run plan that merges the tallies
 * and keeps message text. It hands SearchEvents to Run: Render, on an analysing thread, finds and
 * prints a log's matches into a FoundInLog, and LogDone writes them to SearchOutput in the log's
 * turn. The exit status tells failure, matches found, or none.
 */
#include "cli/search_command.hpp"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <memory>
#include <optional>
#include <string_view>
#include <thread>
#include <variant>

#include "cli/error_output.hpp"
#include "cli/progress.hpp"
#include "cli/report_command.hpp"
#include "export/formats.hpp"
#include "export/search_printer.hpp"
#include "input/shown_name.hpp"
#include "io/file_replacement.hpp"
#include "io/file_source.hpp"
#include "io/output_error.hpp"
#include "run/run.hpp"

namespace zunkaro {
namespace {

// Standard output, or the file of --output put in place at the end.
class SearchOutput final : public io::ByteSink {
 public:
  // With --output the bytes go to the file replacement and reach the target only through Commit in
  // Finish; otherwise they go straight to `out`, unbuffered here.
  SearchOutput(const std::optional<std::filesystem::path>& file, std::FILE* out) : out_(out) {
    if (file) file_.emplace(*file);
  }
  void Write(std::string_view bytes) override {
    if (file_) {
      file_->Write(bytes);
    } else if (std::fwrite(bytes.data(), 1, bytes.size(), out_) != bytes.size()) {
      throw io::OutputError(io::OutputError::Step::kWrite, "standard output", errno);
    }
  }
  // Touches only standard output; a file's bytes wait for Commit.
  void Flush() {
    if (!file_ && std::fflush(out_) != 0) {
      throw io::OutputError(io::OutputError::Step::kWrite, "standard output", errno);
    }
  }
  void Finish() {
    if (file_) file_->Commit();
    Flush();
  }

 private:
  std::FILE* out_;
  std::optional<io::FileReplacement> file_;
};

// A log's matches, printed on its analysing thread.
class FoundInLog final : public LogRendering {
 public:
  // The log's matches already printed in the output's form; empty when none matched.
  std::string Printed;
  std::size_t Matched = 0;
  std::string Said;  // its warnings
};

// Render builds each log's FoundInLog, and LogDone later takes it out of the LogResult, adding to
// the totals that RunSearch reads once Run returns.
class SearchEvents final : public InputEvents {
 public:
  SearchEvents(const Options& options, const Query& query, SearchPrinter& printer, SearchOutput& output,
               zunkaro::Progress& progress, std::FILE* err)
      : InputEvents(options.Verbose, progress, err), options_(options), query_(query), printer_(printer), output_(output) {}

  // All printing happens here, off the ordering path, so that LogDone only has to copy bytes out.
  void Render(LogResult& log) const override {
    auto found = std::make_unique<FoundInLog>();
    const std::string shown = Shown(log.Name);
    if (!log.Tally.Input.Warning.empty()) {
      found->Said = ErrorLine(shown + ": warning: " + log.Tally.Input.Warning);
    }
    // Without a store there is nothing to search, and only the warning is kept.
    if (log.Tally.Store) {
      const std::vector<std::size_t> matched = FindMatches(*log.Tally.Store, query_);
      found->Matched = matched.size();
      if (!matched.empty()) {
        const std::string name = NameOf(log);
        printer_.Print(LogMatches{.Log = name, .Store = *log.Tally.Store, .Terms = query_, .Matched = matched},
                       found->Printed);
      }
    }
    // Set even when nothing matched, so LogDone still says the warning.
    log.Rendering = std::move(found);
  }

  void LogDone(LogResult& log) override {
    auto* const found = static_cast<FoundInLog*>(log.Rendering.get());
    // Null when Render never ran for this log.
    if (found == nullptr) return;
    Say(found->Said);
    if (found->Matched != 0) {
      // The progress line is taken away first so that matches are not written into it.
      ClearProgress();
      printer_.Put(std::move(found->Printed), output_);
      // Flushed per log, so matches show as each log is done.
      output_.Flush();
      matched_ += found->Matched;
      ++logsMatched_;
    }
    // The messages are released once the log is done, matched or not, so that kept text does not
    // last the whole run.
    log.Tally.Store.reset();
  }

  [[nodiscard]] std::size_t Matched() const noexcept { return matched_; }
  [[nodiscard]] std::size_t LogsMatched() const noexcept { return logsMatched_; }

 private:
  // The log's name as the form shows it: as a terminal does in text, as
  // its bytes in JSON and CSV.
  [[nodiscard]] std::string NameOf(const LogResult& log) const {
    return !TraitsOf(options_.Format).NamesAsShown ? log.Name
           : options_.ShiftJis                   ? Shown(log.Name, NameForm::kCodePage932)
                                                 : Shown(log.Name);
  }

  const Options& options_;
  const Query& query_;
  SearchPrinter& printer_;
  SearchOutput& output_;
  std::size_t matched_ = 0;
  std::size_t logsMatched_ = 0;
};

// Terms in colour as grep --color=auto marks them: only on a terminal that
// is not a dumb one.
[[nodiscard]] bool ColourOn(const Options& options, std::FILE* out) {
  // Never with --output or a form other than text. For example, TERM=dumb on a terminal gives no
  // colour, and so does an unset TERM.
  if (options.Output || options.Format != OutputFormat::kText) return false;
  const char* term = std::getenv("TERM");
  return isatty(fileno(out)) == 1 && term != nullptr && std::string_view(term) != "dumb";
}

}  // namespace

int RunSearch(const Options& options, std::vector<std::string> names, const std::string& key, std::FILE* out,
              std::FILE* err) {
  // --table=messages: every message, a query without terms.
  const std::variant<Query, QueryError> parsed =
      options.Search ? ParseQuery(*options.Search) : std::variant<Query, QueryError>(Query{});
  if (const auto* error = std::get_if<QueryError>(&parsed)) {
    std::fputs(ErrorLine("--search: " + error->Reason).c_str(), err);
    return kExitFailure;
  }
  const Query& query = std::get<Query>(parsed);
  // A reminder that pseudonyms do not reach free text.
  if (!key.empty()) {
    std::fputs(ErrorLine("pseudonyms are shown for User-IDs and handles; titles and message text are "
                         "not pseudonymized").c_str(), err);
  }
  // A merge changes nothing: every log's messages are listed in turn. The
  // tallies are merged all the same, so that no log is ranked for nothing.
  const RunPlan plan{.Names = std::move(names),
                     .Rules = InputRules{options.Include},
                     .Forced = options.InputEncoding,
                     .History = HistoryPlan{.Split = By::kNone, .Range = options.Range},
                     .Merge = true,
                     .Messages = KeepMessages::kNo,
                     .Text = options.Search ? KeepText::kYes : KeepText::kUnfolded,
                     .Only = options.Search ? &std::get<Query>(parsed) : nullptr,
                     .Threads = ThreadsFor(options),
                     .Unique = options.Unique};
  const SearchPrintOptions printOptions{
      .Format = options.Format,
      .ShiftJis = options.ShiftJis,
      .Context = options.SearchContext,
      .Colour = ColourOn(options, out),
      .Split = options.Split,
      .Pseudonymize = key.empty() ? nullptr : std::make_shared<const Pseudonyms>(key)};
  // The line is drawn only when standard error is a terminal.
  zunkaro::Progress progress(err, zunkaro::Progress::IsTerminal(err));
  try {
    SearchOutput output(options.Output, out);
    const std::unique_ptr<SearchPrinter> printer = MakeSearchPrinter(printOptions);
    SearchEvents events(options, query, *printer, output, progress, err);
    const RunOutcome outcome = Run(plan, events);
    progress.Clear();
    // For example, when two logs are named and both fail, nothing was read and the run failed, so
    // an --output file is not put in place. When one of the two is read, the output is finished
    // and the status is still a failure.
    if (outcome.LogsRead != 0 || !events.Failed()) {
      output.Finish();
    }
    if (options.Verbose) {
      const std::size_t n = events.Matched();
      const std::size_t logs = events.LogsMatched();
      std::fputs(ErrorLine(std::to_string(n) + (n == 1 ? " message" : " messages") +
                           (options.Search ? " matched in " : " in ") +
                           std::to_string(logs) + (logs == 1 ? " log" : " logs"))
                     .c_str(),
                 err);
    }
    // A failure outranks matches; a run with no match gives kExitNoMessages.
    if (events.Failed()) return kExitFailure;
    return events.Matched() != 0 ? kExitReport : kExitNoMessages;
  } catch (const io::OutputError& error) {
    // Cleared before the error so the message stands on its own line.
    progress.Clear();
    std::fputs(ErrorLine(error.what()).c_str(), err);
    return kExitFailure;
  }
}

}  // namespace zunkaro
