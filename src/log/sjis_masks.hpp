// What a byte of Shift-JIS text is to the character count, byte by byte and
// as bit masks of whole blocks: the pieces that CountChars and the reader's
// scan of its buffer share, so that both count by one rule.
//
// The rule: printable ASCII (0x21..0x7E) and half-width katakana
// (0xA1..0xDF) are one character each; every other byte above 0x20
// (0x7F..0xA0, 0xE0..0xFF) is the first of a double-byte character, which
// takes the next byte as its second, whatever it is, and counts one but for
// the full-width space 0x81 0x40; NUL, control bytes and the space (0x00..0x20)
// count nothing.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace zunkaro::sjis_masks {

// Byte ranges as the count sees them (unsigned values).
inline constexpr unsigned char kNul = 0x00;
inline constexpr unsigned char kBlankLast = 0x20;  // 0x00..0x20: NUL, controls, line feed, space
inline constexpr unsigned char kAsciiFirst = 0x21;  // 0x21..0x7E: printable ASCII
inline constexpr unsigned char kAsciiLast = 0x7E;
inline constexpr unsigned char kLeadLowFirst = 0x7F;  // 0x7F..0xA0: first bytes
inline constexpr unsigned char kLeadLowLast = 0xA0;
inline constexpr unsigned char kKanaFirst = 0xA1;  // 0xA1..0xDF: half-width katakana
inline constexpr unsigned char kKanaLast = 0xDF;
inline constexpr unsigned char kLeadHighFirst = 0xE0;  // 0xE0..0xFF: first bytes
inline constexpr unsigned char kIdeographicSpaceLead = 0x81;  // 0x81 0x40: the full-width space
inline constexpr unsigned char kIdeographicSpaceTrail = 0x40;

// What a byte is to the count, as the first byte of a character.
enum class ByteClass : std::uint8_t {
  kInvisible,  // 0x00..0x20: NUL, control bytes, line feed, space
  kVisible,    // 0x21..0x7E, 0xA1..0xDF: printable ASCII, half-width katakana
  kLead,       // 0x7F..0xA0, 0xE0..0xFF: the first of a double-byte character
};

inline constexpr std::array<ByteClass, 256> kByteClasses = [] {
  std::array<ByteClass, 256> classes{};
  for (std::size_t b = 0; b < classes.size(); ++b) {
    if (b <= kBlankLast) {
      classes[b] = ByteClass::kInvisible;
    } else if ((b >= kAsciiFirst && b <= kAsciiLast) || (b >= kKanaFirst && b <= kKanaLast)) {
      classes[b] = ByteClass::kVisible;
    } else {
      classes[b] = ByteClass::kLead;
    }
  }
  return classes;
}();

inline constexpr std::size_t kWordBits = 64;
inline constexpr std::uint64_t kEvenBits = 0x5555555555555555ULL;

// The second bytes of double-byte characters among 64 bytes, from their
// mask of first-class bytes (a bit per byte, the first byte lowest).
// `carry` says whether the first of the 64 is the second of a character
// begun before them, and is set for the next 64.
//
// Which bytes begin a character depends on all before them, but in a run of
// first-class bytes that begins a character, characters begin at every
// other byte: the run's first, third and so on, and a run of odd length
// takes the byte after it as its last second byte. Adding each run's first
// bit to the run clears the run and sets the bit after it, which finds the
// runs and their ends without a loop.
[[nodiscard]] inline std::uint64_t SecondBytes(std::uint64_t lead, bool& carry) noexcept {
  const std::uint64_t carried = carry ? 1 : 0;
  const std::uint64_t runs = lead & ~carried;
  const std::uint64_t starts = runs & ~(runs << 1);
  const std::uint64_t afterEven = runs + (starts & kEvenBits);
  std::uint64_t afterOdd = 0;
  // An odd-started run through the last byte takes the next word's first.
  carry = __builtin_add_overflow(runs, starts & ~kEvenBits, &afterOdd);
  const std::uint64_t evenRuns = runs ^ afterEven;  // each run and the byte after it
  const std::uint64_t oddRuns = runs ^ afterOdd;
  // A run's second bytes stand at the other parity from its start, its
  // following byte included.
  return carried | (evenRuns & ~kEvenBits) | (oddRuns & kEvenBits);
}

// The number of set bits in a few instructions inline, where the portable
// build would call a library function for std::popcount.
[[nodiscard]] constexpr int CountBits(std::uint64_t x) noexcept {
  x -= (x >> 1) & 0x5555555555555555ULL;
  x = (x & 0x3333333333333333ULL) + ((x >> 2) & 0x3333333333333333ULL);
  x = (x + (x >> 4)) & 0x0F0F0F0F0F0F0F0FULL;
  return static_cast<int>((x * 0x0101010101010101ULL) >> 56);
}

#if defined(__SSE2__)

inline constexpr std::size_t kSse2Block = 16;

[[nodiscard]] inline __m128i Bytes(unsigned char b) noexcept {
  return _mm_set1_epi8(static_cast<char>(b));
}

// A bit per byte of a compare's result, the first byte lowest.
[[nodiscard]] inline std::uint64_t Bits(__m128i mask) noexcept {
  return static_cast<std::uint32_t>(_mm_movemask_epi8(mask));
}

// Bytes of `x` (unsigned) in lo..hi.
[[nodiscard]] inline __m128i InRange(__m128i x, unsigned char lo, unsigned char hi) noexcept {
  const __m128i offset = _mm_sub_epi8(x, Bytes(lo));
  return _mm_cmpeq_epi8(_mm_min_epu8(offset, Bytes(static_cast<unsigned char>(hi - lo))), offset);
}

// The masks of up to 64 bytes of text, a bit per byte, first byte lowest.
struct WordMasks {
  std::uint64_t Lead = 0;        // first-class bytes, wherever they stand
  std::uint64_t Blank = 0;       // 0x00..0x20: NUL, control bytes, space
  std::uint64_t Nul = 0;
  std::uint64_t SpaceLead = 0;   // 0x81
  std::uint64_t SpaceTrail = 0;  // 0x40

  // Adds one block of 16 bytes at bit `at`.
  void Add(__m128i x, unsigned at) noexcept {
    const __m128i lead = _mm_or_si128(InRange(x, kLeadLowFirst, kLeadLowLast),
                                      _mm_cmpeq_epi8(_mm_max_epu8(x, Bytes(kLeadHighFirst)), x));
    Lead |= Bits(lead) << at;
    Blank |= Bits(_mm_cmpeq_epi8(_mm_min_epu8(x, Bytes(kBlankLast)), x)) << at;
    Nul |= Bits(_mm_cmpeq_epi8(x, _mm_setzero_si128())) << at;
    SpaceLead |= Bits(_mm_cmpeq_epi8(x, Bytes(kIdeographicSpaceLead))) << at;
    SpaceTrail |= Bits(_mm_cmpeq_epi8(x, Bytes(kIdeographicSpaceTrail))) << at;
  }
};

#endif

}  // namespace zunkaro::sjis_masks
