// The command over folders, lists and archives: the same reports as for the
// logs they hold, and an output that never replaces an input.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "cli/command_run.hpp"
#include "cli/report_command.hpp"
#include "support/case_name.hpp"
#include "support/log_builder.hpp"
#include "support/made_archives.hpp"

namespace zunkaro {
namespace {

using testing::MadeArchives;
using testing::ReadFileBytes;
using testing::TempFile;

using Result = testing::CommandResult;

Result RunWith(const std::vector<std::string>& args) { return testing::RunCommand(args); }

std::string Made(const std::string& name) { return (MadeArchives() / name).string(); }

// The three pieces of the sample log merged: the report every form gives.
const std::vector<std::string> kPieces = {"pieces/1.log", "pieces/2.log", "pieces/3.log"};

struct FormCase {
  const char* Name;
  std::vector<std::string> Args;
  std::string Said = {};  // on standard error, after the fixtures' folder
  friend void PrintTo(const FormCase& c, std::ostream* os) { *os << c.Name; }
};

class MergedFormTest : public ::testing::TestWithParam<FormCase> {};

// Merged, each form gives byte for byte the merged report of its logs in
// path order.
TEST_P(MergedFormTest, IsTheMergedReportOfItsLogs) {
  std::vector<std::string> pieces = {"--merge"};
  for (const std::string& piece : kPieces) pieces.push_back(Made(piece));
  const Result expected = RunWith(pieces);
  ASSERT_EQ(expected.Status, kExitReport);
  std::vector<std::string> args = {"--merge"};
  for (const std::string& arg : GetParam().Args) {
    args.push_back(arg.starts_with("-") ? arg : Made(arg));
  }
  const Result r = RunWith(args);
  EXPECT_EQ(r.Status, kExitReport) << r.Err;
  const std::string& said = GetParam().Said;
  EXPECT_EQ(r.Err, said.empty() ? "" : "zunkaro-report: " + Made(said) + "\n");
  EXPECT_EQ(r.Out, expected.Out);
}

INSTANTIATE_TEST_SUITE_P(
    Forms, MergedFormTest,
    // The folder's file that is no log is said, once, in a line.
    ::testing::Values(FormCase{"Folder", {"tree"}, "tree: 1 file passed over; -v names them"},
                      FormCase{"FileList", {"--files-from", "list.txt"}},
                      FormCase{"NulList", {"-0", "--files-from", "list0"}},
                      FormCase{"ShiftJisZip", {"sjis.zip"}},
                      FormCase{"LzhLevel0", {"level0.lzh"}},
                      FormCase{"LzhLevel2", {"level2.lzh"}},
                      FormCase{"LzhLh5", {"lh5.lzh"}},
                      FormCase{"TarGz", {"forum.tar.gz"}},
                      FormCase{"TarXz", {"forum.tar.xz"}},
                      FormCase{"LzhInsideZip", {"years.zip"}},
                      FormCase{"OnThreads", {"-j3", "years.zip"}}),
    testing::CaseName{});

// The lists name the pieces, as find would print them.
class Lists : public ::testing::Environment {
 public:
  void SetUp() override {
    std::ofstream lines(Made("list.txt"), std::ios::binary);
    std::ofstream nul(Made("list0"), std::ios::binary);
    for (const std::string& piece : kPieces) {
      lines << Made(piece) << '\n';
      nul << Made(piece) << '\0';
    }
  }
};
const auto* const kLists = ::testing::AddGlobalTestEnvironment(new Lists);

TEST(InputsCommandTest, CompressedLogGivesItsReport) {
  const Result sample = RunWith({ZUNKARO_SAMPLES "/sample.log"});
  for (const char* name : {"sample.log.gz", "sample.log.bz2", "sample.log.xz"}) {
    const Result r = RunWith({Made(name)});
    EXPECT_EQ(r.Status, kExitReport) << name;
    EXPECT_EQ(r.Out, sample.Out) << name;
  }
}

// Each member reports as a log named on the command line would, under its
// own heading, on one thread as on many.
TEST(InputsCommandTest, MembersReportEachUnderTheirName) {
  const Result one = RunWith({"-j1", Made("years.zip"), Made("junk.zip")});
  EXPECT_EQ(one.Status, kExitNoMessages);
  const std::string years = Made("years.zip");
  std::vector<std::string> headings;
  for (std::size_t at = 0; (at = one.Out.find("==> ", at)) != std::string::npos; ++at) {
    headings.push_back(one.Out.substr(at, one.Out.find('\n', at) - at));
  }
  EXPECT_EQ(headings, (std::vector<std::string>{
                          "==> " + years + ":1997.lzh:12月.log <==",
                          "==> " + years + ":1997.lzh:b.log <==",
                          "==> " + years + ":1998.lzh:01月.log <==",
                          "==> " + Made("junk.zip") + ":a.log <=="}));
  // junk.zip's a.log is a piece of years.zip's logs, counted twice.
  EXPECT_EQ(one.Err, "zunkaro-report: " + Made("junk.zip") + ":readme.doc: Cannot find messages.\n"
                     "zunkaro-report: 5 messages in 1 log repeat earlier ones; --unique counts each once\n");
  const Result many = RunWith({"-j4", Made("years.zip"), Made("junk.zip")});
  EXPECT_EQ(many.Out, one.Out);
  EXPECT_EQ(many.Err, one.Err);
  EXPECT_EQ(many.Status, one.Status);
}

// A list of NUL-ended names read without -0 is refused, named, before any
// log is read: read by lines it would give its first name alone.
// A log, a folder or an archive given twice, with --unique, reports byte
// for byte as given once, in every format, merged or not, on one thread as
// on three; only the line at the end tells of the repeats.
TEST(InputsCommandTest, UniqueInputGivenTwiceReportsAsGivenOnce) {
  const std::vector<std::vector<std::string>> forms = {
      {},
      {"--format=json"},
      {"--format=csv"},
      {"--format=html"},
      {"--messages"},
      {"--messages", "--format=json"},
      {"--by=year", "--format=json"},
      {"--merge"},
      {"--merge", "--format=json"},
      {"--merge", "--format=csv"},
      {"--merge", "--format=html"},
      {"--merge", "--by=month", "--format=html"}};
  for (const std::string& input : {std::string(ZUNKARO_SAMPLES "/sample.log"), Made("tree"), Made("years.zip")}) {
    for (const std::vector<std::string>& form : forms) {
      std::vector<std::string> args = form;
      args.push_back(input);
      const Result once = RunWith(args);
      ASSERT_EQ(once.Status, kExitReport) << input;
      // The folder's file that is no log is said once, however often the
      // folder is named.
      ASSERT_EQ(once.Err, input == Made("tree") ? "zunkaro-report: " + input + ": 1 file passed over; -v names them\n"
                                                : "");
      for (const char* jobs : {"-j1", "-j3"}) {
        std::vector<std::string> twice = args;
        twice.insert(twice.end(), {jobs, "--unique", input});
        const Result r = RunWith(twice);
        const std::string what = input + " " + jobs + " " + (form.empty() ? "" : form.back());
        EXPECT_EQ(r.Out, once.Out) << what;
        EXPECT_EQ(r.Status, once.Status) << what;
        EXPECT_TRUE(r.Err.starts_with(once.Err + "zunkaro-report: ") &&
                    r.Err.ends_with(" repeat earlier ones; each is counted once\n") &&
                    std::ranges::count(r.Err, '\n') == std::ranges::count(once.Err, '\n') + 1)
            << what << ": " << r.Err;
      }
    }
  }
  // The line counts the messages and the logs that repeat them: the
  // sample's 17 in its three pieces.
  const Result r = RunWith({"--unique", Made("years.zip"), Made("years.zip")});
  EXPECT_EQ(r.Err, "zunkaro-report: 17 messages in 3 logs repeat earlier ones; each is counted once\n");
}

TEST(InputsCommandTest, NulListWithoutNullIsRefused) {
  const Result r = RunWith({"--merge", "--files-from", Made("list0")});
  EXPECT_EQ(r.Status, kExitFailure);
  EXPECT_EQ(r.Out, "");
  EXPECT_EQ(r.Err, "zunkaro-report: " + Made("list0") +
                       ": holds a NUL byte, as a list of NUL-ended names does; read it with -0 "
                       "(--null)\n");
}

// --include takes one value: the log after it is still merged.
TEST(InputsCommandTest, IncludeLeavesTheNextLogALog) {
  const Result all = RunWith({"--merge", Made("pieces/1.log"), Made("pieces/2.log")});
  const Result r =
      RunWith({"--merge", Made("pieces/1.log"), "--include=*.log", Made("pieces/2.log")});
  EXPECT_EQ(r.Status, kExitReport) << r.Err;
  EXPECT_EQ(r.Out, all.Out);
}

// Under --sjis every heading is in code page 932 with the rest of the
// report: a member's name stored so comes out as it was stored.
TEST(InputsCommandTest, ShiftJisHeadingsAreCodePage932) {
  const Result r = RunWith({"--sjis", Made("years.zip")});
  EXPECT_EQ(r.Status, kExitReport) << r.Err;
  const std::string years = Made("years.zip");
  EXPECT_EQ(r.Out.find("==> " + years + ":1997.lzh:12\x8c\x8e.log <==\r\n"), 0U);
  EXPECT_NE(r.Out.find("\r\n\r\n==> " + years + ":1998.lzh:01\x8c\x8e.log <==\r\n"),
            std::string::npos);
  EXPECT_EQ(r.Out.find("月"), std::string::npos);
}

// A member that cannot be read is named with the reason and left out; the
// rest is still merged, and the status says so.
TEST(InputsCommandTest, MergeLeavesOutWhatCannotBeRead) {
  const Result r = RunWith({"--merge", Made("encrypted.zip"), Made("pieces/2.log"), Made("pieces/3.log")});
  EXPECT_EQ(r.Status, kExitFailure);
  EXPECT_EQ(r.Err, "zunkaro-report: " + Made("encrypted.zip") +
                       ":b.log: encrypted; extract it first\n");
  const Result rest = RunWith({"--merge", Made("pieces/1.log"), Made("pieces/2.log"), Made("pieces/3.log")});
  EXPECT_EQ(r.Out, rest.Out);
  EXPECT_EQ(RunWith({Made("empty")}).Status, kExitFailure);
}

// A folder that holds no log is an error that names what it passed over,
// merged or not, and -o writes no file; with -v each file is named too.
TEST(InputsCommandTest, FolderWithoutALogIsAnError) {
  const TempFile scratch("", "unused");
  const std::string report = (scratch.dir() / "report.txt").string();
  const std::string notes = Made("notes") + "/";
  const std::string said =
      "zunkaro-report: " + notes + ": no log or archive in this folder (1 file passed over: readme.md)\n";
  for (const std::vector<std::string>& args : {std::vector<std::string>{"--merge", notes},
                                              {notes},
                                              {"-o", report, notes},
                                              {"--merge", "--format=html", "-o", report, notes}}) {
    const Result r = RunWith(args);
    EXPECT_EQ(r.Status, kExitFailure) << args[0];
    EXPECT_EQ(r.Out, "");
    EXPECT_EQ(r.Err, said) << args[0];
  }
  EXPECT_FALSE(std::filesystem::exists(report));
  const Result verbose = RunWith({"-v", notes});
  EXPECT_EQ(verbose.Status, kExitFailure);
  EXPECT_EQ(verbose.Err, "zunkaro-report: " + notes + "readme.md: passed over: neither a log's name nor an archive\n" + said);
}

// Files a folder passes over are counted once on standard error; -v names
// each instead. The status stays that of the logs.
TEST(InputsCommandTest, FilesPassedOverAreSaid) {
  const Result r = RunWith({Made("tree")});
  EXPECT_EQ(r.Status, kExitReport);
  EXPECT_EQ(r.Err, "zunkaro-report: " + Made("tree") + ": 1 file passed over; -v names them\n");
  const Result verbose = RunWith({"-v", "--merge", Made("tree")});
  EXPECT_EQ(verbose.Status, kExitReport);
  EXPECT_NE(verbose.Err.find(Made("tree") + "/notes.doc: passed over: "), std::string::npos) << verbose.Err;
  EXPECT_EQ(verbose.Err.find("-v names them"), std::string::npos) << verbose.Err;
}

// A log that begins with a block of zeros reads as it does from standard
// input, not as an empty archive.
TEST(InputsCommandTest, LogBeginningWithZerosIsALog) {
  const std::string log = Made("sniff/zeros.log");
  const Result r = RunWith({log});
  EXPECT_EQ(r.Status, kExitReport) << r.Err;
  EXPECT_NE(r.Out, "");
  const TempFile piped("", "piped.txt");
  const std::string command = std::string(ZUNKARO_REPORT_PROGRAM) + " - < " + log + " > " + piped.path().string();
  ASSERT_EQ(std::system(command.c_str()), 0);
  EXPECT_EQ(ReadFileBytes(piped.path()), r.Out);
}

// Damage is said as damage, with its status; a member's name that its ZIP
// gives twice over, differently, is a warning, and the status stays 0.
TEST(InputsCommandTest, DamageIsSaidAsDamage) {
  struct Case {
    const char* File;
    int Status;
    std::string Err;
  };
  for (const Case& c : {Case{"bad/magic.tar.bz2", kExitFailure, ": bzip2 data: CRC mismatch or damaged block\n"},
                        Case{"bad/encrypted.7z", kExitFailure, ": encrypted; extract it first\n"},
                        Case{"bad/names.zip", kExitReport,
                             ":a.log: warning: its local header names it b.log; read under the central "
                             "directory's name\n"}}) {
    const Result r = RunWith({"--merge", Made(c.File)});
    EXPECT_EQ(r.Status, c.Status) << c.File;
    EXPECT_EQ(r.Err, "zunkaro-report: " + Made(c.File) + c.Err);
  }
}

// A name that would steer a terminal is escaped in headings and errors.
TEST(InputsCommandTest, HostileNamesAreEscaped) {
  const TempFile log(ReadFileBytes(Made("pieces/1.log")), "\x1b[31mred\n.log");
  const std::string dir = log.dir().string();
  const Result r = RunWith({log.path().string(), Made("pieces/2.log"), dir + "/\x1b]0;gone"});
  EXPECT_NE(r.Out.find("==> '" + dir + "/'$'\\033''[31mred'$'\\n''.log' <=="), std::string::npos);
  EXPECT_EQ(r.Err, "zunkaro-report: '" + dir + "/'$'\\033'']0;gone': No such file or directory\n");
}

// -o never replaces an input, however it is named; nothing is read or
// written.
TEST(InputsCommandTest, OutputThatIsAnInputIsRefused) {
  const std::string text = ReadFileBytes(Made("pieces/1.log"));
  const TempFile log(text, "victim.log");
  const std::string dir = log.dir().string();
  std::filesystem::create_symlink(log.path(), log.dir() / "link.log");
  const std::string list = dir + "/list";
  std::ofstream(list) << log.path().string() << '\n';
  for (const std::vector<std::string>& args :
       {std::vector<std::string>{"-o", log.path().string(), log.path().string()},
        {"--format=html", "-o", dir + "/link.log", Made("pieces/2.log"), log.path().string()},
        {"-o", dir + "/./victim.log", dir},
        {"-o", log.path().string(), "--files-from", list},
        {"-o", list, "--files-from", list},
        {"-o", dir + "/new-report.txt", dir},
        {"-o", dir + "/sub/../new-report.txt", "--files-from", list, dir},
        {"-o", dir + "/missing.log", dir + "/sub/../missing.log"}}) {
    const Result r = RunWith(args);
    EXPECT_EQ(r.Status, kExitFailure) << args[1];
    EXPECT_EQ(r.Out, "");
    EXPECT_NE(r.Err.find("zunkaro-report: the output "), std::string::npos) << r.Err;
    EXPECT_EQ(ReadFileBytes(log.path()), text);
  }
  EXPECT_FALSE(std::filesystem::exists(dir + "/new-report.txt"));
  EXPECT_FALSE(std::filesystem::exists(dir + "/missing.log"));
  EXPECT_EQ(RunWith({"-o", dir + "/new-report.txt", dir}).Err,
            "zunkaro-report: the output " + dir + "/new-report.txt would lie in the input folder " +
                dir + ", among the logs\nTry 'zunkaro-report --help' for more information.\n");
  // An output elsewhere is written as always.
  EXPECT_EQ(RunWith({"-o", dir + "/report.txt", log.path().string()}).Status, kExitReport);
}

// Ended by a signal while it writes -o, the command leaves the old file
// whole and no temporary file beside it: each signal that ends a process
// and does not report a fault of the program's own.
TEST(InputsCommandTest, EndingSignalRemovesTheTemporaryFile) {
  for (const int signal : {SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGPIPE, SIGUSR1, SIGUSR2, SIGALRM, SIGXFSZ,
                           SIGVTALRM, SIGPROF, SIGXCPU, SIGIO, SIGPWR, SIGABRT, SIGRTMIN, SIGRTMAX}) {
    const TempFile old("the report of last week\n", "report.txt");
    const std::string fifo = (old.dir() / "never-ends").string();
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      const int null = ::open("/dev/null", O_WRONLY);
      dup2(null, STDERR_FILENO);
      // SIGQUIT, SIGABRT, SIGXCPU and SIGXFSZ would leave a core file.
      const struct rlimit noCore {0, 0};
      setrlimit(RLIMIT_CORE, &noCore);
      execl(ZUNKARO_REPORT_PROGRAM, ZUNKARO_REPORT_PROGRAM, "-o", old.path().c_str(), fifo.c_str(),
            static_cast<char*>(nullptr));
      _exit(127);
    }
    // The command waits on the pipe, its temporary file made.
    const int writer = ::open(fifo.c_str(), O_WRONLY);
    ASSERT_GE(writer, 0);
    for (int tries = 0; tries < 200 && std::distance(std::filesystem::directory_iterator(old.dir()),
                                                      std::filesystem::directory_iterator()) < 3;
         ++tries) {
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    ASSERT_EQ(kill(child, signal), 0);
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    close(writer);
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == signal) << signal;
    EXPECT_EQ(ReadFileBytes(old.path()), "the report of last week\n");
    std::vector<std::string> left;
    for (const auto& entry : std::filesystem::directory_iterator(old.dir())) {
      left.push_back(entry.path().filename().string());
    }
    std::ranges::sort(left);
    EXPECT_EQ(left, (std::vector<std::string>{"never-ends", "report.txt"})) << signal;
  }
}

// -o /dev/stdout writes to standard output as it is: a pipe, or a file the
// shell opened to append to, which is not replaced.
TEST(InputsCommandTest, OutputToStandardOutputWritesItDirectly) {
  const std::string log = Made("pieces/1.log");
  const std::string report = RunWith({log}).Out;
  const TempFile got("earlier lines\n", "got.txt");
  const std::string program = ZUNKARO_REPORT_PROGRAM;
  for (const char* name : {"/dev/stdout", "/dev/fd/1"}) {
    const std::string piped = program + " -o " + name + " " + log + " | cat > " + got.path().string();
    ASSERT_EQ(std::system(piped.c_str()), 0) << name;
    EXPECT_EQ(ReadFileBytes(got.path()), report) << name;
  }
  std::ofstream(got.path(), std::ios::binary) << "earlier lines\n";
  const std::string appended = program + " -o /dev/stdout " + log + " >> " + got.path().string();
  ASSERT_EQ(std::system(appended.c_str()), 0);
  EXPECT_EQ(ReadFileBytes(got.path()), "earlier lines\n" + report);
}

}  // namespace
}  // namespace zunkaro
