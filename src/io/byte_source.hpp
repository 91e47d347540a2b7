// Where the bytes of a log come from: a file, standard input, a member of an
// archive, memory, or a source that turns another encoding into Shift-JIS on
// the way. The reader takes its lines from one of these and knows nothing
// else of where they come from.
#pragma once

#include <cstddef>
#include <filesystem>
#include <utility>

namespace zunkaro {

class ByteSource {
 public:
  explicit ByteSource(std::filesystem::path name) : name_(std::move(name)) {}
  virtual ~ByteSource() = default;
  ByteSource(const ByteSource&) = delete;
  ByteSource& operator=(const ByteSource&) = delete;

  // Reads at most `most` bytes (at least 1) into `into`; returns how many,
  // and 0 only at the end. Throws LogError naming the source when reading
  // fails, so that a log cut short never passes for a whole one.
  [[nodiscard]] virtual std::size_t Read(char* into, std::size_t most) = 0;

  // Whether Rewind() can work: a file or memory can be read again, a pipe or
  // a member of a compressed stream not.
  [[nodiscard]] virtual bool CanRewind() const noexcept { return false; }
  // Goes back to the first byte. Throws LogError when it fails; only called
  // when CanRewind().
  virtual void Rewind() {}

  // The name for messages: the file's path, "standard input", or an
  // archive's member as "ARCHIVE:MEMBER".
  [[nodiscard]] const std::filesystem::path& Name() const noexcept { return name_; }

 private:
  std::filesystem::path name_;
};

}  // namespace zunkaro
