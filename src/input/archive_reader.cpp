#include "input/archive_reader.hpp"

#include <archive.h>
#include <archive_entry.h>
#include <locale.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstring>
#include <string>
#include <utility>

#include "encoding/shift_jis.hpp"
#include "encoding/utf8.hpp"
#include "input/shown_name.hpp"
#include "io/decompress_source.hpp"
#include "io/file_source.hpp"
#include "io/log_error.hpp"

namespace zunkaro {
namespace {

// What the reader asks of its source at a time.
constexpr std::size_t kBlock = std::size_t{1} << 16;
// libarchive's words for input that no format it was given recognises.
constexpr std::string_view kUnrecognised = "Unrecognized archive format";

// While libarchive runs on this thread, the locale is UTF-8, so that the
// names it converts (a ZIP's UTF-8 names, a pax header's) come out as UTF-8;
// names stored without a charset come out as their bytes. The thread's own
// locale comes back at the end. uselocale(3) is per thread, so readers on
// other threads are not touched.
class Utf8Locale {
 public:
  Utf8Locale() {
    static const locale_t utf8 = [] {
      locale_t l = newlocale(LC_CTYPE_MASK, "C.UTF-8", static_cast<locale_t>(nullptr));
      return l != nullptr ? l : LC_GLOBAL_LOCALE;
    }();
    before_ = uselocale(utf8);
  }
  ~Utf8Locale() { uselocale(before_); }
  Utf8Locale(const Utf8Locale&) = delete;
  Utf8Locale& operator=(const Utf8Locale&) = delete;

