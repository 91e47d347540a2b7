// EUC-JP's grammar, with the code-page-932 extensions (EUC-JP-MS): the one
// definition that detection and conversion share.
//
// ASCII is one byte; SS2 (0x8E) and one byte A1..DF is a half-width
// katakana; SS3 (0x8F) and two bytes A1..FE is JIS X 0212 or an IBM
// extension; two bytes A1..FE are JIS X 0208 and the NEC rows. No other byte
// begins a character (0x80..0x8D, 0x90..0xA0, 0xFF).
#pragma once

#include <cstddef>
#include <string_view>

#include "encoding/byte_ranges.hpp"
#include "encoding/utf8.hpp"

namespace zunkaro {

// What the first byte of an EUC-JP character says of it: its length (0 for
// a byte that begins none), and the range of the byte after it; the bytes
// after that range over A1..FE.
struct EucJpLead {
  std::size_t Length = 0;
  unsigned char Low = bytes::kEucFirst;
  unsigned char High = bytes::kEucLast;
};

[[nodiscard]] constexpr EucJpLead EucJpLeadOf(unsigned char b) noexcept {
  using namespace bytes;
  EucJpLead lead;
  if (b <= kAsciiLast) {
    // ASCII: one byte.
    lead.Length = 1;
  } else if (b == kEucSingleShift2) {
    // Half-width katakana: SS2 and one byte A1..DF.
    lead.Length = 2;
    lead.High = kEucKanaLast;
  } else if (b == kEucSingleShift3) {
    // JIS X 0212 and the IBM extensions: SS3 and two bytes.
    lead.Length = 3;
  } else if (b >= kEucFirst && b <= kEucLast) {
    // JIS X 0208 and the NEC rows: two bytes.
    lead.Length = 2;
  }
  // Else a byte that begins nothing.
  return lead;
}

// One EUC-JP character at the front of `s` (not empty).
[[nodiscard]] inline Sequence EucJpAt(std::string_view s) noexcept {
  const EucJpLead lead = EucJpLeadOf(static_cast<unsigned char>(s[0]));
  if (lead.Length == 0) {
    return {Shape::kInvalid, 1};
  }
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
    low = bytes::kEucFirst;
    high = bytes::kEucLast;
  }
  return {Shape::kValid, lead.Length};
}

}  // namespace zunkaro
