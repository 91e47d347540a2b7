/*
 * Tests the input walk from end to end. A log item gives its bytes again when a late encoding
 * change forces a reread. Folders and archives of every form give the same lines whether members
 * are read directly or read into memory first. A failing read inside an archive is reported
 * without losing later inputs. Names are escaped for display in UTF-8 and code page 932, and name
 * lists are read by lines or by NUL bytes.
 */
#include "input/inputs.hpp"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "input/name_list.hpp"
#include "input/shown_name.hpp"
#include "io/file_source.hpp"
#include "io/log_error.hpp"
#include "io/memory_source.hpp"
#include "input/walk.hpp"
#include "support/analyse_log.hpp"
#include "support/case_name.hpp"
#include "support/encoded_logs.hpp"
#include "support/log_builder.hpp"
#include "support/made_archives.hpp"
#include "support/two_pass.hpp"

namespace zunkaro {
namespace {

using testing::TempFile;

using testing::Walk;

// A log whose encoding turns late (UTF-8 with an invalid byte near its
// end) is read a second time, from its start: a folder's file and a member
// read ahead into memory give their bytes again for it.
TEST(InputItemTest, GivesALogThatTurnsLateAgain) {
  // The records are numbered 1 to 199, so the invalid byte lies far from the start of the log.
  testing::LogBuilder log;
  for (int i = 1; i < 200; ++i) {
    log.ShortHeader(i, "ABC00001", "たろう", "こんにちは").Body("本文です。").Separator();
  }
  // The log is converted along the first route, and a 0xFF byte and a line feed are added at the
  // very end. The assertion below checks that the reference read settles on Shift-JIS, so both
  // loops compare against that reading.
  const std::string bytes = *testing::Convert(testing::Routes()[0], log.Bytes()) + "\xff\n";
  // TwoPass reads the whole string itself and gives the encoding and records that each item's
  // reading must match.
  const testing::Read reference = testing::TwoPass(bytes);
  ASSERT_EQ(reference.Found, Encoding::kShiftJis);
  const TempFile file(bytes);
  // The same bytes come once from the temporary file and once from memory. The streamed text names
  // which one failed.
  for (const bool inMemory : {false, true}) {
    InputItem item;
    item.Name = "a.log";
    if (inMemory) {
      item.Stream = std::make_unique<MemorySource>("a.log", bytes);
    } else {
      item.Stream = std::make_unique<FileSource>(file.path());
    }
    // The item is built by hand rather than by a walk, so only its name and stream decide what
    // TakeInput gives with empty options.
    const testing::Analysed analysed = testing::AnalyseLog(item.TakeInput({}));
    EXPECT_EQ(analysed.Input.Found, reference.Found) << (inMemory ? "memory" : "file");
    EXPECT_EQ(analysed.Records, reference.Records) << (inMemory ? "memory" : "file");
  }
}

// One walk case holds the inputs, named below the fixture folder, and the --include patterns,
// where none means every log name. It also holds the lines Walk must produce, errors and skips
// included.
struct WalkCase {
  const char* Name;
  std::vector<std::string> Inputs;
  std::vector<std::string> Include;
  std::vector<std::string> Expected;
  friend void PrintTo(const WalkCase& c, std::ostream* os) { *os << c.Name; }
};

class InputWalkTest : public ::testing::TestWithParam<WalkCase> {};

// Every form gives its logs in the byte order of their paths, whatever
// order the archive or the file system holds them in; Shift-JIS names come
// out as UTF-8.
TEST_P(InputWalkTest, GivesTheLogsInPathOrder) {
  const WalkCase& c = GetParam();
  // The rules are built from the include patterns alone.
  EXPECT_EQ(Walk(c.Inputs, {c.Include}), c.Expected);
}

// Read into memory ahead, every member is the same.
TEST_P(InputWalkTest, GivesTheSameWhenMembersAreReadAhead) {
  const WalkCase& c = GetParam();
  // 1000 is the detach limit: a log item under 1000 bytes is read into memory before TakeInput,
  // and the lines must not change.
  EXPECT_EQ(Walk(c.Inputs, {c.Include}, 1000), c.Expected);
}

const std::vector<std::string> kByName = {"= 1", "= 2", "= 3"};

// Hidden entries, and names that are neither logs nor archives, are skipped and then counted in
// one passed-over line per folder. With --include, a log name matching no pattern is skipped, and
// a matching non-log such as notes.doc is read as given: 6 bytes, no known piece. Names given
// directly keep their given order. A member's name is joined to its archive's by a colon, one
// colon per level.
INSTANTIATE_TEST_SUITE_P(
    Forms, InputWalkTest,
    ::testing::Values(
        WalkCase{"Folder",
                 {"tree"},
                 {},
                 {"skipped tree/.git: hidden", "skipped tree/.hidden.log: hidden",
                  "tree/1997/12月.log = 1", "tree/1997/b.txt = 2", "tree/1998/01.LOG = 3",
                  "skipped tree/notes.doc: neither a log's name nor an archive",
                  "passed over in tree: 1 file passed over"}},
        WalkCase{"FolderWithInclude",
                 {"tree/"},
                 {"*.txt", "*.doc"},
                 {"skipped tree/.git: hidden", "skipped tree/.hidden.log: hidden",
                  "skipped tree/1997/12月.log: does not match --include", "tree/1997/b.txt = 2",
                  "skipped tree/1998/01.LOG: does not match --include", "tree/notes.doc = 6 bytes",
                  "passed over in tree/: 2 files passed over"}},
        WalkCase{"NamesInTheirOrder",
                 {"pieces/3.log", "pieces/1.log"},
                 {},
                 {"pieces/3.log = 3", "pieces/1.log = 1"}},
        WalkCase{"ShiftJisZip",
                 {"sjis.zip"},
                 {},
                 {"sjis.zip:1997/12月.log = 1", "sjis.zip:1997/b.log = 2",
                  "sjis.zip:1998/01月.log = 3"}},
        WalkCase{"Utf8Zip",
                 {"utf8.zip"},
                 {},
                 {"utf8.zip:1997/12月.log = 1", "utf8.zip:1997/b.log = 2",
                  "utf8.zip:1998/01月.log = 3"}},
        WalkCase{"LzhLevel0",
                 {"level0.lzh"},
                 {},
                 {"level0.lzh:12月.log = 1", "level0.lzh:b.log = 2", "level0.lzh:c月.log = 3"}},
        WalkCase{"LzhLevel2",
                 {"level2.lzh"},
                 {},
                 {"level2.lzh:1997/12月.log = 1", "level2.lzh:1997/b.log = 2",
                  "level2.lzh:1998/01月.log = 3"}},
        WalkCase{"LzhLh5",
                 {"lh5.lzh"},
                 {},
                 {"lh5.lzh:1997/12月.log = 1", "lh5.lzh:1997/b.log = 2",
                  "lh5.lzh:1998/01月.log = 3"}},
        WalkCase{"TarGz",
                 {"forum.tar.gz"},
                 {},
                 {"forum.tar.gz:1997/12月.log = 1", "forum.tar.gz:1997/b.log = 2",
                  "forum.tar.gz:1998/01月.log = 3"}},
        WalkCase{"TarXz",
                 {"forum.tar.xz"},
                 {},
                 {"forum.tar.xz:1997/12月.log = 1", "forum.tar.xz:1997/b.log = 2",
                  "forum.tar.xz:1998/01月.log = 3"}},
        WalkCase{"LzhInsideZip",
                 {"years.zip"},
                 {},
                 {"years.zip:1997.lzh:12月.log = 1", "years.zip:1997.lzh:b.log = 2",
                  "years.zip:1998.lzh:01月.log = 3"}},
        WalkCase{"CompressedLogs",
                 {"sample.log.gz", "sample.log.bz2", "sample.log.xz", "sample.log.lzma",
                  "two-members.log.gz", "padded.log.gz"},
                 {},
                 {"sample.log.gz = sample", "sample.log.bz2 = sample", "sample.log.xz = sample",
                  "sample.log.lzma = sample", "two-members.log.gz = sample",
                  "padded.log.gz = sample"}},
        // What a compressed stream holds is judged on the bytes it
        // decompresses to, however far into the stream they lie.
        WalkCase{"CompressedPastTheFirstBytes",
                 {"big.log.bz2", "big.tar.bz2", "bigs.zip"},
                 {},
                 {"big.log.bz2 = big", "big.tar.bz2:big.log = big", "big.tar.bz2:one.log = 1",
                  "bigs.zip:big.log.bz2 = big", "bigs.zip:big.tar.bz2:big.log = big",
                  "bigs.zip:big.tar.bz2:one.log = 1"}},
        WalkCase{"MemberThatIsNoLog",
                 {"junk.zip"},
                 {},
                 {"junk.zip:a.log = 1", "junk.zip:readme.doc = 17 bytes"}},
        WalkCase{"Missing",
                 {"missing.log", "pieces/1.log"},
                 {},
                 {"error missing.log: No such file or directory", "pieces/1.log = 1"}},
        WalkCase{"EmptyFolderAndArchive",
                 {"empty", "empty.zip"},
                 {},
                 {"error empty: no log or archive in this folder", "error empty.zip: empty archive"}},
        // A folder of files that are no logs names the first few by name,
        // hidden ones left out, as a terminal shows them.
        WalkCase{"FolderWithNoLog",
                 {"notes", "papers/"},
                 {},
                 {"skipped notes/readme.md: neither a log's name nor an archive",
                  "error notes: no log or archive in this folder (1 file passed over: readme.md)",
                  "skipped papers/.hidden: hidden",
                  "skipped papers/0/readme.md: neither a log's name nor an archive",
                  "skipped papers/a b.doc: neither a log's name nor an archive",
                  "skipped papers/b.doc: neither a log's name nor an archive",
                  "skipped papers/c.doc: neither a log's name nor an archive",
                  "skipped papers/d.doc: neither a log's name nor an archive",
                  "error papers/: no log or archive in this folder (5 files passed over: 0/readme.md, "
                  "'a b.doc', b.doc and 2 more)"}},
        // A log that begins with a block of zeros, or with "BZh9", is a log;
        // zeros are an empty tar under a tar's name alone. (Both are piece 1
        // of 791 bytes, after 512 zeros or 5 bytes.)
        WalkCase{"OnlySignaturesMakeArchives",
                 {"sniff"},
                 {},
                 {"sniff/bzh.log = 796 bytes", "error sniff/empty.tar: empty archive",
                  "error sniff/empty.tar.gz: empty archive",
                  "skipped sniff/zeros.dat: neither a log's name nor an archive",
                  "sniff/zeros.log = 1303 bytes", "sniff/zeros.log.gz = 1303 bytes",
                  "passed over in sniff: 1 file passed over"}},
        WalkCase{"Encrypted",
                 {"encrypted.zip"},
                 {},
                 {"encrypted.zip:a.log = 1",
                  "error encrypted.zip:b.log: encrypted; extract it first"}},
        // Cut in the middle: what can be read is, the rest is named.
        WalkCase{"CutShort",
                 {"cut.zip"},
                 {},
                 {"error cut.zip:1997/12月.log: cannot be read to its end: ZIP decompression "
                  "failed (-5)",
                  "cut.zip:1998/01月.log = 3",
                  "error cut.zip: damaged or cut short: Truncated input file (needed 132 bytes, "
                  "only 0 available)"}},
        WalkCase{"OldLzhMethod",
                 {"lh1.lzh"},
                 {},
                 {"lh1.lzh:a.log = 1", "error lh1.lzh:old.log: cannot be read to its end: "
                                       "Unsupported lzh compression method -lh1-"}},
        WalkCase{"TooDeep",
                 {"deep.zip"},
                 {},
                 {"error deep.zip:level3.zip:level2.zip:level1.zip:level0.zip: an archive nested "
                  "deeper than 4 levels, not read"}}),
    testing::CaseName{});

// A read error in the middle of an archive names it and the reason, and
// loses nothing else: the inputs after it are still given.
int failReadAt = 0;
// Counts read calls from one, across every file opened through kFailingRead. The test resets it
// before each walk, so failReadAt names the same call every time.
int reads = 0;
// Open, stat, close and seek pass straight to the system calls; only reads differ. The lambdas
// capture nothing, so they reach the counters as globals.
const FileCalls kFailingRead{
    [](const char* path, int flags) { return SystemFileCalls().Open(path, flags); },
    [](int fd, struct stat* st) { return SystemFileCalls().Stat(fd, st); },
    [](int fd, void* buffer, std::size_t bytes) -> ssize_t {
      // Only the call numbered failReadAt fails. Reads after it pass through again.
      if (++reads == failReadAt) {
        errno = EIO;
        return -1;
      }
      // Small reads, so that the error falls inside the archive.
      return SystemFileCalls().Read(fd, buffer, std::min<std::size_t>(bytes, 64));
    },
    [](int fd) { return SystemFileCalls().Close(fd); },
    [](int fd, off_t offset, int whence) { return SystemFileCalls().Seek(fd, offset, whence); },
};

TEST(InputFaultTest, ReadErrorInsideAnArchiveNamesItAndLosesNothingElse) {
  const std::string dir = testing::MadeArchives().string() + "/";
  // Each archive form is paired with each failing call, so the failure lands at a different point
  // inside the archive.
  for (const char* archive : {"forum.tar.gz", "sjis.zip", "level2.lzh"}) {
    for (int at : {5, 20, 30}) {
      reads = 0;
      failReadAt = at;
      // The calls go to InputStream, so every file the walk opens, the archive and the plain log
      // after it, is read through the failing read.
      InputStream inputs({dir + archive, dir + "pieces/2.log"}, {}, kFailingRead);
      std::vector<std::string> errors;
      std::vector<std::string> logs;
      // Errors arrive two ways: as error items from the walk, and as a LogError thrown when a log
      // is taken or read. Both are gathered as text that begins with a path.
      while (std::optional<InputItem> item = inputs.Next()) {
        if (item->What == InputItem::Kind::kError) {
          errors.push_back(item->Name + ": " + item->Reason);
          continue;
        }
        try {
          LogInput input = item->TakeInput({});
          // Without a Source the log is given as a path and is not read here. It still counts as
          // given.
          if (input.Source) {
            (void)testing::ReadAll(*input.Source());
          }
          logs.push_back(item->Name);
        } catch (const LogError& error) {
          errors.push_back(error.what());
        }
      }
      SCOPED_TRACE(std::string(archive) + " read " + std::to_string(at));
      ASSERT_FALSE(errors.empty());
      for (const std::string& error : errors) {
        // Each error, from either path, must start with the archive's full path, never the plain
        // log's.
        EXPECT_TRUE(error.starts_with(dir + archive)) << error;
      }
      // "Input/output error" is the text strerror gives EIO in glibc. At least one error must
      // carry it.
      EXPECT_TRUE(std::ranges::any_of(
          errors, [](const std::string& e) { return e.ends_with("Input/output error"); }));
      ASSERT_FALSE(logs.empty());
      // The plain log still comes last, so the failure stopped nothing after the archive.
      EXPECT_EQ(logs.back(), dir + "pieces/2.log");
    }
  }
}

// Form defaults to UTF-8, so the first suite leaves it out and the code page suite sets it on
// every case.
struct ShownCase {
  const char* Name;
  std::string Raw;
  std::string Shown;
  NameForm Form = NameForm::kUtf8;
  friend void PrintTo(const ShownCase& c, std::ostream* os) { *os << c.Name; }
};

class ShownNameTest : public ::testing::TestWithParam<ShownCase> {};

// As GNU ls --quoting-style=shell-escape shows names.
TEST_P(ShownNameTest, EscapesWhatATerminalWouldObey) {
  EXPECT_EQ(ShownName(GetParam().Raw, GetParam().Form), GetParam().Shown);
}

// Plain names pass unquoted, while others go in single quotes. A quote inside becomes '\'' (close,
// escaped quote, reopen). Control bytes and invalid UTF-8 become $'...' octal escapes: ESC is
// \033, and the C1 control U+009B is escaped as its two UTF-8 bytes \302\233. A leading tilde is
// quoted, and an empty name shows as ''.
INSTANTIATE_TEST_SUITE_P(
    Names, ShownNameTest,
    ::testing::Values(ShownCase{"Plain", "forum.zip:1997/03.log", "forum.zip:1997/03.log"},
                      ShownCase{"Japanese", "ログ/12月.log", "ログ/12月.log"},
                      ShownCase{"Space", "my log.txt", "'my log.txt'"},
                      ShownCase{"Quote", "it's.log", R"('it'\''s.log')"},
                      ShownCase{"Escape", "\x1b[31mred.log", R"($'\033''[31mred.log')"},
                      ShownCase{"LineFeed", "a\nb", R"('a'$'\n''b')"},
                      ShownCase{"InvalidUtf8", "\x82\xa0.log", R"($'\202\240''.log')"},
                      ShownCase{"C1Control", "a\xc2\x9b" "b", R"('a'$'\302\233''b')"},
                      ShownCase{"TildeFirst", "~x", "'~x'"},
                      ShownCase{"Empty", "", "''"}),
    testing::CaseName{});

// With --sjis a name is shown in code page 932; what that code page has no
// form for is escaped as a control byte is.
constexpr NameForm kSjis = NameForm::kCodePage932;
// Names are converted to code page 932 bytes, half-width katakana to a single byte. The emoji and
// é have no form there, so they are escaped as their UTF-8 bytes in octal. Control bytes and
// invalid UTF-8 are escaped as in the UTF-8 suite.
INSTANTIATE_TEST_SUITE_P(
    CodePage932, ShownNameTest,
    ::testing::Values(ShownCase{"Plain", "forum.zip:1997/03.log", "forum.zip:1997/03.log", kSjis},
                      ShownCase{"Japanese", "ログ/12月.log", "\x83\x8d\x83\x4f/12\x8c\x8e.log", kSjis},
                      ShownCase{"HalfWidthKatakana", "ｱ.log", "\xb1.log", kSjis},
                      ShownCase{"NoForm", "a\xf0\x9f\x98\x80 é.log",
                                R"('a'$'\360\237\230\200'' '$'\303\251''.log')", kSjis},
                      ShownCase{"Escape", "\x1b[31mred.log", R"($'\033''[31mred.log')", kSjis},
                      ShownCase{"InvalidUtf8", "\x82\xa0.log", R"($'\202\240''.log')", kSjis}),
    testing::CaseName{});

// One list's bytes, how each name ends in it, and the names ReadNameList must give, in order.
struct ListCase {
  const char* Name;
  std::string Bytes;
  NameEnd End;
  std::vector<std::string> Names;
  friend void PrintTo(const ListCase& c, std::ostream* os) { *os << c.Name; }
};

class NameListTest : public ::testing::TestWithParam<ListCase> {};

TEST_P(NameListTest, ReadsEveryName) {
  // The source's name is what errors name, as the NUL test below checks.
  MemorySource list("list", GetParam().Bytes);
  EXPECT_EQ(ReadNameList(list, GetParam().End), GetParam().Names);
}

// In a line list, empty lines are dropped, spaces stay inside a name, and a last name without a
// line feed is kept. In a NUL list, a line feed is part of a name. The lengths 14 and 12 are
// spelled out because a string built from a C string stops at its first NUL byte.
INSTANTIATE_TEST_SUITE_P(
    Lists, NameListTest,
    ::testing::Values(
        ListCase{"Lines", "a.log\nb c.log\n\nd.log", NameEnd::kLine, {"a.log", "b c.log", "d.log"}},
        ListCase{"Nul", std::string("a\nb.log\0c.log\0", 14), NameEnd::kNul, {"a\nb.log", "c.log"}},
        ListCase{"Empty", "", NameEnd::kLine, {}}),
    testing::CaseName{});

// A list of NUL-ended names read by lines would give its first name alone.
TEST(NameListTest, NulByteInALineListIsAnError) {
  MemorySource list("names", std::string("a.log\0b.log\0", 12));
  try {
    (void)ReadNameList(list, NameEnd::kLine);
    // Reached only if ReadNameList returned without throwing.
    ADD_FAILURE() << "no error";
  } catch (const LogError& error) {
    // The error names the list by its source's name, and its reason points to the -0 (--null)
    // option.
    EXPECT_EQ(error.path(), "names");
    EXPECT_NE(error.reason().find("-0 (--null)"), std::string::npos) << error.reason();
  }
}

}  // namespace
}  // namespace zunkaro
