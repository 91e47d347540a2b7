// Archives read once, in the order they are stored, and reported in the
// order of their members' names; every compressed stream checked to its
// end; memory that follows the logs, not the members' names.
#include <archive.h>
#include <archive_entry.h>
#include <gtest/gtest.h>
#include <locale.h>
#include <malloc.h>
#include <zstd.h>

#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <new>
#include <string>
#include <vector>

#include "input/archive_reader.hpp"
#include "input/in_name_order.hpp"
#include "input/inputs.hpp"
#include "input/walk.hpp"
#include "io/decompress_source.hpp"
#include "io/memory_source.hpp"
#include "support/case_name.hpp"
#include "support/log_builder.hpp"
#include "support/made_archives.hpp"

// The heap this program's own code holds, counted by a replaced operator
// new, so that a test can tell what a walk keeps (libraries' malloc is not
// counted; their memory is theirs, one member at a time).
namespace {
std::atomic<std::int64_t> liveBytes{0};
std::atomic<std::int64_t> peakBytes{0};

void* Counted(void* at) {
  if (at == nullptr) {
    throw std::bad_alloc();
  }
  const auto size = static_cast<std::int64_t>(malloc_usable_size(at));
  const std::int64_t now = liveBytes.fetch_add(size, std::memory_order_relaxed) + size;
  std::int64_t peak = peakBytes.load(std::memory_order_relaxed);
  while (now > peak && !peakBytes.compare_exchange_weak(peak, now, std::memory_order_relaxed)) {
  }
  return at;
}

void Uncounted(void* at) noexcept {
  if (at != nullptr) {
    liveBytes.fetch_sub(static_cast<std::int64_t>(malloc_usable_size(at)),
                        std::memory_order_relaxed);
    std::free(at);
  }
}
}  // namespace

void* operator new(std::size_t size) { return Counted(std::malloc(size == 0 ? 1 : size)); }
void* operator new[](std::size_t size) { return Counted(std::malloc(size == 0 ? 1 : size)); }
void operator delete(void* at) noexcept { Uncounted(at); }
void operator delete[](void* at) noexcept { Uncounted(at); }
void operator delete(void* at, std::size_t /*size*/) noexcept { Uncounted(at); }
void operator delete[](void* at, std::size_t /*size*/) noexcept { Uncounted(at); }
// The forms that return null rather than throw (std::stable_sort's buffer
// asks for one), so that every block is made and freed by the same pair.
void* operator new(std::size_t size, const std::nothrow_t& /*tag*/) noexcept {
  void* at = std::malloc(size == 0 ? 1 : size);
  return at == nullptr ? nullptr : Counted(at);
}
void* operator new[](std::size_t size, const std::nothrow_t& /*tag*/) noexcept {
  void* at = std::malloc(size == 0 ? 1 : size);
  return at == nullptr ? nullptr : Counted(at);
}
void operator delete(void* at, const std::nothrow_t& /*tag*/) noexcept { Uncounted(at); }
void operator delete[](void* at, const std::nothrow_t& /*tag*/) noexcept { Uncounted(at); }

