// Bytes read already, handed out again before the rest of their source: what
// was looked at to judge a log (its encoding, whether it is an archive) is
// read again from memory rather than from the file.
#pragma once

#include <algorithm>
#include <cstring>
#include <memory>
#include <string>
#include <utility>

#include "io/byte_source.hpp"

namespace zunkaro {

class ReplaySource final : public ByteSource {
 public:
  // With `carriageReturnEndsLine`, every carriage return reads as a line
  // feed: for a log with no line feed at all, so no other line end changes.
  ReplaySource(std::string kept, std::unique_ptr<ByteSource> rest,
               bool carriageReturnEndsLine = false)
      : ByteSource(rest->Name()),
        kept_(std::move(kept)),
        rest_(std::move(rest)),
        carriageReturnEndsLine_(carriageReturnEndsLine) {}

  // The bytes still to be handed out again: all of them before the first
  // Read.
  [[nodiscard]] const std::string& Kept() const noexcept { return kept_; }

  [[nodiscard]] std::size_t Read(char* into, std::size_t most) override {
    std::size_t n = 0;
    if (keptAt_ < kept_.size()) {
      n = std::min(most, kept_.size() - keptAt_);
      std::memcpy(into, kept_.data() + keptAt_, n);
      keptAt_ += n;
      if (keptAt_ == kept_.size()) {
        std::string().swap(kept_);
        keptAt_ = 0;
      }
    } else {
      n = rest_->Read(into, most);
    }
    if (carriageReturnEndsLine_) {
      std::replace(into, into + n, kCarriageReturn, kLineFeed);
    }
    return n;
  }

 private:
  static constexpr char kLineFeed = '\n';
  static constexpr char kCarriageReturn = '\r';

  std::string kept_;
  std::size_t keptAt_ = 0;
  std::unique_ptr<ByteSource> rest_;
  bool carriageReturnEndsLine_;
};

}  // namespace zunkaro
