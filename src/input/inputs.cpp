#include "input/inputs.hpp"

#include <fnmatch.h>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <deque>
#include <atomic>
#include <mutex>
#include <utility>
#include <variant>

#include "input/archive_reader.hpp"
#include "input/shown_name.hpp"
#include "io/decompress_source.hpp"
#include "io/file_source.hpp"
#include "io/log_error.hpp"
#include "io/memory_source.hpp"
#include "io/replay_source.hpp"
#include "io/shared_source.hpp"

namespace zunkaro {

LogInput InputItem::TakeInput(std::optional<Encoding> forced) {
  LogInput input;
  input.StandardInput = StandardInput;
  input.Forced = forced;
  if (Stream && Stream->CanRewind()) {
    // A file of its own, or memory: a log whose encoding turns late is read
    // a second time (see ReadLog), from its start.
    std::shared_ptr<ByteSource> held = std::move(Stream);
    input.Source = [held] {
      held->Rewind();
      return std::make_unique<SharedSource>(held);
    };
  } else if (Stream) {
    // A stream, read once: its encoding is followed to the end before it
    // is converted, so it is never asked for again.
    auto held = std::make_shared<std::unique_ptr<ByteSource>>(std::move(Stream));
    input.Source = [held] { return std::move(*held); };
  }
  return input;
}

bool InputItem::Detach(std::size_t most) {
  if (!Stream || Stream->CanRewind()) {
    // A file of its own, or memory.
    return true;
  }
  std::string bytes;
  constexpr std::size_t kPiece = std::size_t{1} << 16;
  // One byte past `most` tells a stream of exactly `most` from a longer one.
  while (bytes.size() <= most) {
    const std::size_t before = bytes.size();
    bytes.resize(before + kPiece);
    const std::size_t got = Stream->Read(bytes.data() + before, kPiece);
    bytes.resize(before + got);
    if (got == 0) {
      Stream = std::make_unique<MemorySource>(Stream->Name(), std::move(bytes));
      return true;
    }
  }
  Stream = std::make_unique<ReplaySource>(std::move(bytes), std::move(Stream));
  return false;
}

namespace {

// A file of a folder or an archive's member, to be read or passed over.
// The first bytes of a file (as many as RecogniseArchive takes), or fewer
// when it is shorter. Throws LogError.
[[nodiscard]] std::string Head(ByteSource& source, std::size_t most) {
  std::string head(most, '\0');
  std::size_t have = 0;
  while (have < head.size()) {
    const std::size_t got = source.Read(head.data() + have, head.size() - have);
    if (got == 0) {
      break;
    }
    have += got;
  }
  head.resize(have);
  return head;
}

[[nodiscard]] bool EndsWithNoCase(std::string_view name, std::string_view end) noexcept {
  if (name.size() < end.size()) {
    return false;
  }
  return std::equal(end.begin(), end.end(), name.end() - static_cast<std::ptrdiff_t>(end.size()),
                    [](char lower, char c) {
                      return c == lower || (c >= 'A' && c <= 'Z' && c - 'A' + 'a' == lower);
                    });
}

// The rule on names without --include: a log's name.
[[nodiscard]] bool HasLogName(std::string_view name) noexcept {
  return EndsWithNoCase(name, ".log") || EndsWithNoCase(name, ".txt");
}

// An archive's or compressed file's usual name; content decides what it is.
[[nodiscard]] bool HasArchiveName(std::string_view name) noexcept {
  static constexpr std::string_view kEnds[] = {".zip", ".lzh", ".lha", ".tar", ".tgz",
                                               ".tbz", ".tbz2", ".txz", ".tzst", ".gz",
                                               ".bz2", ".xz", ".zst", ".7z"};
  return std::ranges::any_of(kEnds, [name](std::string_view end) {
    return EndsWithNoCase(name, end);
  });
}

// A tar's name, compressed or not: the one name under which a first block
// of zeros is an empty tar rather than the start of a log.
[[nodiscard]] bool HasTarName(std::string_view name) noexcept {
  static constexpr std::string_view kEnds[] = {".tar", ".tar.gz", ".tar.bz2", ".tar.xz", ".tar.zst",
                                               ".tar.lzma", ".tgz", ".tbz", ".tbz2", ".txz",
                                               ".tzst"};
  return std::ranges::any_of(kEnds, [name](std::string_view end) {
    return EndsWithNoCase(name, end);
  });
}

// The compression a name says, of those whose magic is shorter than their
// signature (CompressionMagicOf).
[[nodiscard]] Compression NamedCompression(std::string_view name) noexcept {
  if (EndsWithNoCase(name, ".gz") || EndsWithNoCase(name, ".tgz")) {
    return Compression::kGzip;
  }
  if (EndsWithNoCase(name, ".bz2") || EndsWithNoCase(name, ".tbz") || EndsWithNoCase(name, ".tbz2")) {
    return Compression::kBzip2;
  }
  return Compression::kNone;
}

// The compression of the bytes that begin with `head`, named `name`: the
// one whose signature they carry, or the one whose magic they begin with
// when the name says it too (a stream damaged in its first bytes, whose
// damage the decompressor then says, rather than a log of binary bytes).
[[nodiscard]] Compression CompressionFor(std::string_view head, std::string_view name) noexcept {
  if (const Compression whole = CompressionOf(head); whole != Compression::kNone) {
    return whole;
  }
  const Compression magic = CompressionMagicOf(head);
  return magic != Compression::kNone && magic == NamedCompression(name) ? magic : Compression::kNone;
}

// What the bytes that begin with `head`, named `name`, are.
[[nodiscard]] ArchiveKind KindOf(std::string_view head, std::string_view name) {
  return CompressionFor(head, name) != Compression::kNone ? ArchiveKind::kCompressed
                                                           : RecogniseArchive(head, HasTarName(name));
}

[[nodiscard]] std::string_view BaseName(std::string_view path) noexcept {
  const std::size_t slash = path.find_last_of('/');
  return slash == std::string_view::npos ? path : path.substr(slash + 1);
}

[[nodiscard]] bool MatchesAny(const std::vector<std::string>& globs, std::string_view name) {
  const std::string base(BaseName(name));
  return std::ranges::any_of(globs, [&base](const std::string& glob) {
    return fnmatch(glob.c_str(), base.c_str(), 0) == 0;
  });
}

// A hidden file or folder: some part of the path begins with "." (but is
// not "." or "..", which are only steps).
[[nodiscard]] bool IsHidden(std::string_view path) noexcept {
  while (!path.empty()) {
    const std::size_t slash = path.find('/');
    const std::string_view part = path.substr(0, slash);
    if (!part.empty() && part[0] == '.' && part != "." && part != "..") {
      return true;
    }
    if (slash == std::string_view::npos) {
      break;
    }
    path.remove_prefix(slash + 1);
  }
  return false;
}

[[nodiscard]] InputItem Note(InputItem::Kind kind, std::string name, std::string reason) {
  InputItem item;
  item.What = kind;
  item.Name = std::move(name);
  item.Reason = std::move(reason);
  return item;
}

[[nodiscard]] InputItem ErrorItem(const LogError& error) {
  return Note(InputItem::Kind::kError, error.path().string(), error.reason());
}

// How a file found in a folder, or named by the user, is taken.
enum class Take : std::uint8_t {
  kAlways,         // named by the user, or matched by name: read it
  kIfArchive,      // read it only when its content is an archive
};

// A file waiting to be opened.
struct Candidate {
  std::filesystem::path Path;
  std::string Name;
  Take How = Take::kAlways;
  std::string Below;  // a folder's file: its path below the folder
};

// Where the items of a folder named by the user end.
struct FolderEnd {};

// "1 file", "3 files".
[[nodiscard]] std::string Files(std::uint64_t count) {
  return std::to_string(count) + (count == 1 ? " file" : " files");
}

// What a folder named by the user gave, and what it passed over, told at
// its end.
class FolderCount {
 public:
  explicit FolderCount(std::string name) : name_(std::move(name)) {}

