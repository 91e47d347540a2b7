// A source that others keep too: whoever reads it through this reads the
// one underneath, and it stays open while any of them holds it.
#pragma once

#include <cstddef>
#include <memory>
#include <utility>

#include "io/byte_source.hpp"

namespace zunkaro {

class SharedSource final : public ByteSource {
 public:
  explicit SharedSource(std::shared_ptr<ByteSource> source)
      : ByteSource(source->Name()), source_(std::move(source)) {}

  [[nodiscard]] std::size_t Read(char* into, std::size_t most) override {
    return source_->Read(into, most);
  }
  [[nodiscard]] bool CanRewind() const noexcept override { return source_->CanRewind(); }
  void Rewind() override { source_->Rewind(); }

 private:
  std::shared_ptr<ByteSource> source_;
};

}  // namespace zunkaro
