// What the user names, turned into the logs to read: command-line names,
// folders read recursively, and archives with their members, as one stream
// of named byte sources. Both programs read their logs through it; the
// reader and the analysis never learn where the bytes came from.
//
// What is reported never depends on the file system or on how an archive
// was made: a folder's files, and an archive's members, are reported in the
// byte order of their paths (UTF-8). A folder's files come in that order.
// An archive is read once, from its start to its end, so its members come
// in the order they are stored: each item carries its place (InputOrder),
// and InNameOrder (in_name_order.hpp) puts what the items gave back in the
// order of their names. A member's name is "ARCHIVE:MEMBER", and
// "OUTER:INNER:MEMBER" when archives nest.
#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "input/log_input.hpp"
#include "io/byte_source.hpp"
#include "io/file_calls.hpp"

namespace zunkaro {

// The word that stands for standard input among the names.
inline constexpr const char* kStandardInputWord = "-";

// Archives inside archives are read down to this depth (a ZIP of yearly LZH
// files is 2); one deeper is an error naming it.
inline constexpr int kMostArchiveDepth = 4;

// Which files of a folder, and which members of an archive, are read.
struct InputRules {
  // Shell patterns (fnmatch(3)) on a file's own name. When there are any, a
  // file is read when its name matches one of them; otherwise a folder's
  // file is read when it ends in ".log" or ".txt" (in any case) or is an
  // archive, and an archive's every member is read. Names given by the user
  // are always read.
  std::vector<std::string> Include;
};

// Where an item goes among the others once they are put in the order of
// their names.
struct InputOrder {
  // The top-level archive the item belongs to, numbered from 1 in the order
  // the inputs open them; 0 for an item that is in its place already (a
  // file named or of a folder, a log compressed on its own, an error of
  // one).
  std::uint64_t Archive = 0;
  // In an archive, the names from the top-level archive down: {"1997/03.log"},
  // {"1997.lzh", "03.log"} for a member of a nested archive, {"1997.lzh"}
  // for that nested archive's own error.
  std::vector<std::string> Path;
  // After every item whose path begins with Path: an archive's own error
  // (where its reading stopped) comes after its members.
  bool AfterPath = false;
};

// One thing the inputs give: a log to read, an input that cannot be read,
// for --verbose a file passed over, or the end of a top-level archive.
struct InputItem {
  // kWarning: what is wrong with a member that is read all the same; the
  //   member's own item follows it.
  // kPassedOver: a folder named by the user is walked, and some of its files
  //   were passed over (each is a kSkipped before it): Reason says how many
  //   ("3 files passed over"), hidden files not counted. A folder that gave
  //   no log at all is a kError instead, which names the first few.
  // kArchiveEnd: the top-level archive Order.Archive has given every item;
  //   what was held back for it can go (InNameOrder does it). It has no name.
  enum class Kind : std::uint8_t { kLog, kError, kSkipped, kWarning, kPassedOver, kArchiveEnd };

  Kind What = Kind::kLog;
  InputOrder Order;
  // The name for headings and messages, as the user and the archives wrote
  // it: its bytes may be anything, so escape it before it is shown.
  std::string Name;
  // kError, kSkipped, kWarning, kPassedOver: why, in a few words
  // ("Permission denied"). A name in it is shown as a terminal shows it
  // (ShownName).
  std::string Reason;

  // kLog: the log's bytes: standard input, a file opened already, or a
  // stream (an archive's member, a compressed log) that must be read before
  // the next item is asked for, unless Detach() has made it stand alone.
  bool StandardInput = false;
  std::unique_ptr<ByteSource> Stream;
  std::uint64_t Size = 0;  // bytes, as far as known (for progress)

  // The log as the analysis opens it; a stream moves into it.
  [[nodiscard]] LogInput TakeInput(std::optional<Encoding> forced);

  // Reads a stream into memory when it holds at most `most` bytes, so that
  // it can be read after the next item is asked for. True when the item
  // stands alone now (a file does); false when the stream is longer,
  // and must still be read first (nothing of it is lost). Throws LogError
  // when the stream cannot be read.
  [[nodiscard]] bool Detach(std::size_t most);
};

// Of the top-level file being read: bytes read of it (its offset, for an
// archive read by seeking), and its size, 0 when not known (a pipe).
struct InputPosition {
  std::uint64_t Read = 0;
  std::uint64_t Size = 0;
};

class InputStream {
 public:
  // `names` in order; kStandardInputWord is standard input. Files are opened
  // through `calls`.
  explicit InputStream(std::vector<std::string> names, InputRules rules = {},
                       const FileCalls& calls = SystemFileCalls());
  ~InputStream();
  InputStream(const InputStream&) = delete;
  InputStream& operator=(const InputStream&) = delete;

  // The next item, or none after the last. An input that cannot be read is
  // an item of its own (kError), never an exception. The log stream of the
  // item before must have been read to its end, or Detach()ed, first.
  [[nodiscard]] std::optional<InputItem> Next();

  // How far the reading of the current top-level file has come, for a
  // progress line. Safe to ask from any thread while the items are read.
  [[nodiscard]] InputPosition Position() const;

 private:
  struct Walk;
  std::unique_ptr<Walk> walk_;
};

}  // namespace zunkaro