  // A file below the folder read, or one that could not be.
  void Taken() noexcept { taken_ = true; }

  // A file passed over, named below the folder (hidden files are not
  // told).
  void PassedOver(const std::string& below) {
    ++passedOver_;
    // The first by name, whatever order they come in.
    const auto at = std::ranges::upper_bound(first_, below);
    if (first_.size() < kNamed || at != first_.end()) {
      first_.insert(at, below);
      if (first_.size() > kNamed) {
        first_.pop_back();
      }
    }
  }

  // What is said at the folder's end: that it gave no log, naming the
  // first few files it passed over; or how many it passed over; or nothing.
  [[nodiscard]] std::optional<InputItem> End() const {
    if (!taken_) {
      std::string reason = "no log or archive in this folder";
      if (passedOver_ != 0) {
        reason += " (" + Files(passedOver_) + " passed over: ";
        for (std::size_t i = 0; i < first_.size(); ++i) {
          reason += (i == 0 ? "" : ", ") + ShownName(first_[i]);
        }
        if (passedOver_ > first_.size()) {
          reason += " and " + std::to_string(passedOver_ - first_.size()) + " more";
        }
        reason += ")";
      }
      return Note(InputItem::Kind::kError, name_, std::move(reason));
    }
    if (passedOver_ != 0) {
      return Note(InputItem::Kind::kPassedOver, name_, Files(passedOver_) + " passed over");
    }
    return std::nullopt;
  }

