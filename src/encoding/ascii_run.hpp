// Runs of plain ASCII, which every encoding here reads as it is: found
// eight bytes at a time, with the line feeds in them counted on the way.
//
// The technique is SWAR, SIMD within a register (H. S. Warren, "Hacker's
// Delight", 2nd ed., 2013, section 6-1, "Find First 0-Byte"). For a word w
// of eight bytes:
// - a byte is above ASCII exactly when its high bit is set: w & 0x80..80;
// - a byte of t is zero exactly when the high bit of
//   ~(((t & 0x7F..7F) + 0x7F..7F) | t) is set in its place. Each byte's
//   low seven bits plus 0x7F carry into its high bit unless they are all
//   zero, and no byte carries into the next, so the test is exact in every
//   place (the shorter (t - 0x01..01) & ~t is exact only up to the first
//   zero byte). With t = w ^ (v * 0x01..01), the zero bytes of t are the
//   bytes of w equal to v.
// AsciiRunByteByByte is the plain form, which the word form always agrees
// with.
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>

#include "encoding/byte_ranges.hpp"

namespace zunkaro {

struct AsciiRun {
  std::size_t Length = 0;       // bytes below 0x80 (and no ESC, if asked) from the front
  std::uint64_t LineFeeds = 0;  // among them
};

// Whether ESC ends a run: ISO-2022-JP begins its escape sequences with it.
enum class RunEnds : std::uint8_t { kAboveAscii, kAboveAsciiOrEscape };

namespace ascii_detail {
inline constexpr std::uint64_t kEachByte = 0x0101010101010101ULL;
inline constexpr std::uint64_t kHighBits = 0x80 * kEachByte;
inline constexpr std::uint64_t kLowBits = 0x7F * kEachByte;

// The high bit of each byte of `w` that equals `v`, and no other bit.
[[nodiscard]] constexpr std::uint64_t BytesEqual(std::uint64_t w, unsigned char v) noexcept {
  const std::uint64_t t = w ^ (v * kEachByte);
  return ~(((t & kLowBits) + kLowBits) | t) & kHighBits;
}
// How many bytes of `m` have their high bit set (and no other bit): moved
// to each byte's low bit, the product with 0x01..01 sums the eight bytes in
// its top byte (no sum exceeds 8, so none carries). A multiplication, where
// std::popcount without the POPCNT instruction is a library call.
[[nodiscard]] constexpr std::uint64_t CountHighBits(std::uint64_t m) noexcept {
  constexpr unsigned kTopByte = 56;
  return ((m >> 7) * kEachByte) >> kTopByte;
}
}  // namespace ascii_detail

[[nodiscard]] inline AsciiRun AsciiRunByteByByte(std::string_view text, RunEnds ends) noexcept {
  AsciiRun run;
  for (const char c : text) {
    const auto b = static_cast<unsigned char>(c);
    if (b > bytes::kAsciiLast || (ends == RunEnds::kAboveAsciiOrEscape && b == bytes::kEscape)) {
      break;
    }
    ++run.Length;
    run.LineFeeds += b == bytes::kLineFeed ? 1U : 0U;
  }
  return run;
}

[[nodiscard]] inline AsciiRun AsciiRunOf(std::string_view text, RunEnds ends) noexcept {
  using namespace ascii_detail;
  AsciiRun run;
  const bool escapes = ends == RunEnds::kAboveAsciiOrEscape;
  for (; run.Length + sizeof(std::uint64_t) <= text.size(); run.Length += sizeof(std::uint64_t)) {
    std::uint64_t w = 0;
    std::memcpy(&w, text.data() + run.Length, sizeof w);
    // A byte above ASCII, or an ESC where it ends the run: the rest a byte
    // at a time.
    if (((w & kHighBits) | (escapes ? BytesEqual(w, bytes::kEscape) : 0)) != 0) {
      break;
    }
    run.LineFeeds += CountHighBits(BytesEqual(w, bytes::kLineFeed));
  }
  const AsciiRun rest = AsciiRunByteByByte(text.substr(run.Length), ends);
  return {run.Length + rest.Length, run.LineFeeds + rest.LineFeeds};
}

// The ASCII bytes (below 0x80) at the front of the eight bytes at `from`,
// copied to `to` (all eight bytes are written there, as one word, and the
// caller's buffer must hold them); how many they are, 0 to 8, and the line
// feeds among them. For text where ASCII comes in short runs between other
// characters: no call, no loop. The count of bytes before the first high
// bit is the lowest set bit's place over 8, with the word in little-endian
// order (turned so on a big-endian machine).
[[nodiscard]] inline AsciiRun CopyAsciiOfWord(const char* from, char* to) noexcept {
  using namespace ascii_detail;
  constexpr unsigned kByteBits = 8;
  std::uint64_t w = 0;
  std::memcpy(&w, from, sizeof w);
  std::memcpy(to, &w, sizeof w);
  if constexpr (std::endian::native == std::endian::big) {
    w = __builtin_bswap64(w);
  }
  const std::uint64_t high = w & kHighBits;
  const auto length = high == 0 ? sizeof w : static_cast<std::size_t>(std::countr_zero(high)) / kByteBits;
  // The bytes before the first high bit: a mask of their places.
  const std::uint64_t before = high == 0 ? ~std::uint64_t{0} : (high & (~high + 1)) - 1;
  return {length, CountHighBits(BytesEqual(w, bytes::kLineFeed) & before)};
}

}  // namespace zunkaro
