/*
 * Turns the words after the program's name into an Options value, a request for help or the
 * version, or a UsageError saying why the command line cannot run. ParseArgs first has Words
 * rewrite the arguments so that each option value stands as its own word. It then lets CLI11 fill
 * a Read record that Declare binds to the options, and only after that checks and converts each
 * value in turn, ending with the checks of which options go together. The first failing check
 * returns at once, so a command line with several faults names only the one checked first.
 * CommandOptions and OptionsTakingValues declare the same options on a throwaway parser to list
 * them, so they follow Declare with no list of their own.
 */
#include "cli/parse_args.hpp"

#include <CLI/CLI.hpp>

#include <algorithm>
#include <array>
#include <charconv>
#include <optional>
#include <limits>
#include <thread>
#include <variant>

#include "export/formats.hpp"
#include "messages/query.hpp"
#include "run/run.hpp"
#include "words/mecab_words.hpp"

namespace zunkaro {
namespace {

// Returned whole by HelpText. Nothing here is made from Declare, so an option added there must
// also be described here by hand.
constexpr std::string_view kHelp =
    "Usage: zunkaro-report [OPTION]... LOG...\n"
    "Print the ranking report of each forum log: its posters ranked by characters,\n"
    "by posts and by average characters per post. With LOG of -, read standard input.\n"
    "A LOG may be a folder, read with its subfolders, or an archive (ZIP, LZH, tar,\n"
    "7z, compressed or not, or a log compressed with gzip, bzip2, xz or zstd); their\n"
    "files are taken in the byte order of their paths and named ARCHIVE:MEMBER.\n"
    "\n"
    "      --encoding=NAME  the logs' encoding: auto (the default: found from each\n"
    "                         log's bytes), shift-jis, utf-8, euc-jp or iso-2022-jp;\n"
    "                         also sjis, cp932, utf8, eucjp, jis\n"
    "      --format=FORMAT  text (the default), json (JSON Lines, one object per\n"
    "                         log), csv (RFC 4180, UTF-8), html (one page) or\n"
    "                         sqlite (with -o FILE: one database of every table\n"
    "                         and every message, with a full-text index)\n"
    "      --messages       one record per message found, instead of the ranking\n"
    "      --table=TABLE    with text, json or csv: the table to print instead of\n"
    "                         the ranking of the users: users (the default),\n"
    "                         handles (each user's handles and their dates),\n"
    "                         topics (the threads by posts) or activity (who came\n"
    "                         and who went, per period with --by); or, with json\n"
    "                         or csv, messages: every message with its title and\n"
    "                         text, for pandas, DuckDB or a spreadsheet; or words\n"
    "                         (the most used), user-words (each user's own, by\n"
    "                         log-likelihood) or faces (kaomoji and marks such as\n"
    "                         (\xe7\xac\x91)), per period with --by\n"
    "      --words=SPLIT    with --table=words, user-words or faces: how words are\n"
    "                         told: runs (the default: runs of kanji, of katakana\n"
    "                         or of ASCII letters and digits) or mecab (base forms\n"
    "                         of nouns, verbs and adjectives, in a build with MeCab)\n"
    "  -o, --output=FILE    write to FILE instead of standard output; FILE is\n"
    "                         replaced only once everything is written\n"
    "      --merge          one report over all the logs, as one forum\n"
    "      --unique         count a message that several logs (or one) hold\n"
    "                         again only once, where it first appears\n"
    "  -j, --jobs=N         analyse the logs on N threads (default: one per\n"
    "                         processor)\n"
    "      --by=PERIOD      one report per year or month: PERIOD is year or month\n"
    "      --since=DATE     only the messages dated DATE or later: YYYY, YYYY-MM\n"
    "                         or YYYY-MM-DD\n"
    "      --until=DATE     only the messages dated DATE or earlier (--until=1997\n"
    "                         runs to 31 December 1997)\n"
    "      --top=N          show the first N users of the ranking (text and html);\n"
    "                         the totals stay those of all users; with the words or\n"
    "                         faces tables, the first N rows of each (default 100),\n"
    "                         with user-words, the first N users (default all)\n"
    "      --sjis           with --format=text: Shift-JIS with CR LF line ends,\n"
    "                         byte for byte the report file the Zunkaro window saves;\n"
    "                         with --format=csv: code page 932, for Japanese Excel\n"
    "      --files-from=FILE\n"
    "                       read the names of more logs from FILE, one per line\n"
    "                         (- for standard input); they follow those given\n"
    "  -0, --null           with --files-from: the names end in NUL bytes, as\n"
    "                         find -print0 writes them\n"
    "      --include=GLOB   read those files of a folder or an archive whose name\n"
    "                         matches GLOB (may be repeated); by default a folder's\n"
    "                         *.log and *.txt files and archives, and every member\n"
    "      --pseudonymize=KEY\n"
    "                       show every User-ID as a pseudonym of the same shape,\n"
    "                         made from it and KEY with HMAC-SHA-256, and every\n"
    "                         handle as its User-ID's pseudonym; the same KEY gives\n"
    "                         the same pseudonyms, and no two IDs share one;\n"
    "                         titles, message text and file names stay as written\n"
    "      --pseudonymize-key-file=FILE\n"
    "                       --pseudonymize with the key FILE holds (its bytes, one\n"
    "                         final line end taken off), which no process list or\n"
    "                         shell history shows; when neither is given, a key in\n"
    "                         the environment variable ZUNKARO_PSEUDONYM_KEY is used\n"
    "      --search=QUERY   list the messages whose title or text holds every term\n"
    "                         of QUERY instead of a report, as grep does: terms\n"
    "                         are split at spaces (\"...\" keeps them), and match\n"
    "                         whatever their width (half-width kana, full-width\n"
    "                         letters) and case; text, json or csv\n"
    "      --search-context=N\n"
    "                       with --search: show N lines around each line that\n"
    "                         matches (default 0)\n"
    "      --title=TEXT     the heading of the html page and the \"title\" of each\n"
    "                         json line\n"
    "  -v, --verbose        tell on standard error what was found in each log,\n"
    "                         and which files of a folder or archive were passed over\n"
    "  -h, --help           show this help and exit\n"
    "      --version        show the version and exit\n"
    "\n"
    "By default the report is UTF-8 text with LF line ends. With several logs each\n"
    "report is headed by a line \"==> LOG <==\"; with --by, each period's by\n"
    "\"==> 1997 <==\" (\"==> LOG: 1997 <==\" for several logs). A message whose date\n"
    "is no calendar date belongs to the period \xe4\xb8\x8d\xe6\x98\x8e (unknown) and to no date range.\n"
    "\n"
    "Exit status: 0 when every log gave its report; 1 when a log holds no message;\n"
    "2 when a log, a folder or an archive cannot be read, is empty or is damaged,\n"
    "when the output cannot be written, or when the command line is wrong.\n"
    "With --search (or --table=messages): 0 when a message matched (or was\n"
    "listed), 1 when none was, 2 as above.\n";


// More threads than this would only cost memory.
constexpr unsigned kMostJobs = 1024;

// The --encoding value that leaves InputEncoding empty, so that each log's encoding is found from
// its bytes. It is tested before FindEncoding is asked, so it never reaches the lookup.
constexpr std::string_view kAutomatic = "auto";

// The order matters: ParseArgs maps the first entry to By::kYear and any other match to
// By::kMonth.
constexpr std::array<std::string_view, 2> kPeriodNames{"year", "month"};

// The most ranking lines --top takes: a log has at most 65000 users, but an
// archive more.
constexpr std::int32_t kMostTop = std::numeric_limits<std::int32_t>::max();

// Wraps a value in single quotes for messages, as in unknown option '--x'. Nothing inside is
// escaped.
[[nodiscard]] std::string Quoted(std::string_view text) { return "'" + std::string(text) + "'"; }

// The long name of an option, for messages: "--format".
[[nodiscard]] std::string LongName(const CLI::Option& option) {
  // CLI11 keeps names without their dashes, so the dashes are put back here. An option with no
  // long name falls back to its first short name with one dash.
  const auto& names = option.get_lnames();
  return names.empty() ? "-" + option.get_snames().front() : "--" + names.front();
}

// What CLI11 says of a command line, in the words GNU tools use.
[[nodiscard]] std::string Explain(const CLI::ParseError& error, const CLI::App& app) {
  // CLI11 reports a value missing at the end of the line as an ArgumentMismatch whose text begins
  // with the option's name. That text is turned into getopt's wording.
  if (dynamic_cast<const CLI::ArgumentMismatch*>(&error) != nullptr) {
    // The only mismatch our options can have: a value missing at the end.
    for (const CLI::Option* option : app.get_options()) {
      // The option that wants a value, was never counted, and whose name followed by a colon opens
      // CLI11's message is the one left bare. For a final "-o" this gives: option '--output'
      // requires an argument.
      if (option->get_items_expected_min() > 0 && option->count() == 0 &&
          std::string(error.what()).starts_with(option->get_name() + ":")) {
        return "option " + Quoted(LongName(*option)) + " requires an argument";
      }
    }
  }
  // Every other error is passed on in CLI11's own words.
  return error.what();
}

// What CLI11 reads the words into: the options, and the values that are
// checked and converted after.
struct Read {
  // Flags and values that need no further check are bound straight into these options by Declare.
  Options options;
  // Help and version are only looked at after parsing succeeds. ParseArgs tests them before any
  // other value, so they win over everything else.
  bool help = false;
  bool version = false;
  std::string encoding;
  std::string format;
  std::string output;
  // Numbers are kept as text and converted later with from_chars. This way a bad number gets this
  // program's own message rather than CLI11's.
  std::string jobs;
  std::string by;
  std::string since;
  std::string until;
  std::string top;
  std::string table;
  std::string words;
  std::string keyFile;
  std::string search;
  std::string searchContext;
};

// The options of the command, into `read`.
void Declare(CLI::App& app, Read& read) {
  // Called with no name, set_help_flag drops CLI11's own help flag. -h and --help can then be a
  // plain flag declared below, and ParseArgs returns ShowHelp instead of CLI11 printing its help.
  app.set_help_flag();
  // Unknown options are collected, so that the message can name them.
  app.allow_extras();
  Options& options = read.options;
  app.add_flag("-h,--help", read.help);
  app.add_flag("--version", read.version);
  app.add_flag("--sjis", options.ShiftJis);
  app.add_flag("--messages", options.Messages);
  app.add_flag("--merge", options.Merge);
  app.add_flag("--unique", options.Unique);
  app.add_flag("-v,--verbose", options.Verbose);
  app.add_flag("-0,--null", options.NullNames);
  // As GNU tools do, a value given twice is the last one.
  constexpr auto kLast = CLI::MultiOptionPolicy::TakeLast;
  app.add_option("--encoding", read.encoding)->multi_option_policy(kLast);
  app.add_option("--format", read.format)->multi_option_policy(kLast);
  app.add_option("-o,--output", read.output)->multi_option_policy(kLast);
  app.add_option("-j,--jobs", read.jobs)->multi_option_policy(kLast);
  app.add_option("--by", read.by)->multi_option_policy(kLast);
  app.add_option("--since", read.since)->multi_option_policy(kLast);
  app.add_option("--until", read.until)->multi_option_policy(kLast);
  app.add_option("--top", read.top)->multi_option_policy(kLast);
  app.add_option("--pseudonymize", options.PseudonymKey)->multi_option_policy(kLast);
  app.add_option("--pseudonymize-key-file", read.keyFile)->multi_option_policy(kLast);
  app.add_option("--title", options.Title)->multi_option_policy(kLast);
  app.add_option("--table", read.table)->multi_option_policy(kLast);
  app.add_option("--words", read.words)->multi_option_policy(kLast);
  app.add_option("--search", read.search)->multi_option_policy(kLast);
  app.add_option("--search-context", read.searchContext)->multi_option_policy(kLast);
  // A list option takes one value at each use, as GNU tools do; CLI11 would
  // take every word after it, logs included, as more values.
  app.add_option("--files-from", options.FilesFrom)->allow_extra_args(false);
  app.add_option("--include", options.Include)->allow_extra_args(false);
  // Every positional word in order, including those after "--", which Words passes through
  // untouched.
  app.add_option("LOG", options.Logs);
}

// Whether `option` is one that takes a value, not a flag nor the logs.
[[nodiscard]] bool TakesValue(const CLI::Option& option) {
  // A flag expects no item and LOG is positional. What passes this test is exactly what Words
  // splits and what CommandOptions marks as taking a value.
  return !option.get_positional() && option.get_items_expected_min() > 0;
}

enum class NameKind : std::uint8_t { kLong, kShort };

// The option of `app` of the long or short name `name` ("output", "o") that
// takes a value; null for a flag or an unknown name.
[[nodiscard]] const CLI::Option* ValueOption(const CLI::App& app, std::string_view name, NameKind kind) {
  for (const CLI::Option* option : app.get_options()) {
    if (!TakesValue(*option)) continue;
    const auto& names = kind == NameKind::kShort ? option->get_snames() : option->get_lnames();
    // The names are held without dashes, so "o" and "output" are looked up as they stand.
    if (std::ranges::find(names, name) != names.end()) return option;
  }
  return nullptr;
}

// The words as CLI11 is to read them, after the program's name it wants
// first. Each value of an option is given apart, as the word after the
// option's name: "--title=A=B=" becomes "--title" "A=B=", as it is only
// there that CLI11 takes a value as it is, whatever it holds or begins with,
// and an empty one too. A word that is an option's value is never read as an
// option, nor as the "--" that ends them, just as getopt_long reads them.
[[nodiscard]] std::vector<std::string> Words(const CLI::App& app, std::span<const char* const> args) {
  // CLI11's parse expects argv with the program name first and skips it, so a name is put in
  // front.
  std::vector<std::string> words{"zunkaro-report"};
  bool optionsEnded = false;
  for (std::size_t i = 0; i < args.size(); ++i) {
    // A null entry is read as an empty word rather than dereferenced.
    const std::string_view word = args[i] == nullptr ? "" : args[i];
    const bool another = i + 1 < args.size();
    const auto valueApart = [&] {
      words.emplace_back(word);
      // When the option is the last word there is no value to take, so it goes alone. CLI11 then
      // reports the missing argument, which Explain rewords.
      if (another) words.emplace_back(args[++i] == nullptr ? "" : args[i]);
    };
    // Plain words go through unchanged. So do a lone "-" (standard input) and every word after a
    // "--" that ended the options.
    if (optionsEnded || word.size() < 2 || word[0] != '-') {
      words.emplace_back(word);
    } else if (word == "--") {
      // Only a "--" that stands where an option could be ends the options. One taken as a value,
      // as in "--title --", never reaches this test because valueApart skips over it.
      optionsEnded = true;
      words.emplace_back(word);
    } else if (word.starts_with("--")) {
      const std::size_t equals = word.find('=');
      // The name lies between the dashes and the first '='. For "--title=A=B=" it is "title"; for
      // "--verbose" the whole rest of the word.
      const std::string_view name = word.substr(2, equals == std::string_view::npos ? word.npos : equals - 2);
      if (ValueOption(app, name, NameKind::kLong) == nullptr) {
        words.emplace_back(word);  // a flag, or unknown: as it is
      } else if (equals != std::string_view::npos) {
        // The word is split at the first '=' only. "--title=A=B=" gives "--title" and "A=B=".
        // "--output=" gives "--output" and an empty word, which ParseArgs then refuses.
        words.emplace_back(word.substr(0, equals));
        words.emplace_back(word.substr(equals + 1));
      } else {
        // The next word is the value whatever it looks like. In "--output -" the value is "-", and
        // in "--title --" it is "--". valueApart advances i past it so the loop does not read it
        // again.
        valueApart();
      }
    } else {
      // Short options, one or several: the first that takes a value takes
      // the rest of the word, or the next word when the word ends with it.
      std::size_t at = 1;
      while (at < word.size() && ValueOption(app, word.substr(at, 1), NameKind::kShort) == nullptr) ++at;
      // Traces: in "-vj4", at stops on 'j' at 2, and 3 is not 4, so the word goes whole and CLI11
      // reads "4" as the value. In "-vj", 3 equals the size, so the next word is the value. If no
      // letter takes a value, at reaches the size and the word goes whole.
      if (at + 1 == word.size()) {
        valueApart();
      } else {
        words.emplace_back(word);
      }
    }
  }
  // Each value now follows its option's name as a separate word, the only place CLI11 takes a
  // value as it is.
  return words;
}

// The table of every message, which the search's printers print.
constexpr std::string_view kMessageTableName = "messages";

// The most lines --search-context takes.
constexpr std::size_t kMostContext = 1000000;

// --search and --search-context, and what they do not go with.
[[nodiscard]] std::optional<UsageError> SearchOptions(const CLI::App& app, const Read& read, Options& options) {
  // The context number is checked before --search is looked at. So a bad number is reported even
  // when --search is missing.
  const bool context = app.count("--search-context") > 0;
  if (context) {
    std::size_t n = 0;
    const std::string& text = read.searchContext;
    const auto [end, problem] = std::from_chars(text.data(), text.data() + text.size(), n);
    // from_chars takes no sign for an unsigned type and no spaces, so "-1" and " 3" fail. The
    // whole text must be the number, and "1000001" is over kMostContext.
    if (problem != std::errc{} || end != text.data() + text.size() || n > kMostContext) {
      return UsageError{"invalid number of lines " + Quoted(text) + " for --search-context (0 or more)"};
    }
    options.SearchContext = n;
  }
  if (app.count("--search") == 0) {
    if (context) return UsageError{"--search-context goes with --search"};
    return std::nullopt;
  }
  // ParseQuery is only asked whether the query is well formed. What is stored is the query's raw
  // text.
  if (const auto parsed = ParseQuery(read.search); std::holds_alternative<QueryError>(parsed)) {
    return UsageError{"--search: " + std::get<QueryError>(parsed).Reason};
  }
  options.Search = read.search;
  const auto refuse = [](std::string_view what) {
    return UsageError{"--search lists messages; it does not go with " + std::string(what)};
  };
  // These tests read options that ParseArgs fills before calling here: Messages, Top, Title and
  // Format. --table is judged by its count, since its value is not read yet.
  if (options.Messages) return refuse("--messages");
  if (app.count("--table") > 0) return refuse("--table");
  if (options.Top != 0) return refuse("--top");
  if (!options.Title.empty()) return refuse("--title");
  if (options.Format == OutputFormat::kHtml) return refuse("--format=html");
  if (options.Format == OutputFormat::kSqlite) return refuse("--format=sqlite");
  // Reached only once the format is known to be text, json or csv. The context lines are therefore
  // refused for json and csv.
  if (context && options.Format != OutputFormat::kText) {
    return UsageError{"--search-context goes with the text form of --search"};
  }
  return std::nullopt;
}

// --words, and what it goes with.
[[nodiscard]] std::optional<UsageError> WordsOptions(const CLI::App& app, const Read& read, Options& options) {
  // Runs after --table is read, so Shown and MessageTable already say which table was asked for.
  if (app.count("--words") == 0) return std::nullopt;
  if (read.words == "runs") {
    options.Words = words::WordSplit::kRuns;
  } else if (read.words == "mecab") {
    options.Words = words::WordSplit::kMecab;
  } else {
    return UsageError{"invalid words " + Quoted(read.words) + " for --words (runs or mecab)"};
  }
  // --table=messages leaves Shown at its default, so MessageTable is tested as well.
  if (!IsWordTable(options.Shown) || options.MessageTable) {
    return UsageError{"--words goes with --table=words, user-words or faces"};
  }
  // kMecab is refused when the build has no MeCab, so the run never asks for a splitter it lacks.
  if (options.Words == words::WordSplit::kMecab && !words::MecabBuilt()) {
    return UsageError{"--words=mecab needs MeCab, which this build of zunkaro-report lacks: install "
                      "libmecab-dev and mecab-ipadic-utf8 (scripts/install-deps), then build it again"};
  }
  return std::nullopt;
}

// --table=messages, and what it does not go with.
[[nodiscard]] std::optional<UsageError> MessageTableOptions(Options& options, const FormatTraits& traits) {
  // MessageTable is set before the checks. On a refusal ParseArgs returns only the error, and
  // these options are dropped.
  options.MessageTable = true;
  const auto refuse = [](std::string_view what) {
    return UsageError{"--table=messages lists every message; it does not go with " + std::string(what)};
  };
  if (options.Format == OutputFormat::kText) {
    return UsageError{"--table=messages comes as json or csv; --search=QUERY lists messages as text"};
  }
  // Html and sqlite show every table at once, so asking for one of them is refused there.
  if (!traits.TakesTable) return UsageError{"--table goes with --format=" + FormatNames(&FormatTraits::TakesTable) +
                                            "; the page shows every table"};
  if (options.Messages) return refuse("--messages");
  if (options.Top != 0) return refuse("--top");
  if (!options.Title.empty()) return refuse("--title");
  return std::nullopt;
}

}  // namespace

// The name comes from the format's traits, the same table FormatNamed and FormatNames draw on.
std::string_view FormatName(OutputFormat format) noexcept {
  return TraitsOf(format).Name;
}

std::string_view HelpText() noexcept { return kHelp; }

// A fresh parser and Read are declared only to be listed; nothing is parsed. The positional LOG is
// skipped, so only named options are returned.
std::vector<CommandOption> CommandOptions() {
  CLI::App app;
  Read read;
  Declare(app, read);
  std::vector<CommandOption> options;
  for (const CLI::Option* option : app.get_options()) {
    if (option->get_positional()) continue;
    const auto& longNames = option->get_lnames();
    const auto& shortNames = option->get_snames();
    // Only the first long and first short name is kept. Each option in Declare has at most one of
    // each.
    options.push_back(CommandOption{.Long = longNames.empty() ? std::string() : longNames.front(),
                                    .Short = shortNames.empty() ? std::string() : shortNames.front(),
                                    .TakesValue = TakesValue(*option)});
  }
  return options;
}

// Each option taking a value gives its long name and its short one, if it has one. For -o,--output
// this adds "--output" then "-o".
std::vector<std::string> OptionsTakingValues() {
  std::vector<std::string> names;
  for (const CommandOption& option : CommandOptions()) {
    if (!option.TakesValue) continue;
    if (!option.Long.empty()) names.push_back("--" + option.Long);
    if (!option.Short.empty()) names.push_back("-" + option.Short);
  }
  return names;
}

ParsedArgs ParseArgs(std::span<const char* const> args) {
  CLI::App app("", "zunkaro-report");
  Read read;
  Declare(app, read);
  Options& options = read.options;
  // These are references into read, which CLI11 fills during parse. They are only read after parse
  // returns.
  const std::string& encoding = read.encoding;
  const std::string& format = read.format;
  const std::string& output = read.output;
  const std::string& jobs = read.jobs;
  const std::string& by = read.by;
  const std::string& since = read.since;
  const std::string& until = read.until;
  const std::string& top = read.top;
  const std::string& table = read.table;

  // The pointers in argv point into the strings of words, so words must outlive the parse call.
  // Both live to the end of the function.
  const std::vector<std::string> words = Words(app, args);
  std::vector<const char*> argv;
  for (const std::string& word : words) {
    argv.push_back(word.c_str());
  }
  try {
    app.parse(static_cast<int>(argv.size()), argv.data());
  } catch (const CLI::ParseError& error) {
    return UsageError{Explain(error, app)};
  }
  // Help is tested before version and before any value or unknown option. So "--help --jobs=x
  // --bogus" shows the help.
  if (read.help) return ShowHelp{};
  if (read.version) return ShowVersion{};

  for (const std::string& extra : app.remaining()) {
    // "--" itself is kept by CLI11; what follows it went to the logs.
    if (extra != "--") {
      return UsageError{"unknown option " + Quoted(extra)};
    }
  }
  // "auto" is accepted without a lookup and leaves InputEncoding empty, the same as leaving
  // --encoding out.
  if (app.count("--encoding") > 0 && encoding != kAutomatic) {
    options.InputEncoding = FindEncoding(encoding);
    if (!options.InputEncoding) {
      return UsageError{"unknown encoding " + Quoted(encoding) +
                        " (auto, shift-jis, utf-8, euc-jp or iso-2022-jp)"};
    }
  }
  if (app.count("--format") > 0) {
    const std::optional<OutputFormat> found = FormatNamed(format);
    if (!found) {
      return UsageError{"unknown format " + Quoted(format) + " (" + FormatNames() + ")"};
    }
    options.Format = *found;
  }
  if (app.count("--output") > 0) {
    // An empty name, from "-o ''" or "--output=", is refused. "-" is stored as given; the sqlite
    // check below takes it as standard output.
    if (output.empty()) {
      return UsageError{"the output file's name is empty"};
    }
    options.Output = output;
  }
  if (app.count("--jobs") > 0) {
    unsigned n = 0;
    const auto [end, problem] = std::from_chars(jobs.data(), jobs.data() + jobs.size(), n);
    // "0" is refused too: a Jobs of 0 is what ThreadsFor reads as one thread per processor, which
    // comes from leaving --jobs out.
    if (problem != std::errc{} || end != jobs.data() + jobs.size() || n == 0 || n > kMostJobs) {
      return UsageError{"invalid number of jobs " + Quoted(jobs) + " (1 to " +
                        std::to_string(kMostJobs) + ")"};
    }
    options.Jobs = n;
  }
  if (app.count("--by") > 0) {
    const auto* found = std::ranges::find(kPeriodNames, std::string_view(by));
    if (found == kPeriodNames.end()) {
      return UsageError{"invalid period " + Quoted(by) + " for --by (year or month)"};
    }
    // kPeriodNames has two entries, so a match that is not the first is "month".
    options.Split = found == kPeriodNames.begin() ? By::kYear : By::kMonth;
  }
  // ParseRange gets the text only when the option was used. An absent option and one given an
  // empty value thus reach it differently.
  const auto given = [&app](const char* name, const std::string& text) {
    return app.count(name) > 0 ? std::optional<std::string_view>(text) : std::nullopt;
  };
  auto range = ParseRange(given("--since", since), given("--until", until));
  if (const auto* error = std::get_if<RangeError>(&range)) return UsageError{error->Message};
  options.Range = std::get<DateRange>(range);
  if (app.count("--top") > 0) {
    std::int32_t n = 0;
    const auto [end, problem] = std::from_chars(top.data(), top.data() + top.size(), n);
    // A number too big for int32 fails in from_chars with result_out_of_range. "0" and negatives
    // fail n < 1, so a Top of 0 keeps meaning all users.
    if (problem != std::errc{} || end != top.data() + top.size() || n < 1 || n > kMostTop) {
      return UsageError{"invalid number of users " + Quoted(top) + " for --top (1 or more)"};
    }
    options.Top = n;
  }
  // A given but empty key is refused here. An absent one leaves PseudonymKey empty, which the run
  // reads as none given.
  if (app.count("--pseudonymize") > 0 && options.PseudonymKey.empty()) {
    return UsageError{"the key of --pseudonymize is empty"};
  }
  if (app.count("--pseudonymize-key-file") > 0) {
    if (read.keyFile.empty()) {
      return UsageError{"the name of the --pseudonymize-key-file is empty"};
    }
    // Only one source of key is taken; the two options are never merged or ranked.
    if (app.count("--pseudonymize") > 0) {
      return UsageError{"--pseudonymize and --pseudonymize-key-file both give a key; give one"};
    }
    options.PseudonymKeyFile = read.keyFile;
  }
  if (app.count("--title") > 0 && options.Title.empty()) {
    return UsageError{"the title is empty"};
  }
  // These are the traits of the format chosen above. The checks below ask them which options that
  // format takes.
  const FormatTraits& traits = TraitsOf(options.Format);
  // Runs before the table is read. So --search with --table gets the search's own refusal, not one
  // of the table's.
  if (auto error = SearchOptions(app, read, options)) return *error;
  if (!options.Title.empty() && !traits.TakesTitle) {
    return UsageError{"--title goes with --format=" + FormatNames(&FormatTraits::TakesTitle)};
  }
  const bool tableGiven = app.count("--table") > 0;
  // "messages" is tested before TableNamed and sets MessageTable, leaving Shown at its default.
  if (tableGiven && table == kMessageTableName) {
    if (auto error = MessageTableOptions(options, traits)) return *error;
  } else if (tableGiven) {
    const std::optional<Table> found = TableNamed(table);
    if (!found) {
      return UsageError{"unknown table " + Quoted(table) + " (" + TableNames() + ")"};
    }
    options.Shown = *found;
  }
  // This test also covers --table=messages, which MessageTableOptions has already refused with
  // --messages.
  if (tableGiven && options.Messages) {
    return UsageError{"--table chooses a table of the ranking; it does not go with --messages"};
  }
  if (tableGiven && !traits.TakesTable) {
    return UsageError{"--table goes with --format=" + FormatNames(&FormatTraits::TakesTable) +
                      "; the page shows every table"};
  }
  // Runs only now that Shown holds the chosen table.
  if (auto error = WordsOptions(app, read, options)) return *error;
  // --table=handles --top=5 fails here, naming handles. The users table and the word tables pass
  // on to the next test.
  if (options.Top != 0 && options.Shown != Table::kUsers && !IsWordTable(options.Shown)) {
    return UsageError{"--top goes with the users table and the tables of words, not with --table=" + table};
  }
  // With a word table, --top passes whatever the format. With the users table it needs a format
  // whose traits take --top, and no --messages.
  if (options.Top != 0 && !IsWordTable(options.Shown) && (options.Messages || !traits.TakesTop)) {
    return UsageError{"--top goes with the ranking of --format=" + FormatNames(&FormatTraits::TakesTop)};
  }
  if (options.ShiftJis && !traits.TakesShiftJis) {
    return UsageError{"--sjis goes with --format=" + FormatNames(&FormatTraits::TakesShiftJis) + " only"};
  }
  if (options.Messages && !traits.TakesMessages) {
    return UsageError{"--messages comes as " + FormatNames(&FormatTraits::TakesMessages) + ", not as " +
                      std::string(traits.Name)};
  }
  // sqlite writes a database file, so both a missing -o and -o - are refused.
  if (options.Format == OutputFormat::kSqlite && (!options.Output || *options.Output == "-")) {
    return UsageError{"--format=sqlite writes a database file, never to standard output; name it with -o FILE"};
  }
  std::vector<std::string> names = options.FilesFrom;
  // The lists come first, then the logs. names only serves RefuseNames, which judges them all
  // together.
  names.insert(names.end(), options.Logs.begin(), options.Logs.end());
  if (const std::optional<std::string> why = RefuseNames(names)) {
    return UsageError{*why};
  }
  // A list name is tested for emptiness only after RefuseNames has seen every name.
  if (std::ranges::any_of(options.FilesFrom, &std::string::empty)) {
    return UsageError{"the name of a --files-from list is empty"};
  }
  if (options.NullNames && options.FilesFrom.empty()) {
    return UsageError{"--null goes with --files-from"};
  }
  // A --files-from alone is enough, since its lists give the logs.
  if (options.Logs.empty() && options.FilesFrom.empty()) {
    return UsageError{"no log given"};
  }
  return options;
}

unsigned ThreadsFor(const Options& options) noexcept {
  if (options.Jobs != 0) return options.Jobs;
  // hardware_concurrency returns 0 when the count cannot be known, and one thread is used then.
  const unsigned processors = std::thread::hardware_concurrency();
  return processors == 0 ? 1 : processors;
}

}  // namespace zunkaro
