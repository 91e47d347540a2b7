// What zunkaro-report says on standard error, for its every run: the
// program's name before each line, the inputs named as a terminal shows
// them, and what the reading said of each input (a log that failed, one
// passed over, a warning, a folder whose files were passed over), said
// between the progress line's redraws.
#pragma once

#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

#include "cli/progress.hpp"
#include "input/shown_name.hpp"
#include "run/run.hpp"

namespace zunkaro {

inline constexpr std::string_view kProgram = "zunkaro-report";

// "zunkaro-report: TEXT\n".
[[nodiscard]] std::string ErrorLine(std::string_view text);

// An input's name as a terminal shows it; standard input's as it is.
[[nodiscard]] std::string Shown(const std::string& name, NameForm form = NameForm::kUtf8);

class ErrorOutput {
 public:
  ErrorOutput(bool verbose, Progress& progress, std::FILE* err) : verbose_(verbose), progress_(progress), err_(err) {}

  // Writes `text` (whole lines, or nothing), the progress line cleared first.
  void Say(const std::string& text);

  // What the run's events of the inputs say (RunEvents).
  void LogFailed(const InputNote& failure);
  void Skipped(const InputNote& passed);  // with -v only
  void Warned(const InputNote& warning);
  // Once for each folder, even when it is named twice; -v named each file.
  void PassedOver(const InputNote& folder);

 private:
  bool verbose_;
  Progress& progress_;
  std::FILE* err_;
  std::vector<std::string> passedOverSaid_;  // the folders whose files passed over are said
};

// The events of the inputs as every run of the command says them, a
// report's, a search's and a database's alike; a log that failed marks
// the run failed.
class InputEvents : public RunEvents {
 public:
  InputEvents(bool verbose, zunkaro::Progress& progress, std::FILE* err)
      : said_(verbose, progress, err), progress_(progress) {}

  void LogFailed(const InputNote& failure) override {
    said_.LogFailed(failure);
    failed_ = true;
  }
  void Skipped(const InputNote& passed) override { said_.Skipped(passed); }
  void Warned(const InputNote& warning) override { said_.Warned(warning); }
  void PassedOver(const InputNote& folder) override { said_.PassedOver(folder); }
  void Progress(const RunProgress& progress) override { progress_.Draw(progress); }

  // Whether a log failed.
  [[nodiscard]] bool Failed() const noexcept { return failed_; }

 protected:
  // Says `text` (whole lines, or nothing) on standard error.
  void Say(const std::string& text) { said_.Say(text); }
  // Clears the progress line, before something goes to standard output.
  void ClearProgress() { progress_.Clear(); }

 private:
  ErrorOutput said_;
  zunkaro::Progress& progress_;
  bool failed_ = false;
};

}  // namespace zunkaro
