#include "input/inputs.hpp"

#include <fnmatch.h>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <deque>
#include <utility>
#include <variant>

#include "input/archive_reader.hpp"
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
};

// A member as the listing of its archive found it.
struct Listed {
  std::size_t Index;
  std::string Name;
  bool Encrypted;
};

}  // namespace

struct InputStream::Walk {
  Walk(std::vector<std::string> names, InputRules rules, const FileCalls& calls)
      : Names(std::move(names)), Rules(std::move(rules)), Calls(calls) {}

  // An archive being read: how to open it again from its file, and which
  // of its members are still to come.
  struct Frame {
    std::filesystem::path Root;        // the file the chain starts from
    std::string RootName;              // and its name
    std::vector<std::size_t> Chain;    // member indices from the root down to it
    std::vector<ArchiveKind> Kinds;    // the kind at each step, the root's first
    std::string Name;                  // "forum.zip", "forum.zip:1997.lzh"
    std::vector<Listed> Order;         // in the byte order of their names
    std::size_t Pos = 0;
    std::deque<InputItem> Notes;       // passed over, for --verbose
    std::optional<LogError> Damage;    // where the listing stopped, told last
    // The open readers, the root's first; the last reads this archive, and
    // its last header read was member At.
    std::vector<std::unique_ptr<ArchiveReader>> Open;
    std::optional<std::size_t> At;
    [[nodiscard]] int Depth() const noexcept { return static_cast<int>(Chain.size()) + 1; }
  };

  std::vector<std::string> Names;
  InputRules Rules;
  const FileCalls& Calls;
  std::size_t NextName = 0;
  std::deque<std::variant<Candidate, InputItem>> Queue;
  std::vector<std::unique_ptr<Frame>> Frames;
  // The reader behind the stream last handed out when it belongs to no
  // frame (a compressed log); kept until the next item is asked for.
  std::unique_ptr<ArchiveReader> Lone;

  std::optional<InputItem> Next();
  void Expand(const std::string& name);
  void ExpandFolder(const std::string& name);
  void WalkFolder(const std::filesystem::path& dir, const std::string& shown,
                  std::vector<std::pair<std::string, std::variant<Candidate, InputItem>>>& found);
  std::optional<InputItem> Open(Candidate candidate);
  std::optional<InputItem> Step(Frame& frame);
  // Lists the archive that `reader` reads into a new frame on the stack.
  void List(std::unique_ptr<Frame> frame, ArchiveReader& reader);
  void Reopen(Frame& frame);
  // Readers from the frame's file down to its archive, the root's first.
  std::vector<std::unique_ptr<ArchiveReader>> OpenChain(const Frame& frame);
  // Reads headers up to member `index`, and gives its name.
  static std::string Advance(ArchiveReader& reader, std::size_t index);
  // The item for a member or file whose first bytes are `head` and whose
  // rest is `rest`: a log, a compressed log, or a nested archive (pushed).
  std::optional<InputItem> Member(Frame* parent, std::size_t index, std::string name,
                                  std::string head, std::unique_ptr<ByteSource> rest);
};

InputStream::InputStream(std::vector<std::string> names, InputRules rules, const FileCalls& calls)
    : walk_(std::make_unique<Walk>(std::move(names), std::move(rules), calls)) {}

InputStream::~InputStream() = default;

std::optional<InputItem> InputStream::Next() { return walk_->Next(); }

