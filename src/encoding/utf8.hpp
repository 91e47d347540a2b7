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

// What the first byte of a UTF-8 character says of it: its length in bytes
// (0 for a byte that begins none), the bits of the character it holds, and
// the range of the byte after it.
struct Utf8Lead {
  std::size_t Length = 0;
  char32_t Code = 0;
  unsigned char Low = bytes::kUtf8ContinuationFirst;
  unsigned char High = bytes::kUtf8ContinuationLast;
};

[[nodiscard]] constexpr Utf8Lead Utf8LeadOf(unsigned char b) noexcept {
  using namespace bytes;
  const auto within = [b](unsigned char first, unsigned char last) { return b >= first && b <= last; };
  Utf8Lead lead;
  if (b <= kAsciiLast) {
    // ASCII: one byte.
    lead.Length = 1;
    lead.Code = b;
  } else if (within(kUtf8TwoFirst, kUtf8TwoLast)) {
    // Two bytes; C0 and C1 would be overlong.
    lead.Length = 2;
    lead.Code = b & kUtf8TwoMask;
  } else if (within(kUtf8ThreeFirst, kUtf8ThreeLast)) {
    // Three bytes, neither overlong (after E0) nor a surrogate (after ED).
    lead.Length = 3;
    lead.Code = b & kUtf8ThreeMask;
    if (b == kUtf8ThreeFirst) lead.Low = kUtf8ShortestThreeLow;
    if (b == kUtf8Surrogates) lead.High = kUtf8BelowSurrogatesHigh;
  } else if (within(kUtf8FourFirst, kUtf8FourLast)) {
    // Four bytes, neither overlong (after F0) nor past U+10FFFF (after F4).
    lead.Length = 4;
    lead.Code = b & kUtf8FourMask;
    if (b == kUtf8FourFirst) lead.Low = kUtf8ShortestFourLow;
    if (b == kUtf8FourLast) lead.High = kUtf8LastPlaneHigh;
  }
  // Else a continuation byte without its first, or a byte UTF-8 never uses.
  return lead;
}

// One UTF-8 character at the front of `s` (not empty). Inline: detection
// calls it for every character of a log in UTF-8.
[[nodiscard]] inline Sequence Utf8At(std::string_view s) noexcept {
  using namespace bytes;
  const Utf8Lead lead = Utf8LeadOf(static_cast<unsigned char>(s[0]));
  if (lead.Length == 0) {
    // No character begins with it.
    return {Shape::kInvalid, 1};
  }
  char32_t code = lead.Code;
  unsigned char low = lead.Low;
  unsigned char high = lead.High;
  for (std::size_t i = 1; i < lead.Length; ++i) {
    if (i == s.size()) {
      return {Shape::kIncomplete, i};
    }
    const auto next = static_cast<unsigned char>(s[i]);
    if (next < low || next > high) {
      return {Shape::kInvalid, i};
    }
    code = (code << kUtf8PayloadBits) | (next & kUtf8PayloadMask);
    low = kUtf8ContinuationFirst;
    high = kUtf8ContinuationLast;
  }
  return {Shape::kValid, lead.Length, code};
}

// Three bytes read as one three-byte character, for a converter that reads
// characters at a fixed stride: the character's code, and whether the
// bytes are one whole well-formed character (what Utf8At would say of
// them). The same ranges as Utf8LeadOf's three-byte row, stated on the
// decoded code so that there is no branch and no lookup: a lead E0..EF and
// two continuation bytes make a code of 16 bits; after E0 a second byte
// below A0 is exactly a code below U+0800 (overlong), after ED a second byte
// above 9F exactly a code in D800..DFFF (a surrogate). A test holds this
// equal to Utf8At on all 2^24 sequences of three bytes.
struct Utf8Three {
  char32_t Code;
  bool Whole;
};
[[nodiscard]] constexpr Utf8Three Utf8ThreeOf(unsigned char b0, unsigned char b1, unsigned char b2) noexcept {
  using namespace bytes;
  constexpr unsigned char kLeadShape = 0xF0;  // the bits that say a lead of three bytes
  constexpr unsigned char kContinuationShape = 0xC0;
  constexpr char32_t kShortestThree = 0x800;
  const auto bits = [](unsigned char b, unsigned char mask) { return static_cast<char32_t>(b & mask); };
  const char32_t code = (bits(b0, kUtf8ThreeMask) << (2 * kUtf8PayloadBits)) |
                        (bits(b1, kUtf8PayloadMask) << kUtf8PayloadBits) | bits(b2, kUtf8PayloadMask);
  // Bitwise &, not &&: every test is made, with no branch between them.
  const bool shape = static_cast<int>((b0 & kLeadShape) == kUtf8ThreeFirst) &
                     static_cast<int>((b1 & kContinuationShape) == kUtf8ContinuationFirst) &
                     static_cast<int>((b2 & kContinuationShape) == kUtf8ContinuationFirst);
  const bool scalar = static_cast<int>(code >= kShortestThree) &
                      static_cast<int>(code - kFirstSurrogate > kLastSurrogate - kFirstSurrogate);
  return {code, static_cast<bool>(static_cast<int>(shape) & static_cast<int>(scalar))};
}

// Appends the UTF-8 form of `c`, a Unicode scalar value (no surrogate,
// nothing above U+10FFFF): one to four bytes, by RFC 3629's table.
inline void AppendCodePoint(std::string& out, char32_t c) {
  if (c < 0x80) {
    // One byte: 0xxxxxxx.
    out += static_cast<char>(c);
  } else if (c < 0x800) {
    // Two bytes: 110xxxxx 10xxxxxx.
    out += static_cast<char>(0xC0 | (c >> 6));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    // Three bytes: 1110xxxx 10xxxxxx 10xxxxxx.
    out += static_cast<char>(0xE0 | (c >> 12));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    // Four bytes: 11110xxx 10xxxxxx 10xxxxxx 10xxxxxx.
    out += static_cast<char>(0xF0 | (c >> 18));
    out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  }
}

// `bytes` with every byte that does not belong to a well-formed UTF-8
// sequence replaced by U+FFFD: for names that come from outside (a log's
// file name is the system's bytes, which need not be UTF-8).
[[nodiscard]] std::string ValidUtf8(std::string_view bytes);

}  // namespace zunkaro
