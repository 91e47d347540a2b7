/*
 * Tests the command-line parser by passing word lists through ParseArgs and comparing the whole
 * ParsedArgs result (options, a help or version answer, or a usage error) with the expected value.
 * Three table-driven suites share one test body: runs that yield Options, answers that yield help
 * or version, and refusals whose exact message is fixed. An expected Options starts from Logs(),
 * which sets only the logs, and With() then applies a lambda that sets just the fields the words
 * change. A property test then pairs every value-taking option the parser reports with awkward
 * values in both spellings. A last test checks that the help text lists each option.
 */
#include "cli/parse_args.hpp"

#include <gtest/gtest.h>

#include <algorithm>

#include <string>
#include <vector>

#include "support/case_name.hpp"

namespace zunkaro {

// Found by argument-dependent lookup, so failures show the message.
void PrintTo(const UsageError& error, std::ostream* os);
// Prints only the message, so a failed comparison of two refusals shows the two texts side by side
// instead of raw bytes.
void PrintTo(const UsageError& error, std::ostream* os) { *os << error.Message; }

namespace {

// Every other field keeps its default, so an expectation built from this alone also claims that no
// other option took effect.
Options Logs(std::vector<std::string> logs) {
  Options options;
  options.Logs = std::move(logs);
  return options;
}

// Takes the options by value and changes the copy, so a case can state its expectation inline,
// inside the Values list, without a named variable.
template <typename Change>
Options With(Options options, Change change) {
  change(options);
  return options;
}

// One row of a table: the words after the program name, with no program name first, and the
// ParsedArgs they must give, compared whole with ==.
struct ArgsCase {
  const char* Name;
  // Prints the case's name instead of its vectors, so a failing row is named in the output.
  friend void PrintTo(const ArgsCase& c, std::ostream* os) { *os << c.Name; }
  std::vector<std::string> Args;
  ParsedArgs Expected;
};

class ParseArgsTest : public ::testing::TestWithParam<ArgsCase> {};

TEST_P(ParseArgsTest, Reads) {
  // The pointers point into the stored parameter, which GetParam returns by reference, so they
  // stay valid through the ParseArgs call.
  std::vector<const char*> argv;
  for (const std::string& a : GetParam().Args) argv.push_back(a.c_str());
  EXPECT_EQ(ParseArgs(argv), GetParam().Expected);
}

// Cases that yield Options: "-" and "" stay logs, "--" makes the words after it logs, a repeated
// single value keeps the last one (csv then html gives html), and --encoding=auto leaves the
// encoding as if it had not been given.
INSTANTIATE_TEST_SUITE_P(
    Runs, ParseArgsTest,
    ::testing::Values(
        ArgsCase{"OneLog", {"a.log"}, Logs({"a.log"})},
        ArgsCase{"LogsInOrderStdinAndEmpty", {"b", "-", "", "a"}, Logs({"b", "-", "", "a"})},
        ArgsCase{"DashDashEndsOptions", {"--", "--sjis", "-"}, Logs({"--sjis", "-"})},
        ArgsCase{"OptionsAmongLogs", {"a", "--sjis", "b"},
                 With(Logs({"a", "b"}), [](Options& o) { o.ShiftJis = true; })},
        ArgsCase{"ValueJoinedOrApart", {"--format=json", "a", "--encoding", "EUCJP"},
                 With(Logs({"a"}),
                      [](Options& o) {
                        o.Format = OutputFormat::kJson;
                        o.InputEncoding = Encoding::kEucJp;
                      })},
        ArgsCase{"LastValueWins", {"--format=csv", "--format", "html", "a"},
                 With(Logs({"a"}), [](Options& o) { o.Format = OutputFormat::kHtml; })},
        ArgsCase{"PseudonymKeyApart", {"--pseudonymize", "k e y", "a"},
                 With(Logs({"a"}), [](Options& o) { o.PseudonymKey = "k e y"; })},
        ArgsCase{"PseudonymKeyFile", {"--pseudonymize-key-file", "forum.key", "a"},
                 With(Logs({"a"}), [](Options& o) { o.PseudonymKeyFile = "forum.key"; })},
        ArgsCase{"TitleOfJson", {"--format=json", "--title=<Forum> \"97\"", "a"},
                 With(Logs({"a"}),
                      [](Options& o) {
                        o.Format = OutputFormat::kJson;
                        o.Title = "<Forum> \"97\"";
                      })},
        ArgsCase{"AutoIsNoEncoding", {"--encoding=jis", "--encoding=auto", "a"}, Logs({"a"})},
        ArgsCase{"ShortOptions", {"-j4", "-v", "-o", "out.txt", "a"},
                 With(Logs({"a"}),
                      [](Options& o) {
                        o.Jobs = 4;
                        o.Verbose = true;
                        o.Output = "out.txt";
                      })},
        ArgsCase{"LongOptions",
                 {"--jobs", "2", "--verbose", "--output=r.json", "--merge", "--messages",
                  "--format=json", "a", "--unique", "b"},
                 With(Logs({"a", "b"}),
                      [](Options& o) {
                        o.Jobs = 2;
                        o.Verbose = true;
                        o.Output = "r.json";
                        o.Merge = true;
                        o.Unique = true;
                        o.Messages = true;
                        o.Format = OutputFormat::kJson;
                      })},
        ArgsCase{"History",
                 {"--by=month", "--since", "1997", "--until=1998-02", "--top=10", "a"},
                 With(Logs({"a"}),
                      [](Options& o) {
                        o.Split = By::kMonth;
                        // A bare year starts on its first day, and a year-month ends on that
                        // month's last day: "1997" becomes 1997-01-01, and "1998-02" becomes
                        // 1998-02-28 because 1998 is not a leap year.
                        o.Range = {RealDate{1997, 1, 1}, RealDate{1998, 2, 28}};
                        o.Top = 10;
                      })},
        ArgsCase{"Inputs",
                 {"--files-from", "list", "-0", "--include=*.LOG", "--include", "*.txt",
                  "--files-from=-"},
                 With(Logs({}),
                      [](Options& o) {
                        // List options add to their list and keep the order of the words, unlike
                        // --format, where the last value wins; "-0" is accepted here because
                        // --files-from is given, and "-" counts as one use of standard input.
                        o.FilesFrom = {"list", "-"};
                        o.NullNames = true;
                        o.Include = {"*.LOG", "*.txt"};
                      })},
        // A list option takes one value at each use: the words after it
        // are logs, whichever way its value is given.
        ArgsCase{"IncludeTakesOneValue", {"--merge", "a.log", "--include=*.log", "b.log"},
                 With(Logs({"a.log", "b.log"}),
                      [](Options& o) {
                        o.Merge = true;
                        o.Include = {"*.log"};
                      })},
        ArgsCase{"IncludeApartTakesOneValue", {"--include", "*.log", "b.log", "c.log"},
                 With(Logs({"b.log", "c.log"}), [](Options& o) { o.Include = {"*.log"}; })},
        ArgsCase{"FilesFromTakesOneValue", {"--files-from=list", "a.log", "--files-from", "more",
                                            "b.log"},
                 With(Logs({"a.log", "b.log"}), [](Options& o) { o.FilesFrom = {"list", "more"}; })},
        ArgsCase{"ListOptionBeforeDashDash", {"--include", "*.txt", "--", "--include"},
                 With(Logs({"--include"}), [](Options& o) { o.Include = {"*.txt"}; })},
        ArgsCase{"OneDayRange", {"--since=2000-02-29", "--until=2000-02-29", "--by=year", "a"},
                 With(Logs({"a"}),
                      [](Options& o) {
                        o.Split = By::kYear;
                        // A range of one day is allowed; 2000-02-29 exists because 2000 is a leap
                        // year, while UntilNoSuchDay below refuses 1997-02-29.
                        o.Range = {RealDate{2000, 2, 29}, RealDate{2000, 2, 29}};
                      })},
        ArgsCase{"TableOfTopics", {"--table=topics", "--format=csv", "a"},
                 With(Logs({"a"}),
                      [](Options& o) {
                        o.Shown = Table::kTopics;
                        o.Format = OutputFormat::kCsv;
                      })},
        ArgsCase{"TableLastWins", {"--table", "handles", "--table=activity", "--by=year", "a"},
                 With(Logs({"a"}),
                      [](Options& o) {
                        // The last --table wins, whether its value is joined or apart.
                        o.Shown = Table::kActivity;
                        o.Split = By::kYear;
                      })},
        ArgsCase{"TableOfUsersWithTop", {"--table=users", "--top=3", "a"},
                 With(Logs({"a"}), [](Options& o) { o.Top = 3; })},
        ArgsCase{"ShiftJisCsv", {"--sjis", "--format=csv", "a"},
                 With(Logs({"a"}),
                      [](Options& o) {
                        // --sjis is accepted with csv; ShiftJisNotText and ShiftJisHtml below show
                        // json and html refused. The users-table row above sets only Top, so
                        // --table=users gives the same Options as giving no --table.
                        o.ShiftJis = true;
                        o.Format = OutputFormat::kCsv;
                      })}),
    testing::CaseName{});

// Help and version are answered wherever they stand among the logs, and help given first still
// wins over a format value the parser would otherwise refuse.
INSTANTIATE_TEST_SUITE_P(
    Answers, ParseArgsTest,
    ::testing::Values(ArgsCase{"Help", {"--help"}, ShowHelp{}},
                      ArgsCase{"ShortHelpAfterLogs", {"a", "-h"}, ShowHelp{}},
                      ArgsCase{"HelpOverAWrongOption", {"--help", "--format=xml"}, ShowHelp{}},
                      ArgsCase{"Version", {"a", "--version"}, ShowVersion{}}),
    testing::CaseName{});

// Each refusal pins its exact message. A missing value after "-o" is reported under the long name
// --output, "-2" after "-j" is taken as the value rather than read as an option, and a number too
// large to fit, such as 99999999999, is quoted as it was given.
INSTANTIATE_TEST_SUITE_P(
    Refusals, ParseArgsTest,
    ::testing::Values(
        ArgsCase{"NoLog", {}, UsageError{"no log given"}},
        ArgsCase{"NullWithoutList", {"-0", "a"}, UsageError{"--null goes with --files-from"}},
        ArgsCase{"StandardInputTwice", {"--files-from=-", "-"},
                 UsageError{"standard input ('-') can be read only once"}},
        ArgsCase{"EmptyListName", {"--files-from="},
                 UsageError{"the name of a --files-from list is empty"}},
        ArgsCase{"OnlyOptions", {"--sjis"}, UsageError{"no log given"}},
        ArgsCase{"UnknownLong", {"--utf16", "a"}, UsageError{"unknown option '--utf16'"}},
        ArgsCase{"UnknownShort", {"a", "-x"}, UsageError{"unknown option '-x'"}},
        ArgsCase{"MissingValue", {"a", "--format"},
                 UsageError{"option '--format' requires an argument"}},
        ArgsCase{"MissingInclude", {"a", "--include"},
                 UsageError{"option '--include' requires an argument"}},
        ArgsCase{"MissingShortValue", {"a", "-o"},
                 UsageError{"option '--output' requires an argument"}},
        ArgsCase{"UnknownFormat", {"--format=xml", "a"},
                 UsageError{"unknown format 'xml' (text, json, csv, html or sqlite)"}},
        ArgsCase{"UnknownEncoding", {"--encoding=latin1", "a"},
                 UsageError{"unknown encoding 'latin1' (auto, shift-jis, utf-8, euc-jp or "
                            "iso-2022-jp)"}},
        ArgsCase{"EmptyEncoding", {"--encoding=", "a"},
                 UsageError{"unknown encoding '' (auto, shift-jis, utf-8, euc-jp or "
                            "iso-2022-jp)"}},
        ArgsCase{"ZeroJobs", {"-j0", "a"}, UsageError{"invalid number of jobs '0' (1 to 1024)"}},
        ArgsCase{"WordJobs", {"--jobs=many", "a"},
                 UsageError{"invalid number of jobs 'many' (1 to 1024)"}},
        ArgsCase{"NegativeJobs", {"-j", "-2", "a"},
                 UsageError{"invalid number of jobs '-2' (1 to 1024)"}},
        ArgsCase{"HugeJobs", {"-j", "99999999999", "a"},
                 UsageError{"invalid number of jobs '99999999999' (1 to 1024)"}},
        ArgsCase{"EmptyOutput", {"--output=", "a"}, UsageError{"the output file's name is empty"}},
        ArgsCase{"ShiftJisNotText", {"--sjis", "--format=json", "a"},
                 UsageError{"--sjis goes with --format=text or csv only"}},
        ArgsCase{"MessagesAsHtml", {"--messages", "--format=html", "a"},
                 UsageError{"--messages comes as text, json or csv, not as html"}},
        ArgsCase{"UnknownTable", {"--table=posters", "a"},
                 UsageError{"unknown table 'posters' (users, handles, topics, activity, words, user-words or faces)"}},
        ArgsCase{"TableWithMessages", {"--messages", "--table=users", "a"},
                 UsageError{"--table chooses a table of the ranking; it does not go with --messages"}},
        ArgsCase{"TableAsHtml", {"--format=html", "--table=topics", "a"},
                 UsageError{"--table goes with --format=text, json or csv; the page shows every table"}},
        ArgsCase{"TopOfAnotherTable", {"--top=5", "--table=handles", "a"},
                 UsageError{"--top goes with the users table and the tables of words, not with --table=handles"}},
        ArgsCase{"ByWeek", {"--by=week", "a"},
                 UsageError{"invalid period 'week' for --by (year or month)"}},
        ArgsCase{"SinceMonthThirteen", {"--since=1997-13", "a"},
                 UsageError{"invalid date '1997-13' for --since (YYYY, YYYY-MM or YYYY-MM-DD)"}},
        ArgsCase{"SinceTwoDigitYear", {"--since=97", "a"},
                 UsageError{"invalid date '97' for --since (YYYY, YYYY-MM or YYYY-MM-DD)"}},
        ArgsCase{"UntilNoSuchDay", {"--until", "1997-02-29", "a"},
                 UsageError{"invalid date '1997-02-29' for --until (YYYY, YYYY-MM or YYYY-MM-DD)"}},
        ArgsCase{"SinceAfterUntil", {"--since=1998", "--until=1997-12-31", "a"},
                 UsageError{"--since 1998 comes after --until 1997-12-31"}},
        ArgsCase{"TopZero", {"--top=0", "a"},
                 UsageError{"invalid number of users '0' for --top (1 or more)"}},
        ArgsCase{"TopNegative", {"--top=-1", "a"},
                 UsageError{"invalid number of users '-1' for --top (1 or more)"}},
        ArgsCase{"TopAsJson", {"--top=3", "--format=json", "a"},
                 UsageError{"--top goes with the ranking of --format=text or html"}},
        ArgsCase{"ShiftJisHtml", {"--sjis", "--format=html", "a"},
                 UsageError{"--sjis goes with --format=text or csv only"}},
        ArgsCase{"PseudonymizeWithoutKey", {"a", "--pseudonymize"},
                 UsageError{"option '--pseudonymize' requires an argument"}},
        ArgsCase{"PseudonymizeEmptyKey", {"--pseudonymize=", "a"},
                 UsageError{"the key of --pseudonymize is empty"}},
        ArgsCase{"KeyAndKeyFile", {"--pseudonymize-key-file=k", "--pseudonymize=x", "a"},
                 UsageError{"--pseudonymize and --pseudonymize-key-file both give a key; give one"}},
        ArgsCase{"EmptyKeyFileName", {"--pseudonymize-key-file=", "a"},
                 UsageError{"the name of the --pseudonymize-key-file is empty"}},
        ArgsCase{"EmptyTitle", {"--format=html", "--title=", "a"}, UsageError{"the title is empty"}},
        ArgsCase{"TitleOfText", {"--title=T", "a"}, UsageError{"--title goes with --format=json, html or sqlite"}}),
    testing::CaseName{});

// What a command line gives, as text: the message of a usage error, or
// every value an option keeps as it is given.
std::string Seen(const ParsedArgs& parsed) {
  // A refusal gives only its message. A refused value is usually quoted in that message (for
  // example, "invalid number of jobs 'abc=' (1 to 1024)"), so the value check below still finds
  // the whole value there.
  if (const auto* error = std::get_if<UsageError>(&parsed)) return error->Message;
  const Options* options = std::get_if<Options>(&parsed);
  // Help and version give an empty text, so a value that turned the parse into either of them
  // fails the find check in the test below.
  if (options == nullptr) return {};
  // Output holds a path and is turned into a string. An absent optional adds an empty field, and
  // each field ends in a newline so that two values cannot join into a false match.
  std::string seen = options->Output.value_or("").string() + "\n" + options->PseudonymKey + "\n" +
                     options->PseudonymKeyFile.value_or("") + "\n" + options->Title + "\n" +
                     options->Search.value_or("") + "\n";
  for (const std::string& name : options->FilesFrom) seen += name + "\n";
  for (const std::string& glob : options->Include) seen += glob + "\n";
  return seen;
}

// Every option that takes a value, as the parser lists them, takes it whole
// in both spellings ("--opt=V" and "--opt V", "-oV" and "-o V"), whatever it
// ends with, holds or begins with: a key made by base64 ends in "=". The
// value is never cut, never read as an option or the "--" that ends them,
// and never leaves a log behind.
TEST(ParseArgsValueTest, EveryOptionTakesItsValueWhole) {
  // The loop that follows makes sure the reported list includes these known options, so an entry
  // dropped from it cannot quietly go untested.
  const std::vector<std::string> names = OptionsTakingValues();
  for (const char* name : {"--output", "-o", "--jobs", "-j", "--pseudonymize", "--pseudonymize-key-file",
                           "--title", "--files-from", "--include", "--since"}) {
    EXPECT_NE(std::ranges::find(names, name), names.end()) << name;
  }
  for (const std::string& name : names) {
    // Covers values that end in "=", hold several "=", are only "=", begin with "==", hold spaces,
    // look like options, or are the "--" that ends options.
    for (const std::string value : {"abc=", "a=b=", "=", "==x", "k e y", "-x", "--sjis", "--title=T", "--"}) {
      const bool isLong = name.starts_with("--");
      // The joined form for a long option is "--name=value"; for a short option the value is glued
      // on, so "-j" with "--" gives "-j--". The leading "--format=json" lets --title be accepted
      // rather than refused for text.
      std::vector<std::string> joined{"--format=json", isLong ? name + "=" + value : name + value, "a"};
      std::vector<std::string> apart{"--format=json", name, value, "a"};
      std::vector<const char*> joinedArgv;
      for (const std::string& word : joined) joinedArgv.push_back(word.c_str());
      std::vector<const char*> apartArgv;
      for (const std::string& word : apart) apartArgv.push_back(word.c_str());
      const ParsedArgs parsed = ParseArgs(apartArgv);
      // Both spellings must give the same result, whether that is the same Options or the same
      // refusal.
      EXPECT_EQ(ParseArgs(joinedArgv), parsed) << name << " " << value;
      EXPECT_NE(Seen(parsed).find(value), std::string::npos) << name << " " << value << ": " << Seen(parsed);
      if (const auto* options = std::get_if<Options>(&parsed)) {
        // Exactly the log "a" must remain: the value was not left behind as a log, and "a" was not
        // taken as a second value.
        EXPECT_EQ(options->Logs, std::vector<std::string>{"a"}) << name << " " << value;
      }
    }
  }
}

// Every option the parser knows starts a line of the help, spelt as it is
// given: "  -o, --output=FILE", "      --merge  ".
TEST(ParseArgsHelpTest, DocumentsEveryOption) {
  const std::vector<CommandOption> options = CommandOptions();
  // A floor on the count keeps an empty or cut-down list from passing the loop without checking
  // anything.
  EXPECT_GE(options.size(), 20U);
  for (const CommandOption& option : options) {
    // Without a long name, the expected line would be malformed, so the test stops here and names
    // the short option.
    ASSERT_FALSE(option.Long.empty()) << "-" << option.Short;
    // The leading newline forces the match to the start of a help line. With Short "o", Long
    // "output" and a value, the line is "\n  -o, --output="; without a short name, six spaces come
    // before "--merge ".
    std::string line = "\n";
    if (option.Short.empty()) {
      line.append(6, ' ');
    } else {
      line.append("  -").append(option.Short).append(", ");
    }
    // The closing "=" or space keeps "--pseudonymize=" from matching the start of
    // "--pseudonymize-key-file=".
    line.append("--").append(option.Long).append(option.TakesValue ? "=" : " ");
    EXPECT_NE(HelpText().find(line), std::string_view::npos) << line;
  }
  // The help must also name the key's environment variable and describe the exit status.
  for (const char* also : {"ZUNKARO_PSEUDONYM_KEY", "Exit status"}) {
    EXPECT_NE(HelpText().find(also), std::string_view::npos) << also;
  }
}

}  // namespace
}  // namespace zunkaro
