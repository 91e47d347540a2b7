/*
 * Turns the window's command line into one of four outcomes: start the window, show help, show the
 * version, or a usage error. ParseWindowArgs builds a CLI11 parser whose own help flag is removed,
 * so -h and --help are plain flags here. It checks help, then the version, then leftover unknown
 * options, then the dates through ParseRange, and last the log names. AnswerWithoutWindow then
 * writes the answer for the last three outcomes to a standard stream and gives the exit status, or
 * gives nothing when the window is to start, so no display is needed for them.
 */
#include "app/window_args.hpp"

// GCC 12 at -O2 warns of a null dereference inside CLI11's own string
// splitting (a vector of strings growing), though the pointer is never null
// there; the warning is silenced for that header alone.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wnull-dereference"
#include <CLI/CLI.hpp>
#pragma GCC diagnostic pop

#include <cerrno>
#include <cstring>
#include <initializer_list>
#include <vector>

#include "core/version.hpp"

namespace zunkaro {
namespace {

// Serves both as argv[0] for CLI11 and as the prefix of every message; its data() is passed as a C
// string, which holds because the view wraps a NUL-terminated literal.
constexpr std::string_view kProgram = "zunkaro";
constexpr int kExitSuccess = 0;
// The status for any usage error, and also for help or version text that cannot be written.
constexpr int kExitUsage = 2;

// Returned as it stands by WindowHelpText; the parser's own help output is never used.
constexpr std::string_view kHelp =
    "Usage: zunkaro [OPTION]... [LOG]...\n"
    "Show the ranking report of a forum log in a window: its posters ranked by\n"
    "characters, by posts and by average characters per post. With one LOG, the\n"
    "window opens it at once, as its menu's open-log command would; with several,\n"
    "it shows one report of them all as one forum, as zunkaro-report --merge does.\n"
    "\n"
    "      --since=DATE   open with only the messages dated from DATE on, and\n"
    "      --until=DATE   up to DATE: YYYY, YYYY-MM or YYYY-MM-DD, as\n"
    "                     zunkaro-report takes them\n"
    "      --no-settings  neither read nor write the window's settings (its size\n"
    "                     and place, the zoom, the recent logs)\n"
    "  -h, --help         show this help and exit\n"
    "      --version      show the version and exit\n"
    "\n"
    "The window ends with exit status 0. A wrong command line gives status 2.\n";

// The words of a message, one after the other.
[[nodiscard]] std::string Words(std::initializer_list<std::string_view> words) {
  // The pieces are joined with no separator, so {"a: ", "b"} gives "a: b"; spaces must be inside
  // the pieces.
  std::string text;
  for (const std::string_view word : words) {
    text += word;
  }
  return text;
}

}  // namespace

// A view of a constexpr literal, so it stays valid for the whole run.
std::string_view WindowHelpText() noexcept { return kHelp; }

std::string WindowVersionText() {
  // The program's name, the fixed words in parentheses, kVersionAscii and a newline, in that
  // order.
  return Words({kProgram, " (Zunkaro) ", kVersionAscii, "\n"});
}

WindowArgs ParseWindowArgs(std::span<const char* const> args) {
  // No description, and kProgram as the name that CLI11's messages use.
  CLI::App app("", std::string(kProgram));
  // Called with no name, this removes CLI11's built-in help flag, so -h and --help are set by
  // add_flag below and never print CLI11's help.
  app.set_help_flag();
  // Unknown options are collected, so that the message can name them.
  app.allow_extras();

  // Each flag stays false, and each string and the log list stay empty, unless the option is
  // given.
  bool help = false;
  bool version = false;
  bool noSettings = false;
  std::string since;
  std::string until;
  std::vector<std::string> logs;
  app.add_flag("-h,--help", help);
  app.add_flag("--version", version);
  app.add_flag("--no-settings", noSettings);
  // Given twice, the last value wins: --since=2020 --since=2021 keeps "2021".
  app.add_option("--since", since)->multi_option_policy(CLI::MultiOptionPolicy::TakeLast);
  app.add_option("--until", until)->multi_option_policy(CLI::MultiOptionPolicy::TakeLast);
  // Every positional argument lands here in order, including those after "--".
  app.add_option("LOG", logs);

  // CLI11 wants the program's name first.
  std::vector<const char*> argv{kProgram.data()};
  // A null entry becomes an empty argument rather than reaching CLI11 as a null pointer.
  for (const char* arg : args) {
    argv.push_back(arg == nullptr ? "" : arg);
  }
  try {
    // A bad value or a missing option argument throws ParseError; its text becomes the usage
    // message unchanged.
    app.parse(static_cast<int>(argv.size()), argv.data());
  } catch (const CLI::ParseError& error) {
    return WindowUsageError{error.what()};
  }
  // Help is checked before the version and before unknown options, so "--help --bogus" still shows
  // help, since allow_extras keeps --bogus from failing the parse.
  if (help) return ShowWindowHelp{};
  if (version) return ShowWindowVersion{};

  // remaining() holds what allow_extras collected; the first unknown option found is the one
  // named.
  for (const std::string& extra : app.remaining()) {
    // "--" itself is kept by CLI11; what follows it went to the logs.
    if (extra != "--") {
      return WindowUsageError{Words({"unknown option '", extra, "'"})};
    }
  }
  // No logs yet, the flag as read, and the default range until ParseRange decides.
  StartWindow start{{}, noSettings, {}};
  // The dates as the command reads them, with its words for a wrong one.
  const auto given = [&app](const char* name, const std::string& text) {
    return app.count(name) > 0 ? std::optional<std::string_view>(text) : std::nullopt;
  };
  // ParseRange yields a DateRange or a RangeError; its message is reported as it stands.
  auto range = ParseRange(given("--since", since), given("--until", until));
  if (const auto* error = std::get_if<RangeError>(&range)) return WindowUsageError{error->Message};
  start.Range = std::get<DateRange>(range);
  // Logs keep their command-line order; the first empty or "-" name stops the parse with its
  // error.
  for (const std::string& log : logs) {
    if (log.empty()) {
      return WindowUsageError{"a log's name is empty"};
    }
    if (log == "-") {
      return WindowUsageError{"the window cannot read standard input; name a log file"};
    }
    start.Logs.emplace_back(log);
  }
  return start;
}

// The parsed result alone picks the stream; nothing is written when the window is to start.
std::optional<int> AnswerWithoutWindow(const WindowArgs& parsed, std::FILE* out, std::FILE* err) {
  // True only when every byte was written and the flush succeeded.
  const auto say = [](std::FILE* stream, std::string_view text) {
    return std::fwrite(text.data(), 1, text.size(), stream) == text.size() && std::fflush(stream) == 0;
  };
  std::string answer;
  if (std::holds_alternative<ShowWindowHelp>(parsed)) {
    answer = WindowHelpText();
  } else if (std::holds_alternative<ShowWindowVersion>(parsed)) {
    answer = WindowVersionText();
  } else if (const auto* error = std::get_if<WindowUsageError>(&parsed)) {
    (void)say(err, Words({kProgram, ": ", error->Message, "\nTry '", kProgram,
                          " --help' for more information.\n"}));
    return kExitUsage;
  } else {
    // StartWindow: no answer, so the caller goes on to start the window.
    return std::nullopt;
  }
  // errno is read right after the failed fwrite or fflush, so strerror names that failure.
  if (!say(out, answer)) {
    (void)say(err, Words({kProgram, ": standard output: ", std::strerror(errno), "\n"}));
    return kExitUsage;
  }
  return kExitSuccess;
}

}  // namespace zunkaro
