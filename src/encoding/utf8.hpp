// Well-formed UTF-8, by the ranges of Unicode's table of well-formed byte
// sequences (RFC 3629: no overlong forms, no surrogates, nothing above
// U+10FFFF): the one check that the transcoder and the exporters share.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "encoding/byte_ranges.hpp"

namespace zunkaro {

// What the bytes at the front of a text are.
enum class Shape : std::uint8_t { kValid, kInvalid, kIncomplete };
struct Sequence {
  Shape Is;
  std::size_t Length;  // of the character; of what was good before the fault
  char32_t Code = 0;   // the character, when valid
};

// One UTF-8 character at the front of `s` (not empty). Inline: detection
// calls it for every character of a log in UTF-8.
[[nodiscard]] inline Sequence Utf8At(std::string_view s) noexcept {
  using namespace bytes;
  const auto Within = [](unsigned char b, unsigned char first, unsigned char last) {
    return b >= first && b <= last;
  };
  const auto b = static_cast<unsigned char>(s[0]);
  std::size_t length = 0;
  char32_t code = 0;
  unsigned char low = kUtf8ContinuationFirst;
  unsigned char high = kUtf8ContinuationLast;
  if (b <= kAsciiLast) {
    // ASCII.
    return {Shape::kValid, 1, b};
  }
  if (Within(b, kUtf8TwoFirst, kUtf8TwoLast)) {
    // Two bytes.
    length = 2;
    code = b & kUtf8TwoMask;
  } else if (Within(b, kUtf8ThreeFirst, kUtf8ThreeLast)) {
    // Three bytes, not overlong and no surrogate.
    length = 3;
    code = b & kUtf8ThreeMask;
    if (b == kUtf8ThreeFirst) low = kUtf8ShortestThreeLow;
    if (b == kUtf8Surrogates) high = kUtf8BelowSurrogatesHigh;
  } else if (Within(b, kUtf8FourFirst, kUtf8FourLast)) {
    // Four bytes, not overlong and not past U+10FFFF.
    length = 4;
    code = b & kUtf8FourMask;
    if (b == kUtf8FourFirst) low = kUtf8ShortestFourLow;
    if (b == kUtf8FourLast) high = kUtf8LastPlaneHigh;
  } else {
    // A continuation byte without its first, or a byte UTF-8 never uses.
    return {Shape::kInvalid, 1};
  }
  for (std::size_t i = 1; i < length; ++i) {
    if (i == s.size()) {
      return {Shape::kIncomplete, i};
    }
    const auto next = static_cast<unsigned char>(s[i]);
    if (!Within(next, low, high)) {
      return {Shape::kInvalid, i};
    }
    code = (code << kUtf8PayloadBits) | (next & kUtf8PayloadMask);
    low = kUtf8ContinuationFirst;
    high = kUtf8ContinuationLast;
  }
  return {Shape::kValid, length, code};
}


// `bytes` with every byte that does not belong to a well-formed UTF-8
// sequence replaced by U+FFFD: for names that come from outside (a log's
// file name is the system's bytes, which need not be UTF-8).
[[nodiscard]] std::string ValidUtf8(std::string_view bytes);

}  // namespace zunkaro
