/*
 * Builds stderr lines that start with the program's name, and sends each input note through Say.
 * Say clears the progress line before writing, so notes and redraws never share a line. Skipped
 * speaks only with verbose. PassedOver speaks only without it, once per folder name.
 */
#include "cli/error_output.hpp"

#include <algorithm>

#include "io/file_source.hpp"

namespace zunkaro {

std::string ErrorLine(std::string_view text) {
  std::string line(kProgram);
  line += ": ";
  line += text;
  line += '\n';
  return line;
}

std::string Shown(const std::string& name, NameForm form) {
  return name == kStandardInputName ? name : ShownName(name, form);
}

void ErrorOutput::Say(const std::string& text) {
  // Empty text leaves the progress line drawn.
  if (!text.empty()) {
    progress_.Clear();
    std::fputs(text.c_str(), err_);
  }
}

void ErrorOutput::LogFailed(const InputNote& failure) { Say(ErrorLine(Shown(failure.Name) + ": " + failure.Reason)); }

void ErrorOutput::Skipped(const InputNote& passed) {
  if (verbose_) Say(ErrorLine(Shown(passed.Name) + ": passed over: " + passed.Reason));
}

void ErrorOutput::Warned(const InputNote& warning) {
  Say(ErrorLine(Shown(warning.Name) + ": warning: " + warning.Reason));
}

void ErrorOutput::PassedOver(const InputNote& folder) {
  // Folders count as the same only by exact name string.
  if (!verbose_ && std::ranges::find(passedOverSaid_, folder.Name) == passedOverSaid_.end()) {
    passedOverSaid_.push_back(folder.Name);
    Say(ErrorLine(Shown(folder.Name) + ": " + folder.Reason + "; -v names them"));
  }
}

}  // namespace zunkaro