 private:
  static constexpr std::size_t kNamed = 3;

  std::string name_;
  bool taken_ = false;
  std::uint64_t passedOver_ = 0;
  std::vector<std::string> first_;  // the first kNamed passed over, by name
};

}  // namespace

struct InputStream::Walk {
  Walk(std::vector<std::string> names, InputRules rules, const FileCalls& calls)
      : Names(std::move(names)), Rules(std::move(rules)), Calls(calls) {}

  // An archive being read, from its start to its end.
  struct Frame {
    std::unique_ptr<ArchiveReader> Reader;
    std::string Name;               // "forum.zip", "forum.zip:1997.lzh"
    std::vector<std::string> Path;  // its names below the top-level archive
    int Depth = 1;                  // 1 for a top-level archive
    bool AnyMember = false;         // it holds some member
    bool AnyItem = false;           // and gave some item
  };

  std::vector<std::string> Names;
  InputRules Rules;
  const FileCalls& Calls;
  std::size_t NextName = 0;
  std::deque<std::variant<Candidate, InputItem, FolderEnd>> Queue;
  // The folder named by the user whose items are in the Queue.
  std::optional<FolderCount> Folder;
  // The archives open, the top-level one first; the last is read.
  std::vector<std::unique_ptr<Frame>> Frames;
  std::uint64_t Archives = 0;  // top-level archives opened so far
  std::deque<InputItem> Pending;  // given before anything else

  // How far the current top-level file is read; the pointer is replaced
  // under the lock, the count is kept by whoever reads the file.
  mutable std::mutex PositionLock;
  std::shared_ptr<std::atomic<std::uint64_t>> ReadUpTo = std::make_shared<std::atomic<std::uint64_t>>(0);
  std::uint64_t Size = 0;