 private:
  locale_t before_;
};

// The formats we read; nothing else is recognised, so a log is never
// mistaken for, say, an mtree or a cpio file. No compression: streams are
// decompressed below libarchive, and checked to their ends there.
void SupportFormats(struct archive* a) {
  archive_read_support_format_zip(a);
  archive_read_support_format_lha(a);
  // LZH names carry no charset; the tools that wrote them were Japanese
  // DOS and Windows ones. (Without it libarchive stops at the first name
  // beyond ASCII.) ZIP and tar names come as their bytes, judged by NameOf.
  archive_read_set_format_option(a, "lha", "hdrcharset", "CP932");
  archive_read_support_format_tar(a);
  archive_read_support_format_7zip(a);
}

[[nodiscard]] bool IsUtf8(std::string_view bytes) noexcept {
  while (!bytes.empty()) {
    const Sequence sequence = Utf8At(bytes);
    if (sequence.Is != Shape::kValid) {
      return false;
    }
    bytes.remove_prefix(sequence.Length);
  }
  return true;
}

// A member's name in UTF-8. Names stored as UTF-8 stay as they are; any
// other name is taken as code page 932, as the DOS and Windows tools that
// made old LZH and ZIP archives wrote them.
[[nodiscard]] std::string NameOf(std::string_view bytes) {
  if (IsUtf8(bytes)) {
    return std::string(bytes);
  }
  ShiftJisDecoder decoder;
  return decoder.ToUtf8(bytes);
}

[[nodiscard]] std::string NameOf(struct archive_entry* entry) {
  const char* raw = archive_entry_pathname(entry);
  if (raw == nullptr) {
    raw = archive_entry_pathname_utf8(entry);
  }
  return raw == nullptr ? std::string() : NameOf(std::string_view(raw));
}

// libarchive's bid for a tar holds a first block of zeros for the end of an
// empty archive; a log may begin so too.
[[nodiscard]] bool StartsWithZeroBlock(std::string_view head) noexcept {
  constexpr std::size_t kTarBlock = 512;
  return head.size() >= kTarBlock &&
         head.substr(0, kTarBlock).find_first_not_of('\0') == std::string_view::npos;
}

}  // namespace

ArchiveKind RecogniseArchive(std::string_view head, bool tarName) {
  if (CompressionOf(head) != Compression::kNone) {
    return ArchiveKind::kCompressed;
  }
  if (!tarName && StartsWithZeroBlock(head)) {
    return ArchiveKind::kNone;
  }
  const Utf8Locale locale;
  struct archive* a = archive_read_new();
  if (a == nullptr) {
    throw std::bad_alloc();
  }
  SupportFormats(a);
  ArchiveKind kind = ArchiveKind::kNone;
  struct archive_entry* entry = nullptr;
  const int opened = archive_read_open_memory(a, head.data(), head.size());
  const int read = opened == ARCHIVE_OK ? archive_read_next_header(a, &entry) : opened;
  if (read == ARCHIVE_OK || read == ARCHIVE_WARN || read == ARCHIVE_EOF) {
    // A format knew it (EOF: an empty archive).
    kind = ArchiveKind::kArchive;
  } else if (const char* why = archive_error_string(a);
             why == nullptr || std::string_view(why).find(kUnrecognised) == std::string_view::npos) {
    // A format knew it and then found it damaged, or needs more than its
    // first bytes (7z keeps its directory at the end): an archive still,
    // whose reading will say what is wrong.
    kind = ArchiveKind::kArchive;
  }
  archive_read_free(a);
  return kind;
}

ArchiveReader::ArchiveReader(std::unique_ptr<ByteSource> bytes, std::string name)
    : bytes_(std::move(bytes)), name_(std::move(name)), buffer_(new char[kBlock]) {
  const Utf8Locale locale;
  archive_ = archive_read_new();
  if (archive_ == nullptr) {
    throw std::bad_alloc();
  }
  SupportFormats(archive_);
  archive_read_set_callback_data(archive_, this);
  archive_read_set_read_callback(archive_, &ArchiveReader::OnRead);
  if (bytes_->CanRewind() && dynamic_cast<FileSource*>(bytes_.get()) != nullptr) {
    archive_read_set_seek_callback(archive_, &ArchiveReader::OnSeek);
  }
  if (archive_read_open1(archive_) != ARCHIVE_OK) {
    try {
      Fail(name_, "cannot be read as an archive");
    } catch (...) {
      archive_read_free(archive_);
      throw;
    }
  }
}

ArchiveReader::~ArchiveReader() {
  const Utf8Locale locale;
  archive_read_free(archive_);
}

long ArchiveReader::OnRead(struct archive* /*a*/, void* self, const void** buffer) {
  auto* reader = static_cast<ArchiveReader*>(self);
  *buffer = reader->buffer_.get();
  try {
    return static_cast<long>(reader->bytes_->Read(reader->buffer_.get(), kBlock));
  } catch (const LogError& error) {
    // No exception crosses libarchive: it is kept and thrown from our side.
    reader->underneath_ = std::current_exception();
    reader->failedBelow_ = error.reason();
    return ARCHIVE_FATAL;
  } catch (...) {
    reader->underneath_ = std::current_exception();
    return ARCHIVE_FATAL;
  }
}

std::int64_t ArchiveReader::OnSeek(struct archive* /*a*/, void* self, std::int64_t offset,
                                   int whence) {
  auto* file = static_cast<FileSource*>(static_cast<ArchiveReader*>(self)->bytes_.get());
  const off_t at = file->Seek(static_cast<off_t>(offset), whence);
  return at < 0 ? ARCHIVE_FATAL : static_cast<std::int64_t>(at);
}

void ArchiveReader::Fail(const std::string& who, std::string_view what) {
  if (underneath_) {
    // The bytes below could not be read: their reason, under this name.
    try {
      std::rethrow_exception(std::exchange(underneath_, nullptr));
    } catch (const LogError& error) {
      throw LogError(who, error.reason());
    }
  }
  if (!failedBelow_.empty()) {
    // The bytes below failed before: whatever libarchive says now follows
    // from that.
    throw LogError(who, failedBelow_);
  }
  std::string reason(what);
  if (const char* why = archive_error_string(archive_); why != nullptr && *why != '\0') {
    reason += ": ";
    reason += why;
  }
  throw LogError(who, reason);
}

bool ArchiveReader::Next(ArchiveEntry& entry) {
  const Utf8Locale locale;
  struct archive_entry* header = nullptr;
  int status = ARCHIVE_RETRY;
  for (int tries = 0; status == ARCHIVE_RETRY && tries < 3; ++tries) {
    status = archive_read_next_header(archive_, &header);
  }
  if (status == ARCHIVE_EOF) {
    return false;
  }
  if (status < ARCHIVE_WARN) {
    if (headers_ == 0 && underneath_ == nullptr && failedBelow_.empty() &&
        archive_read_has_encrypted_entries(archive_) > 0) {
      // No member could be listed: the list itself is encrypted.
      throw LogError(name_, std::string(kEncryptedReason));
    }
    Fail(name_, "damaged or cut short");
  }
  const std::size_t index = headers_++;
  entry.Warning.clear();
  if (status == ARCHIVE_WARN) {
    if (const char* why = archive_error_string(archive_); why != nullptr && *why != '\0') {
      entry.Warning = why;
    }
  }
  entry.Regular = archive_entry_filetype(header) == AE_IFREG;
  entry.Empty = archive_entry_size_is_set(header) != 0 && archive_entry_size(header) == 0;
  entry.Encrypted = archive_entry_is_encrypted(header) != 0;
  entry.Name.clear();
  const char* raw = archive_entry_pathname(header);
  entry.LongName = raw != nullptr && std::strlen(raw) > kMostMemberName;
  if (!entry.LongName && entry.Regular && !entry.Empty) {
    // Only the names that may be logs are made: the others are passed over.
    entry.Name = NameOf(header);
    if (ZipDirectory* directory = Directory()) {
      if (const std::optional<ZipDirectory::Names> names = directory->NamesOf(index);
          names && names->Central != names->Local) {
        // As unzip takes it: under the directory's name, said.
        entry.Name = NameOf(names->Central);
        entry.Warning += (entry.Warning.empty() ? "" : "; ") + std::string("its local header names it ") +
                         ShownName(NameOf(names->Local)) + "; read under the central directory's name";
      }
    }
    entry.LongName = entry.Name.size() > kMostMemberName;
    if (entry.LongName) {
      entry.Name.clear();
    }
  }
  return true;
}

ZipDirectory* ArchiveReader::Directory() {
  if (!directoryLooked_) {
    directoryLooked_ = true;
    auto* file = dynamic_cast<FileSource*>(bytes_.get());
    if (file != nullptr && file->CanRewind() &&
        (archive_format(archive_) & ARCHIVE_FORMAT_BASE_MASK) == ARCHIVE_FORMAT_ZIP) {
      directory_.emplace(*file);
    }
  }
  return directory_ ? &*directory_ : nullptr;
}

void ArchiveReader::Drain() {
  if (bytes_->CanRewind()) {
    // A file or memory: nothing below to check.
    return;
  }
  while (bytes_->Read(buffer_.get(), kBlock) != 0) {
  }
}

std::size_t ArchiveReader::ReadData(char* into, std::size_t most, const std::string& member) {
  const Utf8Locale locale;
  const la_ssize_t got = archive_read_data(archive_, into, most);
  if (got < 0) {
    Fail(member, "cannot be read to its end");
  }
  return static_cast<std::size_t>(got);
}

}  // namespace zunkaro
