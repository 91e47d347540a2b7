// The command line of zunkaro-report, apart from the run: what it asks for,
// or why it cannot be done.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "encoding/encoding.hpp"
#include "export/printer.hpp"
#include "calendar/period.hpp"
#include "words/word_text.hpp"

namespace zunkaro {

// The name of a format as --format takes it.
[[nodiscard]] std::string_view FormatName(OutputFormat format) noexcept;

// A run of the command: what to read and how to write it.
struct Options {
  std::vector<std::string> Logs;           // in order; "-" is standard input
  std::optional<Encoding> InputEncoding;   // none: found from each log's bytes
  OutputFormat Format = OutputFormat::kText;
  bool ShiftJis = false;                   // text and CSV as Shift-JIS with CR LF
  bool Messages = false;                   // one record per message instead of the ranking
  std::optional<std::filesystem::path> Output;  // none: standard output
  bool Merge = false;                      // one report over all the logs
  bool Unique = false;                     // each message counted once, however often captured
  unsigned Jobs = 0;                       // threads; 0: one per processor
  bool Verbose = false;                    // diagnostics on standard error
  By Split = By::kNone;                    // one result per year or month (--by)
  DateRange Range;                         // --since and --until; open: every message
  std::int32_t Top = 0;                    // ranking lines shown (--top); 0: all
  std::vector<std::string> FilesFrom;      // lists of more logs (--files-from); "-": standard input
  bool NullNames = false;                  // the lists' names end in NUL bytes (--null)
  std::vector<std::string> Include;        // the files a folder or archive gives (--include)
  std::string PseudonymKey;                // --pseudonymize=KEY; empty: none given
  std::optional<std::string> PseudonymKeyFile;  // --pseudonymize-key-file=FILE
  std::string Title;                       // --title=TEXT of the page and JSON; empty: none
  Table Shown = Table::kUsers;             // the table of text, JSON and CSV (--table)
  std::optional<std::string> Search;       // --search=QUERY: the messages it matches instead
  std::size_t SearchContext = 0;           // --search-context=N: text lines around each match
  bool MessageTable = false;               // --table=messages: every message, text and all
  words::WordSplit Words = words::WordSplit::kRuns;  // --words: how the tables of words tell them

  friend bool operator==(const Options&, const Options&) = default;
};

struct ShowHelp {
  friend bool operator==(ShowHelp, ShowHelp) = default;
};
struct ShowVersion {
  friend bool operator==(ShowVersion, ShowVersion) = default;
};
// A command line that cannot be run, and why, in the words the command prints
// after its name ("unknown option '--x'").
struct UsageError {
  std::string Message;
  friend bool operator==(const UsageError&, const UsageError&) = default;
};

using ParsedArgs = std::variant<Options, ShowHelp, ShowVersion, UsageError>;

// Reads the arguments after the program's name, the GNU way: options and
// logs in any order, "--opt=value" or "--opt value", "-j4" or "-j 4", each
// value taken whole in either spelling, whatever it holds or begins with,
// and "--" ending the options. Asking for help or the version wins over the
// logs and the other options.
[[nodiscard]] ParsedArgs ParseArgs(std::span<const char* const> args);

// The threads a run of `options` analyses its logs on: --jobs, or one a
// processor.
[[nodiscard]] unsigned ThreadsFor(const Options& options) noexcept;

// An option of the command, as the parser knows it: "output", "o", and
// whether it takes a value (else it is a flag).
struct CommandOption {
  std::string Long;
  std::string Short;  // none: empty
  bool TakesValue = false;
};
// Every option of the command, in the order the parser declares them.
[[nodiscard]] std::vector<CommandOption> CommandOptions();
// Every name of every option that takes a value ("--output", "-o"), as the
// parser knows them.
[[nodiscard]] std::vector<std::string> OptionsTakingValues();

// What --help prints.
[[nodiscard]] std::string_view HelpText() noexcept;

}  // namespace zunkaro
