// The bytes of a file or of standard input, read through the FileCalls
// table.
#pragma once

#include <atomic>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <utility>

#include "io/byte_source.hpp"
#include "io/file_calls.hpp"

namespace zunkaro {

// How standard input is named in messages.
inline constexpr const char* kStandardInputName = "standard input";

class FileSource final : public ByteSource {
 public:
  // Opens the file. Throws LogError naming it when it cannot be opened, or
  // when it is a directory or a device rather than a file or a pipe.
  explicit FileSource(const std::filesystem::path& path,
                      const FileCalls& calls = SystemFileCalls());
  // Standard input, whatever it is but a directory; it is left open.
  [[nodiscard]] static std::unique_ptr<FileSource> StandardInput(
      const FileCalls& calls = SystemFileCalls());
  ~FileSource() override;

  [[nodiscard]] std::size_t Read(char* into, std::size_t most) override;

  // The size of a regular file when it was opened; 0 for a pipe.
  [[nodiscard]] std::uint64_t Size() const noexcept { return size_; }

  // A regular file can be read again, a pipe not.
  [[nodiscard]] bool CanRewind() const noexcept override { return regular_; }
  void Rewind() override;
  // Moves to `offset` from `whence` (as lseek(2)) and returns the new
  // offset; -1 with errno set when it cannot. For archives read out of order.
  [[nodiscard]] off_t Seek(off_t offset, int whence) noexcept;

  // Keeps `at` at the offset read up to, from whichever thread reads, for
  // a progress line.
  void Track(std::shared_ptr<std::atomic<std::uint64_t>> at) noexcept { at_ = std::move(at); }

 private:
  FileSource(const FileCalls& calls, int fd);
  // Checks what the descriptor reads; closes it and throws when it is no log.
  void Check(bool allowDevice);

  const FileCalls& calls_;
  int fd_ = -1;
  bool owned_ = true;
  bool regular_ = false;
  std::uint64_t size_ = 0;
  std::shared_ptr<std::atomic<std::uint64_t>> at_;
};

}  // namespace zunkaro
