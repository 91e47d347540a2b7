// Archives read through libarchive, as streams: ZIP, LZH/LHA, tar and 7z.
// Compressed streams (a .tar.gz, a log compressed on its own) are
// decompressed below, by DecompressSource. Nothing is ever written from an
// archive: a member's name is only a name, and its bytes only a source to
// read.
#pragma once

#include <cstddef>
#include <cstdint>
#include <exception>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "input/zip_directory.hpp"
#include "io/byte_source.hpp"

struct archive;

namespace zunkaro {

enum class ArchiveKind : std::uint8_t {
  kNone,        // neither: a log, or anything else, read as it is
  kArchive,     // members under names: ZIP, LZH, tar, 7z
  kCompressed,  // one compressed stream (gzip, bzip2, xz, lzma, zstd): a log or an archive
};

// How many first bytes RecogniseArchive is given, when there are so many:
// of a file, enough for every format's signature, and little to read for
// each plain log; of a member or a decompressed stream, more, since it
// cannot be read again.
inline constexpr std::size_t kRecogniseFileBytes = std::size_t{1} << 12;
inline constexpr std::size_t kRecogniseMemberBytes = std::size_t{1} << 16;

// A member name longer than this is refused, so that the names an archive
// holds never take more than this each.
inline constexpr std::size_t kMostMemberName = 4096;

// Why an archive, or a member, is not read when it cannot be without its
// password.
inline constexpr std::string_view kEncryptedReason = "encrypted; extract it first";

// What a file or member is, judged from its first bytes: a compression by
// its signature (CompressionOf), an archive by libarchive's own
// recognition, so that whatever is recognised is what the reader then
// reads. What a compressed stream holds is judged on the first bytes it
// decompresses to. Only a signature makes an archive: a first block of
// zeros, which libarchive takes for an empty tar, is one only when
// `tarName` says the name is a tar's; otherwise the bytes are a log that
// begins with zeros.
[[nodiscard]] ArchiveKind RecogniseArchive(std::string_view head, bool tarName);

// One member's header.
struct ArchiveEntry {
  std::string Name;        // UTF-8: a name that is not is taken as code page 932
  bool Regular = false;    // a file, not a folder, link or device
  bool Empty = false;      // its size is known and 0
  bool Encrypted = false;  // its data cannot be read without a password
  bool LongName = false;   // longer than kMostMemberName bytes; Name is left empty
  // What its header says is wrong, where the member can be read all the
  // same: a ZIP's local header that names it otherwise than the central
  // directory (Name is the directory's, as unzip takes it), libarchive's
  // warnings. Empty when nothing is.
  std::string Warning;
};

class ArchiveReader {
 public:
  // Reads an archive (ZIP, LZH, tar, 7z; never compressed: that is the
  // source's part) from `bytes`, in the order it is stored, once. `name`
  // names it in errors. A FileSource that can seek lets the reader skip
  // members and read formats (7z, a ZIP's directory) from the end.
  ArchiveReader(std::unique_ptr<ByteSource> bytes, std::string name);
  ~ArchiveReader();
  ArchiveReader(const ArchiveReader&) = delete;
  ArchiveReader& operator=(const ArchiveReader&) = delete;

  // The next member's header, skipping what is left of the one before; false
  // at the end. Throws LogError naming the archive when it is damaged or cut
  // short, encrypted as a whole (a 7z whose list of members is), or when its
  // bytes cannot be read.
  [[nodiscard]] bool Next(ArchiveEntry& entry);

  // Reads the current member's bytes; 0 at its end. Throws LogError naming
  // `member` when they cannot be read to their end.
  [[nodiscard]] std::size_t ReadData(char* into, std::size_t most, const std::string& member);

  // After the last member (Next gave false): reads what the source still
  // holds to its end, so that every check of the bytes below is made (a
  // compressed stream's, the outer archive's for a member). A file that can
  // seek is not read further. Throws LogError naming what failed.
  void Drain();

  [[nodiscard]] const std::string& Name() const noexcept { return name_; }

 private:
  static long OnRead(struct archive* a, void* self, const void** buffer);
  static std::int64_t OnSeek(struct archive* a, void* self, std::int64_t offset, int whence);
  // The error of the last call, naming `who`, with `what` before libarchive's
  // reason: an error of the bytes underneath if there was one.
  [[noreturn]] void Fail(const std::string& who, std::string_view what);

  // Where the names of a ZIP read from a file are checked, once its first
  // member is read.
  [[nodiscard]] ZipDirectory* Directory();

  std::unique_ptr<ByteSource> bytes_;
  std::string name_;
  struct archive* archive_ = nullptr;
  std::unique_ptr<char[]> buffer_;
  std::exception_ptr underneath_;  // thrown by bytes_ inside a callback
  std::string failedBelow_;        // the reason bytes_ failed, once it has
  std::size_t headers_ = 0;        // members read
  std::optional<ZipDirectory> directory_;
  bool directoryLooked_ = false;
};

// A member's bytes as a source, named "ARCHIVE:MEMBER". It reads from the
// reader's current member, so it is read before the reader moves on.
class MemberSource final : public ByteSource {
 public:
  MemberSource(ArchiveReader& reader, std::string name)
      : ByteSource(name), reader_(reader), name_(std::move(name)) {}
  [[nodiscard]] std::size_t Read(char* into, std::size_t most) override {
    return reader_.ReadData(into, most, name_);
  }

 private:
  ArchiveReader& reader_;
  std::string name_;
};

}  // namespace zunkaro