  std::optional<InputItem> Next();
  void Expand(const std::string& name);
  void ExpandFolder(const std::string& name);
  void WalkFolder(const std::filesystem::path& dir, const std::string& below,
                  std::vector<std::pair<std::string, std::variant<Candidate, InputItem>>>& found);
  // The item of a file named or found (none for an archive: its frame is
  // pushed); a folder's file is counted for its folder.
  std::optional<InputItem> Open(Candidate candidate);
  std::optional<InputItem> OpenFile(const Candidate& candidate);
  std::optional<InputItem> Step(Frame& frame);
  // Ends the last frame: `last` (its damage or emptiness) after its members,
  // then, for a top-level archive, the end item.
  void Close(std::optional<InputItem> last);
  // The item for `bytes`, read from their start, `depth` archives down: a
  // log, a compressed stream looked through, or an archive (pushed as a
  // frame, and no item).
  std::optional<InputItem> Unwrap(std::string name, InputOrder order, int depth,
                                  std::unique_ptr<ByteSource> bytes);
  // Puts an item in its place: of the current top-level archive, if any.
  [[nodiscard]] InputItem Placed(InputItem item, const Frame* frame, const std::string* member,
                                 bool afterPath = false) const;
};

InputStream::InputStream(std::vector<std::string> names, InputRules rules, const FileCalls& calls)
    : walk_(std::make_unique<Walk>(std::move(names), std::move(rules), calls)) {}

InputStream::~InputStream() = default;

std::optional<InputItem> InputStream::Next() { return walk_->Next(); }

InputPosition InputStream::Position() const {
  const std::lock_guard lock(walk_->PositionLock);
  return InputPosition{.Read = walk_->ReadUpTo->load(std::memory_order_relaxed),
                       .Size = walk_->Size};
}

std::optional<InputItem> InputStream::Walk::Next() {
  for (;;) {
    if (!Pending.empty()) {
      InputItem item = std::move(Pending.front());
      Pending.pop_front();
      return item;
    }
    if (!Frames.empty()) {
      if (std::optional<InputItem> item = Step(*Frames.back())) {
        return item;
      }
      continue;
    }
    if (!Queue.empty()) {
      auto next = std::move(Queue.front());
      Queue.pop_front();
      if (auto* item = std::get_if<InputItem>(&next)) {
        return std::move(*item);
      }
      if (std::holds_alternative<FolderEnd>(next)) {
        std::optional<InputItem> end = Folder->End();
        Folder.reset();
        if (end) {
          return end;
        }
        continue;
      }
      if (std::optional<InputItem> item = Open(std::get<Candidate>(std::move(next)))) {
        return item;
      }
      continue;
    }
    if (NextName == Names.size()) {
      return std::nullopt;
    }
    Expand(Names[NextName++]);
  }
}

void InputStream::Walk::Expand(const std::string& name) {
  if (name == kStandardInputWord) {
    InputItem item;
    item.Name = kStandardInputName;
    item.StandardInput = true;
    Queue.emplace_back(std::move(item));
    return;
  }
  struct stat st {};
  if (name.empty() || ::stat(name.c_str(), &st) != 0) {
    const int error = name.empty() ? ENOENT : errno;
    Queue.emplace_back(Note(InputItem::Kind::kError, name, std::strerror(error)));
    return;
  }
  if (S_ISDIR(st.st_mode)) {
    ExpandFolder(name);
    return;
  }
  Queue.emplace_back(Candidate{name, name, Take::kAlways, {}});
}

void InputStream::Walk::ExpandFolder(const std::string& name) {
  Folder.emplace(name);
  std::vector<std::pair<std::string, std::variant<Candidate, InputItem>>> found;
  WalkFolder(name, "", found);
  // Byte order of the paths below the folder, whatever order the file
  // system gave.
  std::ranges::stable_sort(found, [](const auto& a, const auto& b) { return a.first < b.first; });
  for (auto& f : found) {
    std::visit([this](auto& it) { Queue.emplace_back(std::move(it)); }, f.second);
  }
  // What it gave is known once each file is opened: said after them.
  Queue.emplace_back(FolderEnd{});
}

void InputStream::Walk::WalkFolder(
    const std::filesystem::path& dir, const std::string& below,
    std::vector<std::pair<std::string, std::variant<Candidate, InputItem>>>& found) {
  const std::string shownDir = (dir.string().ends_with('/') ? dir.string() : dir.string() + "/");
  std::error_code error;
  std::filesystem::directory_iterator it(dir, error);
  const auto fail = [&](const std::string& path, const std::string& relative) {
    found.emplace_back(relative, Note(InputItem::Kind::kError, path, error.message()));
  };
  if (error) {
    fail(dir.string(), below);
    return;
  }
  for (; it != std::filesystem::directory_iterator(); it.increment(error)) {
    if (error) {
      fail(dir.string(), below);
      return;
    }
    const std::string leaf = it->path().filename().string();
    const std::string relative = below.empty() ? leaf : below + "/" + leaf;
    const std::string shown = shownDir + leaf;
    const auto skip = [&](const char* why) {
      found.emplace_back(relative, Note(InputItem::Kind::kSkipped, shown, why));
      Folder->PassedOver(relative);
    };
    if (leaf.starts_with('.')) {
      // Not counted among those passed over.
      found.emplace_back(relative, Note(InputItem::Kind::kSkipped, shown, "hidden"));
      continue;
    }
    std::error_code statError;
    const auto linkStatus = it->symlink_status(statError);
    const auto status = it->status(statError);
    if (statError) {
      skip(std::filesystem::is_symlink(linkStatus) ? "a link to nothing" : "cannot be looked at");
      continue;
    }
    if (std::filesystem::is_directory(status)) {
      if (std::filesystem::is_symlink(linkStatus)) {
        // As find(1) without -L: so no loop of links can ever be walked.
        skip("a link to a folder, not followed");
        continue;
      }
      WalkFolder(it->path(), relative, found);
      continue;
    }
    if (!std::filesystem::is_regular_file(status)) {
      skip("not a regular file");
      continue;
    }
    if (!Rules.Include.empty()) {
      if (MatchesAny(Rules.Include, leaf)) {
        found.emplace_back(relative, Candidate{it->path(), shown, Take::kAlways, relative});
      } else {
        skip("does not match --include");
      }
      continue;
    }
    const bool byName = HasLogName(leaf) || HasArchiveName(leaf);
    std::error_code sizeError;
    if (!byName && it->file_size(sizeError) == 0 && !sizeError) {
      // An empty file holds no archive, and it is never opened to be looked
      // at: a file the system makes on reading, such as /proc/kmsg, says it
      // is empty, and reading it may wait for ever.
      skip("neither a log's name nor an archive");
      continue;
    }
    found.emplace_back(relative, Candidate{it->path(), shown,
                                           byName ? Take::kAlways : Take::kIfArchive, relative});
  }
}

InputItem InputStream::Walk::Placed(InputItem item, const Frame* frame, const std::string* member,
                                    bool afterPath) const {
  if (frame != nullptr) {
    item.Order.Archive = Archives;
    item.Order.Path = frame->Path;
    if (member != nullptr) {
      item.Order.Path.push_back(*member);
    }
    item.Order.AfterPath = afterPath;
  }
  return item;
}

std::optional<InputItem> InputStream::Walk::Open(Candidate candidate) {
  std::optional<InputItem> item = OpenFile(candidate);
  if (Folder) {
    // A folder's file: read, or passed over.
    if (item && item->What == InputItem::Kind::kSkipped) {
      Folder->PassedOver(candidate.Below);
    } else {
      Folder->Taken();
    }
  }
  return item;
}

std::optional<InputItem> InputStream::Walk::OpenFile(const Candidate& candidate) {
  // The file opened here is the one the log is read from: it is opened once.
  InputItem item;
  item.Name = candidate.Name;
  std::unique_ptr<FileSource> file;
  std::string head;
  try {
    file = std::make_unique<FileSource>(candidate.Path, Calls);
    {
      const std::lock_guard lock(PositionLock);
      ReadUpTo = std::make_shared<std::atomic<std::uint64_t>>(0);
      Size = file->Size();
    }
    file->Track(ReadUpTo);
    if (!file->CanRewind()) {
      // A pipe cannot be looked at and then read again: it is a log.
      item.Stream = std::move(file);
      return item;
    }
    head = Head(*file, kRecogniseFileBytes);
  } catch (const LogError& error) {
    return Note(InputItem::Kind::kError, candidate.Name, error.reason());
  }
  const ArchiveKind kind = KindOf(head, candidate.Name);
  if (kind == ArchiveKind::kNone && candidate.How == Take::kIfArchive) {
    return Note(InputItem::Kind::kSkipped, candidate.Name, "neither a log's name nor an archive");
  }
  try {
    // Read from its start on whatever reads it: a log on the thread that
    // analyses it, an archive here (by seeking, when its format needs it).
    file->Rewind();
  } catch (const LogError& error) {
    return ErrorItem(error);
  }
  if (kind == ArchiveKind::kNone) {
    item.Size = file->Size();
    item.Stream = std::move(file);
    return item;
  }
  if (kind == ArchiveKind::kArchive) {
    try {
      auto frame = std::make_unique<Frame>();
      frame->Reader = std::make_unique<ArchiveReader>(std::move(file), candidate.Name);
      frame->Name = candidate.Name;
      ++Archives;
      Frames.push_back(std::move(frame));
    } catch (const LogError& error) {
      return ErrorItem(error);
    }
    return std::nullopt;
  }
  // Compressed: what it holds decides.
  return Unwrap(candidate.Name, {}, 0, std::move(file));
}

std::optional<InputItem> InputStream::Walk::Unwrap(std::string name, InputOrder order, int depth,
                                                   std::unique_ptr<ByteSource> bytes) {
  const auto error = [&order](InputItem item) {
    item.Order = order;
    return item;
  };
  const auto tooDeep = [&] {
    return error(Note(InputItem::Kind::kError, name,
                      "an archive nested deeper than " + std::to_string(kMostArchiveDepth) +
                          " levels, not read"));
  };
  // The first bytes tell what it holds: a log, an archive, or a compressed
  // stream, decompressed as it is read, whose own first bytes tell again.
  // A stream compressed twice over counts as nested once more.
  int level = depth;
  const ReplaySource* first = nullptr;  // what gives the first bytes back
  for (int layers = 0;; ++layers) {
    std::string head;
    try {
      head = Head(*bytes, kRecogniseMemberBytes);
    } catch (const LogError& failed) {
      return error(ErrorItem(failed));
    }
    if (head.empty() && layers > 0) {
      return error(Note(InputItem::Kind::kError, name, "empty compressed file"));
    }
    // The name speaks for the outermost stream only.
    const Compression how = layers == 0 ? CompressionFor(head, name) : CompressionOf(head);
    auto replay = std::make_unique<ReplaySource>(std::move(head), std::move(bytes));
    first = replay.get();
    bytes = std::move(replay);
    if (how == Compression::kNone) {
      break;
    }
    level += layers > 0 ? 1 : 0;
    if (level >= kMostArchiveDepth) {
      return tooDeep();
    }
    bytes = std::make_unique<DecompressSource>(std::move(bytes), how, name);
  }
  if (RecogniseArchive(first->Kept(), HasTarName(name)) == ArchiveKind::kNone) {
    InputItem item;
    item.Name = std::move(name);
    item.Order = std::move(order);
    item.Stream = std::move(bytes);
    return item;
  }
  if (level >= kMostArchiveDepth) {
    return tooDeep();
  }
  try {
    auto frame = std::make_unique<Frame>();
    frame->Reader = std::make_unique<ArchiveReader>(std::move(bytes), name);
    frame->Name = std::move(name);
    frame->Path = std::move(order.Path);
    frame->Depth = level + 1;
    if (depth == 0) {
      ++Archives;
    }
    Frames.push_back(std::move(frame));
  } catch (const LogError& failed) {
    return error(ErrorItem(failed));
  }
  return std::nullopt;
}

void InputStream::Walk::Close(std::optional<InputItem> last) {
  const bool top = Frames.size() == 1;
  const std::uint64_t archive = Archives;
  if (last) {
    Pending.push_back(Placed(std::move(*last), Frames.back().get(), nullptr, true));
  }
  Frames.pop_back();
  if (top) {
    InputItem end;
    end.What = InputItem::Kind::kArchiveEnd;
    end.Order.Archive = archive;
    Pending.push_back(std::move(end));
  }
}

std::optional<InputItem> InputStream::Walk::Step(Frame& frame) {
  ArchiveEntry entry;
  try {
    if (!frame.Reader->Next(entry)) {
      // Its end: what follows it in its stream is read through, so that
      // every check below is made; then whether it held any log.
      frame.Reader->Drain();
      if (!frame.AnyItem) {
        Close(Note(InputItem::Kind::kError, frame.Name,
                   frame.AnyMember ? "no log in this archive" : "empty archive"));
      } else {
        Close(std::nullopt);
      }
      return std::nullopt;
    }
  } catch (const LogError& error) {
    // Damaged, cut short, or a check below failed: told after what was read.
    Close(ErrorItem(error));
    return std::nullopt;
  }
  frame.AnyMember = true;
  if (entry.LongName) {
    frame.AnyItem = true;
    return Placed(Note(InputItem::Kind::kError, frame.Name,
                       "a member name longer than " + std::to_string(kMostMemberName) +
                           " bytes, not read"),
                  &frame, nullptr, true);
  }
  if (!entry.Regular || entry.Empty) {
    // A folder, a link, or an empty file: no log, passed over without a
    // word, so that its name is never kept.
    return std::nullopt;
  }
  frame.AnyItem = true;
  const std::string shown = frame.Name + ":" + entry.Name;
  const auto note = [&](InputItem::Kind kind, std::string_view why) {
    return Placed(Note(kind, shown, std::string(why)), &frame, &entry.Name);
  };
  if (IsHidden(entry.Name)) {
    return note(InputItem::Kind::kSkipped, "hidden");
  }
  if (!Rules.Include.empty() && !MatchesAny(Rules.Include, entry.Name)) {
    return note(InputItem::Kind::kSkipped, "does not match --include");
  }
  if (entry.Encrypted) {
    return note(InputItem::Kind::kError, kEncryptedReason);
  }
  InputItem placed = Placed(InputItem{}, &frame, &entry.Name);
  std::optional<InputItem> item = Unwrap(shown, std::move(placed.Order), frame.Depth,
                                         std::make_unique<MemberSource>(*frame.Reader, shown));
  if (entry.Warning.empty()) {
    return item;
  }
  // The warning first, then what the member gave, in the same place.
  Pending.push_back(Placed(Note(InputItem::Kind::kWarning, shown, entry.Warning), &frame, &entry.Name));
  if (item) {
    Pending.push_back(std::move(*item));
  }
  return std::nullopt;
}

}  // namespace zunkaro
