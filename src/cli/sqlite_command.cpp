#include "cli/sqlite_command.hpp"

#include <algorithm>
#include <filesystem>
#include <system_error>
#include <memory>
#include <optional>
#include <string_view>
#include <thread>
#include <utility>

#include "cli/error_output.hpp"
#include "cli/progress.hpp"
#include "cli/report_command.hpp"
#include "core/version.hpp"
#include "export/people_tables.hpp"
#include "export/sqlite_export.hpp"
#include "input/shown_name.hpp"
#include "io/file_replacement.hpp"
#include "io/file_source.hpp"
#include "io/output_error.hpp"
#include "run/run.hpp"
#include "run/run_results.hpp"

namespace zunkaro {
namespace {

// Each log's messages go into the database in its turn, as it is done.
class DatabaseEvents final : public InputEvents {
 public:
  DatabaseEvents(const Options& options, SqliteArchive& archive, zunkaro::Progress& progress, std::FILE* err)
      : InputEvents(options.Verbose, progress, err), options_(options), archive_(archive) {}

  void LogDone(LogResult& log) override {
    const std::string shown = Shown(log.Name);
    if (!log.Tally.Input.Warning.empty()) Say(ErrorLine(shown + ": warning: " + log.Tally.Input.Warning));
    if (options_.Verbose && log.Tally.Counts.All != 0) {
      Say(ErrorLine(shown + ": message numbers skipped: " + std::to_string(log.Tally.SkippedNumbers)));
    }
    if (log.Tally.Counts.All == 0) {
      // Named, as a merge names it; with --unique, a log whose every
      // message came before has nothing to add and nothing missing.
      if (!(options_.Unique && log.Repeats != 0)) {
        Say(ErrorLine(shown + ": " + std::string(kNoMessagesText)));
        empty_ = true;
      }
      return;
    }
    archive_.AddLog(log.Name, log.Tally.Store ? &*log.Tally.Store : nullptr, log.Tally.SkippedNumbers);
    log.Tally.Store.reset();
  }

  // A log held no message.
  [[nodiscard]] bool Empty() const noexcept { return empty_; }

 private:
  const Options& options_;
  SqliteArchive& archive_;
  bool empty_ = false;
};

// The options that shape the result, as the command line gives them; a
// pseudonym key never, only that there was one.
[[nodiscard]] std::string OptionsText(const Options& options) {
  std::string text;
  const auto add = [&text](std::string_view option) { text.append(text.empty() ? "" : " ").append(option); };
  if (options.Merge) add("--merge");
  if (options.Unique) add("--unique");
  if (options.Split != By::kNone) add(options.Split == By::kYear ? "--by=year" : "--by=month");
  if (options.Range.Since) add("--since=" + DayText(options.Range.Since));
  if (options.Range.Until) add("--until=" + DayText(options.Range.Until));
  if (options.InputEncoding) add("--encoding=" + std::string(EncodingName(*options.InputEncoding)));
  for (const std::string& pattern : options.Include) add("--include=" + pattern);
  if (!options.PseudonymKey.empty() || options.PseudonymKeyFile) add("--pseudonymize");
  return text;
}

}  // namespace

int RunDatabase(const Options& options, std::vector<std::string> names, const std::string& key, std::FILE* err) {
  std::vector<std::string> named;
  for (const std::string& name : names) {
    named.push_back(name == kStandardInputWord ? std::string(kStandardInputName) : name);
  }
  const bool pseudonyms = !key.empty();
  PrintOptions tables;
  tables.Format = OutputFormat::kSqlite;
  tables.Periods = options.Split != By::kNone;
  HistoryPlan history = PrintPlan(tables, options.Split, options.Range);
  // The tables JSON and CSV give one by one, all at once; not the page's
  // months of each person.
  history.People = PeoplePlan{.Handles = true, .Topics = true, .Activity = true};
  const RunPlan plan{.Names = std::move(names),
                     .Rules = InputRules{options.Include},
                     .Forced = options.InputEncoding,
                     .History = history,
                     .Merge = true,
                     .Messages = KeepMessages::kNo,
                     .Text = KeepText::kYes,
                     .Threads = ThreadsFor(options),
                     .Unique = options.Unique};
  if (pseudonyms) {
    std::fputs(ErrorLine("pseudonyms are shown for User-IDs and handles; titles and message text are "
                         "not pseudonymized").c_str(), err);
  }
  zunkaro::Progress progress(err, zunkaro::Progress::IsTerminal(err));
  const std::string target = options.Output->string();
  // A database is a file to seek in and to replace whole: never a device,
  // a pipe or a descriptor (which FileReplacement writes in place).
  const auto notAFile = [&] {
    std::fputs(ErrorLine(Shown(target) + ": not a regular file; a database is written to a file").c_str(), err);
    return kExitFailure;
  };
  std::error_code unknown;  // then FileReplacement says why
  const std::filesystem::file_status status = std::filesystem::status(*options.Output, unknown);
  if (std::filesystem::exists(status) && !std::filesystem::is_regular_file(status) &&
      !std::filesystem::is_directory(status)) {
    return notAFile();
  }
  try {
    io::FileReplacement file(*options.Output);
    if (file.Temporary().empty()) return notAFile();
    SqliteArchive archive(file.Temporary(), target,
                          DatabaseOptions{.Periods = options.Split != By::kNone,
                                          .Pseudonymize = pseudonyms ? std::make_shared<const Pseudonyms>(key)
                                                                     : nullptr});
    DatabaseEvents events(options, archive, progress, err);
    RunOutcome outcome = Run(plan, events);
    progress.Clear();
    if (outcome.LogsRead == 0 || !outcome.Merged) {
      return kExitFailure;  // what went wrong is said already
    }
    HistoryTally& merged = *outcome.Merged;
    if (merged.MessageCount() == 0) {
      std::fprintf(err, "%.*s\n", static_cast<int>(kNoMessagesText.size()), kNoMessagesText.data());
      return events.Failed() ? kExitFailure : kExitNoMessages;
    }
    const std::string name = MergedName(named, options.Unique, false);
    EachResult(merged, ResultNames{.Name = name, .Logs = outcome.MergedLogs, .Skipped = outcome.MergedSkipped},
               [&](const ResultSource& result) { archive.AddResult(result); });
    archive.AddMeta("version", kVersionAscii);
    archive.AddMeta("name", name);
    archive.AddMeta("options", OptionsText(options));
    archive.AddMeta("title", options.Title);
    archive.Finish();
    file.Commit();
    if (outcome.RepeatedMessages != 0) {
      // As the report says it: the database holds them as often as the logs do.
      const std::int64_t messages = outcome.RepeatedMessages;
      const std::size_t logs = outcome.LogsWithRepeats;
      std::fputs(ErrorLine(std::to_string(messages) + (messages == 1 ? " message in " : " messages in ") +
                           std::to_string(logs) + (logs == 1 ? " log " : " logs ") +
                           (messages == 1 ? "repeats an earlier one" : "repeat earlier ones") +
                           (options.Unique ? "; each is counted once" : "; --unique counts each once"))
                     .c_str(),
                 err);
    }
    return events.Failed() ? kExitFailure : events.Empty() ? kExitNoMessages : kExitReport;
  } catch (const io::OutputError& error) {
    progress.Clear();
    std::fputs(ErrorLine(error.what()).c_str(), err);
    return kExitFailure;
  }
}

}  // namespace zunkaro
