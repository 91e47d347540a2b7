// Code-page-932 forms of the characters of the other encodings, as glibc
// iconv gives them, in tables that zunkaro-cp932-tables writes at build time
// (src/encoding/make_cp932_tables.cpp): what the transcoder looks up in
// place of calling iconv, a character at a time.
//
// An entry is a code-page-932 code, one byte (below 0x100) or two (first
// byte high); kNoForm where code page 932 has none (the character becomes
// 〓); kDropped where iconv writes nothing for it (the Unicode tag
// characters U+E0000..U+E007F).
#pragma once

#include <cstddef>
#include <cstdint>

#include "encoding/byte_ranges.hpp"

namespace zunkaro::cp932 {

inline constexpr std::uint16_t kNoForm = 0;
inline constexpr std::uint16_t kDropped = 0xFFFF;  // 0xFF begins no code

// Unicode scalar values, by blocks of kBlockSize: kUnicodeBlocks[
// kUnicodeBlockOf[c / kBlockSize]][c % kBlockSize]. Block 0 has no form at
// all; the surrogates and ASCII (copied as it is) are never looked up.
inline constexpr std::size_t kBlockSize = 256;
inline constexpr std::size_t kUnicodeBlockCount = (bytes::kLastScalar + 1) / kBlockSize;
extern const std::uint8_t kUnicodeBlockOf[kUnicodeBlockCount];
extern const std::uint16_t kUnicodeBlocks[][kBlockSize];

// The code-page-932 form of the Unicode scalar value `c` (no surrogate, at
// most U+10FFFF, beyond ASCII).
[[nodiscard]] inline std::uint16_t FromUnicode(char32_t c) noexcept {
  return kUnicodeBlocks[kUnicodeBlockOf[c / kBlockSize]][c % kBlockSize];
}

// The entries of the basic plane, U+0000..U+FFFF, in one flat table, as
// FromUnicode gives them (kNoForm at the surrogates and ASCII, never looked
// up): for the conversion of runs, where two dependent lookups a character
// would cost more than the 128 KiB.
inline constexpr std::size_t kBasicPlaneSize = 0x10000;
extern const std::uint16_t kBasicPlane[kBasicPlaneSize];

// Two-byte sets, by their 94 x 94 cells: CellOf(first, second) of the two
// bytes with their high bit cleared (0x21..0x7E each).
inline constexpr std::size_t kRowCells = 94;
inline constexpr std::size_t kCells = kRowCells * kRowCells;
[[nodiscard]] constexpr std::size_t CellOf(unsigned char first, unsigned char second) noexcept {
  constexpr unsigned kSevenBits = 0x7F;
  return static_cast<std::size_t>((first & kSevenBits) - bytes::kJisFirst) * kRowCells +
         static_cast<std::size_t>((second & kSevenBits) - bytes::kJisFirst);
}

// EUC-JP-MS: two bytes A1..FE; SS3 and two bytes; SS2 and one byte (by the
// second byte's place in A1..FE).
extern const std::uint16_t kEucJpTwoBytes[kCells];
extern const std::uint16_t kEucJpThreeBytes[kCells];
extern const std::uint16_t kEucJpKana[kRowCells];

// ISO-2022-JP's two-byte sets: JIS X 0208 (with the NEC rows of code page
// 932), JIS X 0213 planes 1 and 2, JIS X 0212. No entry is kDropped.
extern const std::uint16_t kJis0208[kCells];
extern const std::uint16_t kJis0213Plane1[kCells];
extern const std::uint16_t kJis0213Plane2[kCells];
extern const std::uint16_t kJis0212[kCells];

}  // namespace zunkaro::cp932