std::optional<InputItem> InputStream::Walk::Next() {
  Lone.reset();
  for (;;) {
    if (!Frames.empty()) {
      Frame& frame = *Frames.back();
      if (std::optional<InputItem> item = Step(frame)) {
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
  Queue.emplace_back(Candidate{name, name, Take::kAlways});
}

void InputStream::Walk::ExpandFolder(const std::string& name) {
  std::vector<std::pair<std::string, std::variant<Candidate, InputItem>>> found;
  WalkFolder(name, "", found);
  // Byte order of the paths below the folder, whatever order the file
  // system gave.
  std::ranges::stable_sort(found, [](const auto& a, const auto& b) { return a.first < b.first; });
  const bool any = std::ranges::any_of(
      found, [](const auto& f) { return std::holds_alternative<Candidate>(f.second); });
  for (auto& f : found) {
    Queue.push_back(std::move(f.second));
  }
  if (!any) {
    Queue.emplace_back(Note(InputItem::Kind::kError, name, "no log or archive in this folder"));
  }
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
    };
    if (leaf.starts_with('.')) {
      skip("hidden");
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
        found.emplace_back(relative, Candidate{it->path(), shown, Take::kAlways});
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
    found.emplace_back(relative,
                       Candidate{it->path(), shown, byName ? Take::kAlways : Take::kIfArchive});
  }
}

std::optional<InputItem> InputStream::Walk::Open(Candidate candidate) {
  // The file opened here is the one the log is read from: it is opened once.
  InputItem item;
  item.Name = candidate.Name;
  std::unique_ptr<FileSource> file;
  std::string head;
  try {
    file = std::make_unique<FileSource>(candidate.Path, Calls);
    if (!file->CanRewind()) {
      // A pipe cannot be looked at and then read again: it is a log.
      item.Stream = std::move(file);
      return item;
    }
    head = Head(*file, kRecogniseFileBytes);
  } catch (const LogError& error) {
    return Note(InputItem::Kind::kError, candidate.Name, error.reason());
  }
  ArchiveKind kind = RecogniseArchive(head);
  if (kind == ArchiveKind::kCompressed && head.size() == kRecogniseFileBytes) {
    try {
      kind = LookThrough(std::make_unique<FileSource>(candidate.Path, Calls), candidate.Name);
    } catch (const LogError& error) {
      return ErrorItem(error);
    }
  }
  if (kind == ArchiveKind::kNone) {
    if (candidate.How == Take::kIfArchive) {
      return Note(InputItem::Kind::kSkipped, candidate.Name, "neither a log's name nor an archive");
    }
    // A plain log, read from its start on whatever thread analyses it.
    try {
      file->Rewind();
    } catch (const LogError& error) {
      return ErrorItem(error);
    }
    item.Size = file->Size();
    item.Stream = std::move(file);
    return item;
  }
  try {
    file->Rewind();
    auto frame = std::make_unique<Frame>();
    frame->Root = candidate.Path;
    frame->RootName = candidate.Name;
    frame->Kinds = {kind};
    frame->Name = candidate.Name;
    if (kind == ArchiveKind::kCompressed) {
      // One log, named as its file.
      Lone = std::make_unique<ArchiveReader>(std::move(file), kind, candidate.Name);
      ArchiveEntry entry;
      if (!Lone->Next(entry)) {
        return Note(InputItem::Kind::kError, candidate.Name, "empty compressed file");
      }
      item.Stream = std::make_unique<MemberSource>(*Lone, candidate.Name);
      return item;
    }
    ArchiveReader reader(std::move(file), kind, candidate.Name);
    List(std::move(frame), reader);
  } catch (const LogError& error) {
    return ErrorItem(error);
  }
  return std::nullopt;
}

void InputStream::Walk::List(std::unique_ptr<Frame> frame, ArchiveReader& reader) {
  bool any = false;
  try {
    ArchiveEntry entry;
    while (reader.Next(entry)) {
      any = true;
      const std::string shown = frame->Name + ":" + entry.Name;
      if (!entry.Regular) {
        if (!entry.Name.ends_with('/')) {
          frame->Notes.push_back(Note(InputItem::Kind::kSkipped, shown, "not a regular file"));
        }
      } else if (IsHidden(entry.Name)) {
        frame->Notes.push_back(Note(InputItem::Kind::kSkipped, shown, "hidden"));
      } else if (!Rules.Include.empty() && !MatchesAny(Rules.Include, entry.Name)) {
        frame->Notes.push_back(Note(InputItem::Kind::kSkipped, shown, "does not match --include"));
      } else {
        frame->Order.push_back({entry.Index, std::move(entry.Name), entry.Encrypted});
      }
    }
  } catch (const LogError& error) {
    // What was listed before the damage is still read; the damage is told
    // after it.
    frame->Damage = error;
  }
  std::ranges::stable_sort(frame->Order,
                           [](const Listed& a, const Listed& b) { return a.Name < b.Name; });
  if (frame->Order.empty() && !frame->Damage) {
    frame->Notes.push_back(Note(InputItem::Kind::kError, frame->Name,
                                any ? "no log in this archive" : "empty archive"));
  }
  Frames.push_back(std::move(frame));
}

std::vector<std::unique_ptr<ArchiveReader>> InputStream::Walk::OpenChain(const Frame& frame) {
  std::vector<std::unique_ptr<ArchiveReader>> open;
  auto file = std::make_unique<FileSource>(frame.Root, Calls);
  std::string name = frame.RootName;
  open.push_back(std::make_unique<ArchiveReader>(std::move(file), frame.Kinds[0], name));
  for (std::size_t step = 0; step < frame.Chain.size(); ++step) {
    ArchiveReader& outer = *open.back();
    name += ":" + Advance(outer, frame.Chain[step]);
    open.push_back(std::make_unique<ArchiveReader>(std::make_unique<MemberSource>(outer, name),
                                                   frame.Kinds[step + 1], name));
  }
  return open;
}

std::string InputStream::Walk::Advance(ArchiveReader& reader, std::size_t index) {
  ArchiveEntry entry;
  do {
    if (!reader.Next(entry)) {
      throw LogError(reader.Name(), "changed while it was read");
    }
  } while (entry.Index < index);
  return entry.Name;
}

void InputStream::Walk::Reopen(Frame& frame) {
  frame.Open.clear();
  frame.At.reset();
  frame.Open = OpenChain(frame);
}

std::optional<InputItem> InputStream::Walk::Step(Frame& frame) {
  if (!frame.Notes.empty()) {
    InputItem note = std::move(frame.Notes.front());
    frame.Notes.pop_front();
    return note;
  }
  if (frame.Pos == frame.Order.size()) {
    std::optional<LogError> damage = std::move(frame.Damage);
    Frames.pop_back();
    if (damage) {
      return ErrorItem(*damage);
    }
    return std::nullopt;
  }
  const Listed& want = frame.Order[frame.Pos];
  const std::string shown = frame.Name + ":" + want.Name;
  try {
    // Members come in the order of their names: when the one wanted lies
    // behind the reader, the archive is read again from its start.
    if (frame.Open.empty() || (frame.At && *frame.At >= want.Index)) {
      Reopen(frame);
    }
    ArchiveReader& reader = *frame.Open.back();
    ArchiveEntry entry;
    while (!frame.At || *frame.At < want.Index) {
      if (!reader.Next(entry)) {
        throw LogError(frame.Name, "changed while it was read");
      }
      frame.At = entry.Index;
    }
  } catch (const LogError& error) {
    // The rest of this archive cannot be reached.
    Frames.pop_back();
    return ErrorItem(error);
  }
  ++frame.Pos;
  if (want.Encrypted) {
    return Note(InputItem::Kind::kError, shown, "encrypted; it cannot be read without its password");
  }
  auto member = std::make_unique<MemberSource>(*frame.Open.back(), shown);
  std::string head;
  try {
    head = Head(*member, kRecogniseMemberBytes);
  } catch (const LogError& error) {
    // The reader may be lost in the archive: the next member opens it again.
    frame.Open.clear();
    return ErrorItem(error);
  }
  return Member(&frame, want.Index, shown, std::move(head), std::move(member));
}

std::optional<InputItem> InputStream::Walk::Member(Frame* parent, std::size_t index,
                                                   std::string name, std::string head,
                                                   std::unique_ptr<ByteSource> rest) {
  ArchiveKind kind = RecogniseArchive(head);
  if (kind == ArchiveKind::kCompressed && head.size() == kRecogniseMemberBytes) {
    // Its first bytes do not tell what it holds: look through it, opened
    // again from the archive's file, as this stream is read only once.
    try {
      std::vector<std::unique_ptr<ArchiveReader>> open = OpenChain(*parent);
      (void)Advance(*open.back(), index);
      kind = LookThrough(std::make_unique<MemberSource>(*open.back(), name), name);
    } catch (const LogError& error) {
      return ErrorItem(error);
    }
  }
  auto bytes = std::make_unique<ReplaySource>(std::move(head), std::move(rest));
  if (kind == ArchiveKind::kNone) {
    InputItem item;
    item.Name = std::move(name);
    item.Stream = std::move(bytes);
    return item;
  }
  if (parent->Depth() >= kMostArchiveDepth) {
    return Note(InputItem::Kind::kError, name,
                "an archive nested deeper than " + std::to_string(kMostArchiveDepth) +
                    " levels, not read");
  }
  try {
    if (kind == ArchiveKind::kCompressed) {
      Lone = std::make_unique<ArchiveReader>(std::move(bytes), kind, name);
      ArchiveEntry entry;
      if (!Lone->Next(entry)) {
        return Note(InputItem::Kind::kError, name, "empty compressed file");
      }
      InputItem item;
      item.Name = name;
      item.Stream = std::make_unique<MemberSource>(*Lone, name);
      return item;
    }
    auto frame = std::make_unique<Frame>();
    frame->Root = parent->Root;
    frame->RootName = parent->RootName;
    frame->Chain = parent->Chain;
    frame->Chain.push_back(index);
    frame->Kinds = parent->Kinds;
    frame->Kinds.push_back(kind);
    frame->Name = name;
    ArchiveReader reader(std::move(bytes), kind, name);
    List(std::move(frame), reader);
  } catch (const LogError& error) {
    return ErrorItem(error);
  }
  return std::nullopt;
}

}  // namespace zunkaro
