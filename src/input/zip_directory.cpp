#include "input/zip_directory.hpp"

#include <algorithm>
#include <string_view>

namespace zunkaro {
namespace {

using namespace std::string_view_literals;

// The records' signatures and fixed sizes (APPNOTE.TXT).
constexpr std::string_view kEndSignature = "PK\x05\x06"sv;
constexpr std::string_view kEntrySignature = "PK\x01\x02"sv;
constexpr std::string_view kLocalSignature = "PK\x03\x04"sv;
constexpr std::size_t kEndSize = 22;
constexpr std::size_t kEntrySize = 46;
constexpr std::size_t kLocalSize = 30;
constexpr std::size_t kMostComment = 0xFFFF;
// What is read of the directory at a time, and of a name with its record.
constexpr std::size_t kBlock = std::size_t{1} << 16;
constexpr std::size_t kUsualName = 64;
// The end of a file looked at first for the end record.
constexpr std::size_t kShortTail = 1024;
// A field at its largest says that the ZIP64 record holds the value.
constexpr std::uint32_t kZip64 = 0xFFFFFFFF;
constexpr std::uint16_t kZip64Count = 0xFFFF;

[[nodiscard]] std::uint16_t Le16(std::string_view bytes, std::size_t at) noexcept {
  return static_cast<std::uint16_t>(static_cast<unsigned char>(bytes[at]) |
                                    (static_cast<unsigned char>(bytes[at + 1]) << 8));
}

[[nodiscard]] std::uint32_t Le32(std::string_view bytes, std::size_t at) noexcept {
  return Le16(bytes, at) | (std::uint32_t{Le16(bytes, at + 2)} << 16);
}

// `size` bytes of `file` from `offset`, or fewer at its end.
[[nodiscard]] std::string ReadAt(FileSource& file, std::uint64_t offset, std::size_t size) {
  std::string bytes(size, '\0');
  std::size_t have = 0;
  if (file.Seek(static_cast<off_t>(offset), SEEK_SET) >= 0) {
    while (have < size) {
      const std::size_t got = file.Read(bytes.data() + have, size - have);
      if (got == 0) {
        break;
      }
      have += got;
    }
  }
  bytes.resize(have);
  return bytes;
}

// The file's offset, put back at the end of the scope: libarchive reads on
// from where it left the file.
class KeptOffset {
 public:
  explicit KeptOffset(FileSource& file) noexcept : file_(file), at_(file.Seek(0, SEEK_CUR)) {}
  ~KeptOffset() {
    if (at_ >= 0) {
      (void)file_.Seek(at_, SEEK_SET);
    }
  }
  KeptOffset(const KeptOffset&) = delete;
  KeptOffset& operator=(const KeptOffset&) = delete;

 private:
  FileSource& file_;
  off_t at_;
};

}  // namespace

ZipDirectory::ZipDirectory(FileSource& file) : file_(file) {
  const KeptOffset kept(file);
  const std::uint64_t size = file.Size();
  if (size < kEndSize) {
    return;
  }
  // The end record: the last signature whose comment ends the file. Most
  // archives have no comment: their last bytes are looked at first.
  std::uint64_t tailAt = 0;
  std::string tail;
  std::optional<std::size_t> found;
  for (const std::size_t most : {kShortTail, kEndSize + kMostComment}) {
    tailAt = size - std::min<std::uint64_t>(size, most);
    tail = ReadAt(file, tailAt, static_cast<std::size_t>(size - tailAt));
    if (tail.size() != size - tailAt) {
      return;
    }
    for (std::size_t at = tail.size() - kEndSize + 1; at-- > 0 && !found;) {
      if (tail.compare(at, kEndSignature.size(), kEndSignature) == 0 &&
          at + kEndSize + Le16(tail, at + 20) == tail.size()) {
        found = at;
      }
    }
    if (found || tailAt == 0) {
      break;
    }
  }
  if (!found) {
    return;
  }
  const std::size_t end = *found;
  const std::uint16_t count = Le16(tail, end + 10);
  const std::uint32_t directorySize = Le32(tail, end + 12);
  const std::uint32_t directoryOffset = Le32(tail, end + 16);
  const std::uint64_t endAt = tailAt + end;
  if (count == kZip64Count || directorySize == kZip64 || directoryOffset == kZip64 ||
      directorySize > endAt || endAt - directorySize < directoryOffset) {
    return;
  }
  // Bytes before the archive (a self-extracting program) move every offset
  // alike.
  const std::uint64_t shift = endAt - directorySize - directoryOffset;
  // The entries, read a block at a time.
  std::string block;
  std::uint64_t blockAt = 0;
  const auto entryAt = [&](std::uint64_t at) -> std::string_view {
    if (at < blockAt || at + kEntrySize > blockAt + block.size()) {
      blockAt = at;
      block = ReadAt(file, at, static_cast<std::size_t>(std::min<std::uint64_t>(kBlock, endAt - at)));
    }
    return std::string_view(block).substr(static_cast<std::size_t>(at - blockAt), kEntrySize);
  };
  std::uint64_t at = endAt - directorySize;
  std::vector<Member> members;
  members.reserve(count);
  while (members.size() < count) {
    const std::string_view fixed = at + kEntrySize <= endAt ? entryAt(at) : std::string_view();
    if (fixed.size() != kEntrySize || !fixed.starts_with(kEntrySignature) || Le32(fixed, 42) == kZip64) {
      return;
    }
    members.push_back(Member{.Local = Le32(fixed, 42) + shift, .Central = at});
    at += kEntrySize + std::uint64_t{Le16(fixed, 28)} + Le16(fixed, 30) + Le16(fixed, 32);
  }
  // As libarchive keeps them: by their local header, the first of those
  // that share one.
  std::ranges::stable_sort(members, {}, &Member::Local);
  members.erase(std::unique(members.begin(), members.end(),
                            [](const Member& a, const Member& b) { return a.Local == b.Local; }),
                members.end());
  members_ = std::move(members);
}

std::optional<ZipDirectory::Names> ZipDirectory::NamesOf(std::size_t index) {
  if (index >= members_.size()) {
    return std::nullopt;
  }
  const Member& member = members_[index];
  const KeptOffset kept(file_);
  // A record and its name, in one read when the name is of a usual length.
  const auto named = [this](std::uint64_t at, std::size_t fixed, std::size_t lengthAt,
                            std::string_view signature) -> std::optional<std::string> {
    std::string bytes = ReadAt(file_, at, fixed + kUsualName);
    if (bytes.size() < fixed || !bytes.starts_with(signature)) {
      return std::nullopt;
    }
    const std::size_t length = Le16(bytes, lengthAt);
    return bytes.size() >= fixed + length ? bytes.substr(fixed, length) : ReadAt(file_, at + fixed, length);
  };
  std::optional<std::string> central = named(member.Central, kEntrySize, 28, kEntrySignature);
  std::optional<std::string> local = named(member.Local, kLocalSize, 26, kLocalSignature);
  if (!central || !local) {
    return std::nullopt;
  }
  return Names{.Central = std::move(*central), .Local = std::move(*local)};
}

}  // namespace zunkaro
