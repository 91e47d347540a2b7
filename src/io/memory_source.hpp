// Bytes held in memory as a source: a small archive member read ahead, so
// that any thread can analyse it while the archive goes on to the next.
#pragma once

#include <algorithm>
#include <cstring>
#include <string>
#include <utility>

#include "io/byte_source.hpp"

namespace zunkaro {

class MemorySource final : public ByteSource {
 public:
  MemorySource(std::filesystem::path name, std::string bytes)
      : ByteSource(std::move(name)), bytes_(std::move(bytes)) {}

  [[nodiscard]] std::size_t Read(char* into, std::size_t most) override {
    const std::size_t n = std::min(most, bytes_.size() - at_);
    std::memcpy(into, bytes_.data() + at_, n);
    at_ += n;
    return n;
  }
  [[nodiscard]] bool CanRewind() const noexcept override { return true; }
  void Rewind() override { at_ = 0; }

 private:
  std::string bytes_;
  std::size_t at_ = 0;
};

}  // namespace zunkaro