namespace zunkaro {
namespace {

const std::filesystem::path& Made() { return testing::MadeArchives(); }

void WriteFile(const std::filesystem::path& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary) << bytes;
}

// The bytes of `file`, compressed by zstd with a checksum in the frame.
[[nodiscard]] std::string Zstd(const std::string& bytes) {
  ZSTD_CCtx* cctx = ZSTD_createCCtx();
  (void)ZSTD_CCtx_setParameter(cctx, ZSTD_c_checksumFlag, 1);
  std::string out(ZSTD_compressBound(bytes.size()), '\0');
  const std::size_t size = ZSTD_compress2(cctx, out.data(), out.size(), bytes.data(), bytes.size());
  ZSTD_freeCCtx(cctx);
  EXPECT_FALSE(ZSTD_isError(size));
  out.resize(size);
  return out;
}

// The members of an archive written again, in the same order, as 7z (by
// libarchive's writer: Python has none).
[[nodiscard]] std::string SevenZip(const std::filesystem::path& from, bool stored = false) {
  // The writer turns names into UTF-16 from the locale's charset.
  const locale_t utf8 = newlocale(LC_CTYPE_MASK, "C.UTF-8", static_cast<locale_t>(nullptr));
  const locale_t before = uselocale(utf8);
  struct archive* in = archive_read_new();
  archive_read_support_format_all(in);
  EXPECT_EQ(archive_read_open_filename(in, from.c_str(), 10240), ARCHIVE_OK);
  struct archive* out = archive_write_new();
  archive_write_set_format_7zip(out);
  if (stored) {
    archive_write_set_format_option(out, "7zip", "compression", "store");
  }
  std::string bytes(std::size_t{1} << 20, '\0');
  std::size_t used = 0;
  EXPECT_EQ(archive_write_open_memory(out, bytes.data(), bytes.size(), &used), ARCHIVE_OK);
  struct archive_entry* entry = nullptr;
  while (archive_read_next_header(in, &entry) == ARCHIVE_OK) {
    EXPECT_EQ(archive_write_header(out, entry), ARCHIVE_OK);
    char piece[4096];
    la_ssize_t got = 0;
    while ((got = archive_read_data(in, piece, sizeof piece)) > 0) {
      EXPECT_EQ(archive_write_data(out, piece, static_cast<std::size_t>(got)), got);
    }
  }
  archive_write_close(out);
  archive_write_free(out);
  archive_read_free(in);
  uselocale(before);
  freelocale(utf8);
  bytes.resize(used);
  return bytes;
}

// Archives the script cannot write, made once: ORDER.tar.zst and ORDER.7z
// beside the others, and damaged ones.
void MakeTheRest() {
  static const bool made = [] {
    for (const char* order : {"order/name", "order/reversed", "order/shuffled", "many/reversed"}) {
      const std::filesystem::path tar = Made() / (std::string(order) + ".tar");
      WriteFile(Made() / (std::string(order) + ".tar.zst"), Zstd(testing::ReadFileBytes(tar)));
      WriteFile(Made() / (std::string(order) + ".7z"),
                SevenZip(Made() / (std::string(order) + ".zip")));
    }
    const std::string sample = testing::ReadFileBytes(std::filesystem::path(ZUNKARO_SAMPLES) / "sample.log");
    std::string packed = Zstd(sample);
    packed.back() ^= 0x55;  // the frame's last 4 bytes are its checksum
    WriteFile(Made() / "bad" / "checksum.log.zst", packed);
    // Stored, so that only the CRC can tell: a byte of 1997/12月.log, the
    // second member that holds the first piece.
    std::string seven = SevenZip(Made() / "order" / "name.zip", true);
    const std::string piece = testing::ReadFileBytes(Made() / "pieces" / "1.log").substr(0, 40);
    const std::size_t second = seven.find(piece, seven.find(piece) + 1);
    EXPECT_NE(second, std::string::npos);
    seven[second + 20] ^= 0x55;
    WriteFile(Made() / "bad" / "damaged.7z", seven);
    return true;
  }();
  (void)made;
}

// What a walk gives, in the order of the names.
[[nodiscard]] std::vector<std::string> Walked(const std::vector<std::string>& names,
                                              std::size_t detachBelow = 0) {
  MakeTheRest();
  return testing::Walk(names, {}, detachBelow);
}

TEST(InNameOrderTest, HoldsAnArchivesItemsUntilItsEndAndGivesThemByName) {
  InNameOrder<std::string> inOrder;
  std::vector<std::string> out;
  const auto take = [&] {
    while (std::optional<std::string> ready = inOrder.Take()) {
      out.push_back(*ready);
    }
  };
  const auto at = [](std::uint64_t archive, std::vector<std::string> path, bool after = false) {
    return InputOrder{.Archive = archive, .Path = std::move(path), .AfterPath = after};
  };
  inOrder.Add(at(0, {}), "plain");
  take();
  EXPECT_EQ(out, std::vector<std::string>{"plain"});
  inOrder.Add(at(1, {"b.log"}), "b");
  inOrder.Add(at(1, {"a.lzh", "z.log"}), "a.lzh:z");
  inOrder.Add(at(1, {"a.lzh"}, true), "a.lzh damaged");
  inOrder.Add(at(1, {"a.lzh", "y.log"}), "a.lzh:y");
  inOrder.Add(at(1, {}, true), "archive damaged");
  inOrder.Add(at(1, {"a.log"}), "a.log");
  inOrder.Add(at(1, {"a.log"}), "a.log again");
  inOrder.Add(at(1, {"a.lzh!"}), "a.lzh!");
  take();
  EXPECT_EQ(out.size(), 1u) << "nothing of an archive before its end";
  EXPECT_EQ(inOrder.Held(), 8u);
  inOrder.Add(at(1, {}), "end", true);
  inOrder.Add(at(0, {}), "plain after");
  inOrder.Add(at(2, {"x"}), "x of the next, cut off");
  inOrder.Flush();
  take();
  EXPECT_EQ(out, (std::vector<std::string>{"plain", "a.log", "a.log again", "a.lzh:y", "a.lzh:z",
                                           "a.lzh damaged", "a.lzh!", "b", "archive damaged",
                                           "end", "plain after", "x of the next, cut off"}));
}

class ArchiveOrderTest : public ::testing::TestWithParam<const char*> {};

// The same members stored in the order of their names, reversed, and
// shuffled (a nested LZH likewise, and an empty member, a folder, a hidden
// one among them) give the same items in the same order, read whole or
// read ahead.
TEST_P(ArchiveOrderTest, GivesTheSameItemsWhateverTheStoredOrder) {
  const std::string ext = GetParam();
  for (const char* order : {"name", "reversed", "shuffled"}) {
    const std::string name = "order/" + std::string(order) + "." + ext;
    const std::vector<std::string> expected = {
        "skipped " + name + ":.hidden/x.log: hidden", name + ":1997/12月.log = 1",
        name + ":1997/b.log = 2", name + ":1998/01月.log = 3", name + ":1999.lzh:0.log = 3",
        name + ":1999.lzh:a.log = 2"};
    EXPECT_EQ(Walked({name}), expected);
    EXPECT_EQ(Walked({name}, 1000), expected);
  }
}

INSTANTIATE_TEST_SUITE_P(Formats, ArchiveOrderTest,
                         ::testing::Values("tar", "tar.gz", "tar.zst", "zip", "lzh", "7z"),
                         [](const ::testing::TestParamInfo<const char*>& format) {
                           std::string name = format.param;
                           std::erase(name, '.');
                           return name;
                         });

struct DamageCase {
  const char* Name;
  std::string File;
  std::vector<std::string> Expected;
  friend void PrintTo(const DamageCase& c, std::ostream* os) { *os << c.Name; }
};

class DamageTest : public ::testing::TestWithParam<DamageCase> {};

// Damage that only a check can find is an error naming the archive, and the
// member when the check falls inside one: never a log silently wrong.
TEST_P(DamageTest, IsAnErrorNamingTheArchive) {
  EXPECT_EQ(Walked({GetParam().File}), GetParam().Expected);
}

INSTANTIATE_TEST_SUITE_P(
    Checks, DamageTest,
    ::testing::Values(
        DamageCase{"GzipCrc", "bad/crc.log.gz", {"error bad/crc.log.gz: gzip data: CRC mismatch"}},
        DamageCase{"GzipLength",
                   "bad/length.log.gz",
                   {"error bad/length.log.gz: gzip data: length mismatch"}},
        DamageCase{"GzipCut", "bad/cut.log.gz", {"error bad/cut.log.gz: gzip data cut short"}},
        // The tar's end comes before the stream's trailer, which is read
        // all the same: here while the last member is read, so the member
        // is named, and the archive, where its reading stopped.
        DamageCase{"TarGzCrc",
                   "bad/crc.tar.gz",
                   {"bad/crc.tar.gz:a.log = 1", "bad/crc.tar.gz:b.log = 2",
                    "error bad/crc.tar.gz:big.log: gzip data: CRC mismatch",
                    "error bad/crc.tar.gz: gzip data: CRC mismatch"}},
        DamageCase{"Bzip2BlockCrc",
                   "bad/crc.tar.bz2",
                   {"bad/crc.tar.bz2:a.log = 1", "bad/crc.tar.bz2:b.log = 2",
                    "error bad/crc.tar.bz2:big.log: bzip2 data: CRC mismatch or damaged block",
                    "error bad/crc.tar.bz2: bzip2 data: CRC mismatch or damaged block"}},
        DamageCase{"Bzip2GarbageAfter",
                   "bad/garbage.tar.bz2",
                   {"bad/garbage.tar.bz2:a.log = 1", "bad/garbage.tar.bz2:b.log = 2",
                    "bad/garbage.tar.bz2:big.log = big",
                    "error bad/garbage.tar.bz2: followed by bytes that are no bzip2 data (bzip2 "
                    "data damaged: no bzip2 stream header)"}},
        DamageCase{"XzCheck",
                   "bad/check.log.xz",
                   {"error bad/check.log.xz: xz data: check mismatch or damaged data"}},
        DamageCase{"TarXzCheck",
                   "bad/check.tar.xz",
                   {"bad/check.tar.xz:a.log = 1", "bad/check.tar.xz:b.log = 2",
                    "error bad/check.tar.xz:big.log: xz data: check mismatch or damaged data",
                    "error bad/check.tar.xz: xz data: check mismatch or damaged data"}},
        DamageCase{"ZstdChecksum",
                   "bad/checksum.log.zst",
                   {"error bad/checksum.log.zst: zstd data damaged: Restored data doesn't match "
                    "checksum"}},
        // The archives' own checks are libarchive's.
        DamageCase{"ZipCrc",
                   "bad/crc.zip",
                   {"bad/crc.zip:a.log = 1",
                    "error bad/crc.zip:b.log: cannot be read to its end: ZIP bad CRC: 0x252912b1 "
                    "should be 0xa78b9ffb",
                    "bad/crc.zip:big.log = big"}},
        DamageCase{"LzhCrc",
                   "bad/crc.lzh",
                   {"bad/crc.lzh:a.log = 1",
                    "error bad/crc.lzh:b.log: cannot be read to its end: LHa data CRC error"}},
        // Damage in a stream's first bytes, under its compression's name:
        // damage, never a log of binary bytes.
        DamageCase{"Bzip2BlockMagic",
                   "bad/magic.tar.bz2",
                   {"error bad/magic.tar.bz2: bzip2 data: CRC mismatch or damaged block"}},
        DamageCase{"GzipMethod",
                   "bad/method.log.gz",
                   {"error bad/method.log.gz: gzip data damaged: unknown compression method"}},
        // As unzip -t: said, and read under the central directory's name.
        DamageCase{"ZipLocalName",
                   "bad/names.zip",
                   {"warning bad/names.zip:a.log: its local header names it b.log; read under the "
                    "central directory's name",
                    "bad/names.zip:a.log = 1", "bad/names.zip:c.log = 2"}},
        DamageCase{"SevenZipEncryptedList",
                   "bad/encrypted.7z",
                   {"error bad/encrypted.7z: encrypted; extract it first"}},
        DamageCase{"SevenZip",
                   "bad/damaged.7z",
                   {"skipped bad/damaged.7z:.hidden/x.log: hidden",
                    "error bad/damaged.7z:1997/12月.log: cannot be read to its end: 7-Zip bad CRC: "
                    "0xbebb4dbb should be 0x55012787",
                    "bad/damaged.7z:1997/b.log = 2", "bad/damaged.7z:1998/01月.log = 3",
                    "bad/damaged.7z:1999.lzh:0.log = 3", "bad/damaged.7z:1999.lzh:a.log = 2"}}),
    testing::CaseName{});

// An empty member is passed over without its name being kept: ten thousand
// of them, each named by 4000 bytes, take far less than their 40 MB of
// names.
TEST(ArchiveNamesTest, EmptyMembersKeepNoName) {
  (void)Walked({"pieces/1.log"});  // the fixtures, made before counting
  const std::int64_t before = liveBytes.load();
  peakBytes.store(before);
  EXPECT_EQ(Walked({"names/empty-members.tar.gz"}),
            std::vector<std::string>{"names/empty-members.tar.gz:a.log = 1"});
  EXPECT_LT(peakBytes.load() - before, std::int64_t{4} << 20);
}

TEST(ArchiveNamesTest, ANameLongerThan4096BytesIsAnError) {
  EXPECT_EQ(Walked({"names/too-long.tar", "names/longest.tar"}),
            (std::vector<std::string>{
                "names/too-long.tar:a.log = 1",
                "error names/too-long.tar: a member name longer than 4096 bytes, not read",
                "names/longest.tar:" + std::string(4092, 'n') + ".log = 1"}));
}

// Each archive's file is opened once and read once, however its members
// are stored (here 200, against the order of their names): counted through
// the table of file calls. Telling what it is reads its first bytes, and
// libarchive's recognition of the formats its last ones, once more.
int opens = 0;
std::uint64_t bytesRead = 0;
const FileCalls kCounting{
    [](const char* path, int flags) {
      ++opens;
      return SystemFileCalls().Open(path, flags);
    },
    [](int fd, struct stat* st) { return SystemFileCalls().Stat(fd, st); },
    [](int fd, void* buffer, std::size_t bytes) {
      const ssize_t got = SystemFileCalls().Read(fd, buffer, bytes);
      bytesRead += got > 0 ? static_cast<std::uint64_t>(got) : 0;
      return got;
    },
    [](int fd) { return SystemFileCalls().Close(fd); },
    [](int fd, off_t offset, int whence) { return SystemFileCalls().Seek(fd, offset, whence); },
};

TEST(LinearReadingTest, ReadsEachArchiveOnce) {
  MakeTheRest();
  for (const char* ext : {"tar", "tar.gz", "tar.zst", "zip", "lzh", "7z"}) {
    const std::filesystem::path file = Made() / "many" / (std::string("reversed.") + ext);
    const auto size = static_cast<std::uint64_t>(std::filesystem::file_size(file));
    opens = 0;
    bytesRead = 0;
    InputStream inputs({file.string()}, {}, kCounting);
    InputPosition last;
    std::size_t logs = 0;
    while (std::optional<InputItem> item = inputs.Next()) {
      if (item->What == InputItem::Kind::kLog) {
        ++logs;
        (void)testing::ReadAll(*item->TakeInput({}).Source());
      }
      last = inputs.Position();
    }
    SCOPED_TRACE(std::string(ext) + ": " + std::to_string(bytesRead) + " bytes read of " + std::to_string(size));
    EXPECT_EQ(logs, 200u);
    EXPECT_EQ(opens, 1);
    EXPECT_LE(bytesRead, 3 * size + kRecogniseMemberBytes);
    EXPECT_EQ(last.Size, size);
    if (std::string_view(ext).starts_with("tar.")) {
      // A compressed stream is read to its end.
      EXPECT_EQ(last.Read, size);
    }
  }
}

}  // namespace
}  // namespace zunkaro
