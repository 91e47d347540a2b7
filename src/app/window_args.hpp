// The command line of the window, `zunkaro [--no-settings] [--since=D] [--until=D] [LOG]...`: what it asks for, or why
// it cannot be done. It is read before Qt starts, so that --help and a wrong
// command line need no display.
#pragma once

#include <cstdio>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "calendar/period.hpp"

namespace zunkaro {

// Start the window, and open `Logs` in it at once when there are any: one
// log as the open command opens it, several as one merged report.
// `NoSettings`: the window neither reads nor writes its settings.
// `Range`: --since and --until, as zunkaro-report takes them: only the
// messages of the range are shown (the other periods can be chosen after).
struct StartWindow {
  std::vector<std::filesystem::path> Logs;
  bool NoSettings = false;
  DateRange Range = {};
  friend bool operator==(const StartWindow&, const StartWindow&) = default;
};
struct ShowWindowHelp {
  friend bool operator==(ShowWindowHelp, ShowWindowHelp) = default;
};
struct ShowWindowVersion {
  friend bool operator==(ShowWindowVersion, ShowWindowVersion) = default;
};
// A command line that cannot be run, and why, in the words the program
// prints after its name ("unknown option '--x'").
struct WindowUsageError {
  std::string Message;
  friend bool operator==(const WindowUsageError&, const WindowUsageError&) = default;
};

using WindowArgs = std::variant<StartWindow, ShowWindowHelp, ShowWindowVersion, WindowUsageError>;

// Reads the arguments after the program's name the GNU way: "--" ends the
// options, and help or the version wins over everything else.
[[nodiscard]] WindowArgs ParseWindowArgs(std::span<const char* const> args);

// What --help prints, and the line --version prints (plain ASCII).
[[nodiscard]] std::string_view WindowHelpText() noexcept;
[[nodiscard]] std::string WindowVersionText();

// Answers help, the version or a usage error on `out` or `err`, as GNU tools
// do, and gives the exit status: 0, or 2 for a wrong command line or an
// answer that cannot be written. Nothing when the window is to start.
[[nodiscard]] std::optional<int> AnswerWithoutWindow(const WindowArgs& parsed, std::FILE* out,
                                                     std::FILE* err);

}  // namespace zunkaro
