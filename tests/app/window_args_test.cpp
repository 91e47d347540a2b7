// The window's command line, `zunkaro [LOG]`, read before Qt starts.
#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "app/window_args.hpp"
#include "support/case_name.hpp"

namespace zunkaro::testing {
namespace {

// Checks how the window's command line is read and answered. ParseWindowArgs turns the arguments
// into one of four results: a StartWindow naming logs, an optional no-settings flag and an
// optional DateRange; a request for help; a request for the version; or a WindowUsageError
// carrying a message. Each parsed result is compared whole with its expected value.
// AnswerWithoutWindow then turns each result into output and an exit code. It writes to two
// temporary files that stand in for the output and error streams, and Contents reads those files
// back.
struct ArgsCase {
  std::string Name;
  std::vector<const char*> Args;
  WindowArgs Expected;
};

class WindowArgsTest : public ::testing::TestWithParam<ArgsCase> {};

TEST_P(WindowArgsTest, Reads) {
  const WindowArgs parsed = ParseWindowArgs(GetParam().Args);
  // On a usage error the parser's message goes into the failure output, so a wrong case shows what
  // the parser said.
  if (const auto* error = std::get_if<WindowUsageError>(&parsed)) {
    EXPECT_EQ(parsed, GetParam().Expected) << error->Message;
  } else {
    EXPECT_EQ(parsed, GetParam().Expected);
  }
}

// In Range, "--since=1996" starts on 1 January, and "--until 1997-02" ends on the month's last
// day, 28 February. An option's value may follow '=' or come as the next argument.
INSTANTIATE_TEST_SUITE_P(
    Lines, WindowArgsTest,
    ::testing::Values(
        ArgsCase{"Nothing", {}, StartWindow{}},
        ArgsCase{"OneLog", {"forum.log"}, StartWindow{{"forum.log"}}},
        ArgsCase{"FullPathWithSpaces", {"/home/u/My Logs/a b.log"}, StartWindow{{"/home/u/My Logs/a b.log"}}},
        ArgsCase{"LogAfterDashDash", {"--", "-x.log"}, StartWindow{{"-x.log"}}},
        ArgsCase{"SeveralLogsInOrder", {"b.log", "a.log", "forum"}, StartWindow{{"b.log", "a.log", "forum"}}},
        ArgsCase{"NoSettings", {"--no-settings", "a.log"}, StartWindow{{"a.log"}, true}},
        ArgsCase{"Help", {"--help"}, ShowWindowHelp{}},
        ArgsCase{"ShortHelp", {"-h"}, ShowWindowHelp{}},
        ArgsCase{"HelpWinsOverALog", {"forum.log", "--help"}, ShowWindowHelp{}},
        ArgsCase{"Version", {"--version"}, ShowWindowVersion{}},
        ArgsCase{"UnknownOption", {"--bogus", "a.log"}, WindowUsageError{"unknown option '--bogus'"}},
        ArgsCase{"QtOptionsAreNotTaken", {"-platform", "xcb"}, WindowUsageError{"unknown option '-platform'"}},
        ArgsCase{"EmptyName", {""}, WindowUsageError{"a log's name is empty"}},
        ArgsCase{"StandardInput", {"-"},
                 WindowUsageError{"the window cannot read standard input; name a log file"}},
        // A date range as zunkaro-report reads it: a year from its first
        // day, a month to its last.
        ArgsCase{"Range",
                 {"--since=1996", "--until", "1997-02", "forum.zip"},
                 StartWindow{{"forum.zip"}, false, DateRange{RealDate{1996, 1, 1}, RealDate{1997, 2, 28}}}},
        ArgsCase{"SinceAlone", {"--since=1996-04-02", "a.log"},
                 StartWindow{{"a.log"}, false, DateRange{RealDate{1996, 4, 2}, std::nullopt}}},
        ArgsCase{"NotADate", {"--until=1997-13", "a.log"},
                 WindowUsageError{"invalid date '1997-13' for --until (YYYY, YYYY-MM or YYYY-MM-DD)"}},
        ArgsCase{"RangeBackwards", {"--since=1998", "--until=1997", "a.log"},
                 WindowUsageError{"--since 1998 comes after --until 1997"}}),
    CaseName{});

// What a stream got, read back from its start.
std::string Contents(std::FILE* stream) {
  // Writes leave the position at the end, so the stream is rewound first. The whole stream is
  // read, including text written by earlier calls.
  std::rewind(stream);
  std::string text;
  for (int c = std::fgetc(stream); c != EOF; c = std::fgetc(stream)) {
    text += static_cast<char>(c);
  }
  return text;
}

// The deleter closes the stream when the File leaves scope, and ignores what fclose returns.
struct FileCloser {
  void operator()(std::FILE* file) const { (void)std::fclose(file); }
};
using File = std::unique_ptr<std::FILE, FileCloser>;

TEST(AnswerWithoutWindowTest, HelpVersionAndUsageErrorsAsGnuToolsGiveThem) {
  const File out(std::tmpfile());
  const File err(std::tmpfile());
  ASSERT_TRUE(out && err);

  EXPECT_EQ(AnswerWithoutWindow(ShowWindowHelp{}, out.get(), err.get()), 0);
  const std::string help = Contents(out.get());
  EXPECT_TRUE(help.starts_with("Usage: zunkaro [OPTION]... [LOG]...\n")) << help;
  EXPECT_NE(help.find("--version"), std::string::npos) << help;
  EXPECT_NE(help.find("--no-settings"), std::string::npos) << help;
  EXPECT_NE(help.find("--since=DATE"), std::string::npos) << help;

  EXPECT_EQ(AnswerWithoutWindow(ShowWindowVersion{}, out.get(), err.get()), 0);
  // out still holds the help text, so the version is whatever was written after it.
  const std::string version = Contents(out.get()).substr(help.size());
  EXPECT_TRUE(version.starts_with("zunkaro (Zunkaro) ")) << version;
  EXPECT_TRUE(version.ends_with("\n")) << version;
  for (const char c : version) {
    EXPECT_TRUE(c == '\n' || (c >= ' ' && c <= '~')) << "not plain ASCII: " << version;
  }
  // Neither help nor version writes anything to the error stream.
  EXPECT_EQ(Contents(err.get()), "");

  // A usage error returns exit code 2. It writes the message and a hint to run --help to err,
  // which was empty until now.
  EXPECT_EQ(AnswerWithoutWindow(WindowUsageError{"unknown option '--x'"}, out.get(), err.get()), 2);
  EXPECT_EQ(Contents(err.get()),
            "zunkaro: unknown option '--x'\nTry 'zunkaro --help' for more information.\n");

  // A StartWindow gets no answer, which is the nullopt result. The caller takes that as the signal
  // to go on and open the window.
  EXPECT_EQ(AnswerWithoutWindow(StartWindow{{"a.log"}}, out.get(), err.get()), std::nullopt);
}

// Every write to /dev/full fails for lack of space. Help that cannot be printed therefore also
// ends with code 2, plus a line on err naming standard output and the reason.
TEST(AnswerWithoutWindowTest, HelpThatCannotBeWrittenSaysWhy) {
  const File full(std::fopen("/dev/full", "w"));
  const File err(std::tmpfile());
  ASSERT_TRUE(full && err);
  EXPECT_EQ(AnswerWithoutWindow(ShowWindowHelp{}, full.get(), err.get()), 2);
  EXPECT_EQ(Contents(err.get()), "zunkaro: standard output: No space left on device\n");
}

}  // namespace
}  // namespace zunkaro::testing
