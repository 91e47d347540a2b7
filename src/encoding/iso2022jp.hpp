// ISO-2022-JP's grammar, the one definition that detection and conversion
// share: the escape sequences that choose a character set, what each byte
// is under the set in use, and the Shift-JIS arithmetic for JIS X 0208.
//
// A log in ISO-2022-JP is 7-bit. ESC ( B, ESC ( J and ESC ( I choose ASCII,
// JIS X 0201 Roman and JIS X 0201 katakana; ESC $ @, ESC $ B and ESC $ ( B
// JIS X 0208 (and its 1978 form); ESC $ ( D JIS X 0212; ESC $ ( O and
// ESC $ ( Q JIS X 0213 plane 1, ESC $ ( P plane 2 (RFC 1468; ISO-2022-JP-3
// and -2004). ESC & @ announces the 1990 revision before ESC $ B and
// chooses nothing.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>
#include <type_traits>

#include "encoding/byte_ranges.hpp"
#include "encoding/cp932_tables.hpp"

namespace zunkaro::iso2022jp {

enum class Set : std::uint8_t { kAscii, kRoman, kKana, kJis0208, kJis0213Plane1, kJis0213Plane2, kJis0212 };

struct Designation {
  std::string_view Escape;
  Set Chooses;
};
inline constexpr std::array kDesignations{
    Designation{"\x1b(B", Set::kAscii},          Designation{"\x1b(J", Set::kRoman},
    Designation{"\x1b(I", Set::kKana},           Designation{"\x1b$@", Set::kJis0208},
    Designation{"\x1b$B", Set::kJis0208},        Designation{"\x1b$(B", Set::kJis0208},
    Designation{"\x1b$(D", Set::kJis0212},       Designation{"\x1b$(O", Set::kJis0213Plane1},
    Designation{"\x1b$(Q", Set::kJis0213Plane1}, Designation{"\x1b$(P", Set::kJis0213Plane2},
};
inline constexpr std::string_view kRevisionEscape = "\x1b&@";
inline constexpr std::size_t kLongestEscape = 4;

// What the bytes of an escape sequence so far (ESC first) are.
enum class Escape : std::uint8_t { kPartial, kDesignation, kRevision, kUnknown };
struct EscapeMatch {
  Escape Is = Escape::kUnknown;
  Set Chooses = Set::kAscii;  // for a designation
};

namespace detail {
// Whether `whole` begins with `part`, a byte at a time: the sequences are
// a few bytes long, too short to call memcmp for.
[[nodiscard]] constexpr bool Begins(std::string_view whole, std::string_view part) noexcept {
  if (part.size() > whole.size()) return false;
  for (std::size_t i = 0; i < part.size(); ++i) {
    if (whole[i] != part[i]) return false;
  }
  return true;
}
}  // namespace detail

[[nodiscard]] constexpr EscapeMatch MatchEscape(std::string_view soFar) noexcept {
  using detail::Begins;
  if (Begins(soFar, kRevisionEscape)) {
    return {soFar.size() == kRevisionEscape.size() ? Escape::kRevision : Escape::kUnknown};
  }
  bool partial = Begins(kRevisionEscape, soFar);
  for (const Designation& d : kDesignations) {
    if (soFar.size() == d.Escape.size() && Begins(soFar, d.Escape)) {
      return {Escape::kDesignation, d.Chooses};
    }
    partial = partial || Begins(d.Escape, soFar);
  }
  return {partial ? Escape::kPartial : Escape::kUnknown};
}

// A whole escape sequence, designation or revision, at the front of `text`
// (which begins with ESC): its length and what it is; length 0 where the
// bytes there are no whole sequence (one cut short by the end of `text`,
// or an unknown one), which MatchEscape then follows a byte at a time.
struct WholeEscape {
  std::size_t Length = 0;
  EscapeMatch Match;
};
namespace detail {
// Each escape sequence as a little-endian word of its bytes and a mask of
// them, the revision first: four bytes of a text compared at once.
struct PackedEscape {
  std::uint32_t Bytes = 0;
  std::uint32_t Mask = 0;
  std::size_t Length = 0;
  EscapeMatch Match;
};
[[nodiscard]] constexpr PackedEscape Packed(std::string_view escape, EscapeMatch match) noexcept {
  PackedEscape p{0, 0, escape.size(), match};
  for (std::size_t i = 0; i < escape.size(); ++i) {
    p.Bytes |= std::uint32_t{static_cast<unsigned char>(escape[i])} << (8 * i);
    p.Mask |= std::uint32_t{0xFF} << (8 * i);
  }
  return p;
}
inline constexpr auto kPackedEscapes = [] {
  std::array<PackedEscape, kDesignations.size() + 1> packed{};
  packed[0] = Packed(kRevisionEscape, {Escape::kRevision});
  for (std::size_t i = 0; i < kDesignations.size(); ++i) {
    packed[i + 1] = Packed(kDesignations[i].Escape, {Escape::kDesignation, kDesignations[i].Chooses});
  }
  return packed;
}();
static_assert(kLongestEscape <= sizeof(std::uint32_t));
}  // namespace detail

[[nodiscard]] constexpr WholeEscape WholeEscapeAt(std::string_view text) noexcept {
  using detail::Begins;
  if (!std::is_constant_evaluated() && text.size() >= sizeof(std::uint32_t)) {
    // Four bytes at once, against each sequence's word (the same
    // sequences, in the same order, as below).
    std::uint32_t word = 0;
    for (std::size_t i = 0; i < sizeof word; ++i) word |= std::uint32_t{static_cast<unsigned char>(text[i])} << (8 * i);
    for (const detail::PackedEscape& p : detail::kPackedEscapes) {
      if ((word & p.Mask) == p.Bytes) return {p.Length, p.Match};
    }
    return {};
  }
  if (Begins(text, kRevisionEscape)) {
    return {kRevisionEscape.size(), {Escape::kRevision}};
  }
  for (const Designation& d : kDesignations) {
    if (Begins(text, d.Escape)) {
      return {d.Escape.size(), {Escape::kDesignation, d.Chooses}};
    }
  }
  return {};
}

[[nodiscard]] constexpr bool IsDoubleByte(Set set) noexcept {
  return set != Set::kAscii && set != Set::kRoman && set != Set::kKana;
}

// The code-page-932 forms of a two-byte set's cells (cp932_tables.hpp).
[[nodiscard]] inline const std::uint16_t* CellsOf(Set set) noexcept {
  switch (set) {
    case Set::kJis0213Plane1:
      return cp932::kJis0213Plane1;
    case Set::kJis0213Plane2:
      return cp932::kJis0213Plane2;
    case Set::kJis0212:
      return cp932::kJis0212;
    default:
      return cp932::kJis0208;
  }
}

// What one byte is, under `set`, and with or without the first byte of a
// pair waiting for its second.
enum class Byte : std::uint8_t {
  kEscape,    // ESC: an escape sequence begins
  kSame,      // a character of ASCII or JIS X 0201 Roman, the same byte in code page 932
  kLineEnd,   // LF or CR between characters of another set; the set stays in use
  kKana,      // JIS X 0201 katakana: the byte with its high bit set is its code
  kPairByte,  // one byte of a two-byte character
  kInvalid,   // a byte the encoding does not allow here
};

[[nodiscard]] constexpr Byte ByteOf(unsigned char b, Set set, bool halfPair) noexcept {
  using namespace bytes;
  const auto within = [b](unsigned char first, unsigned char last) { return b >= first && b <= last; };
  if (b > kAsciiLast) {
    // Seven bits only.
    return Byte::kInvalid;
  }
  if (b == kEscape) {
    // An escape sequence never splits a pair.
    return halfPair ? Byte::kInvalid : Byte::kEscape;
  }
  if (set == Set::kAscii || set == Set::kRoman) {
    // ASCII, or JIS X 0201 Roman, whose yen and overline code page 932
    // holds at the same bytes.
    return Byte::kSame;
  }
  if ((b == kLineFeed || b == kCarriageReturn) && !halfPair) {
    // A line end between characters.
    return Byte::kLineEnd;
  }
  if (set == Set::kKana) {
    // JIS X 0201 katakana, 21..5F.
    return within(kJisFirst, kJisKanaLast) ? Byte::kKana : Byte::kInvalid;
  }
  // A two-byte set: 21..7E each.
  return within(kJisFirst, kJisLast) ? Byte::kPairByte : Byte::kInvalid;
}

// The Shift-JIS form of a JIS X 0208 code, by the arithmetic that defines
// Shift-JIS (JIS X 0208:1997, annex 1; K. Lunde, "CJKV Information
// Processing", 2nd ed., 2009, ch. 9, "Shift-JIS encoding"): Shift-JIS packs
// two 94-cell rows into one first byte of 188 second bytes.
// - First byte: rows 1..62 (0x21..0x5E) take 0x81..0x9F, rows 63..94
//   (0x5F..0x7E) take 0xE0..0xEF: (j1 + 1) / 2 plus 0x70 or 0xB0.
// - Second byte: an odd row takes 0x40..0x9E, skipping 0x7F (j2 + 0x1F up
//   to 0x5F, j2 + 0x20 after it); an even row takes 0x9F..0xFC (j2 + 0x7E).
// The rows that code page 932 adds to JIS X 0208 (the NEC special
// characters of row 13, the NEC-selected IBM extensions of rows 89..92)
// follow the same arithmetic, which is why it gives them back where no
// converter does. `first` and `second` are each 0x21..0x7E; the result is
// the two bytes, first byte high.
[[nodiscard]] constexpr std::uint16_t JisToShiftJis(unsigned char first, unsigned char second) noexcept {
  constexpr unsigned kLowRowsLast = 0x5E;
  constexpr unsigned kLowRowsBase = 0x70;
  constexpr unsigned kHighRowsBase = 0xB0;
  constexpr unsigned kOddShiftLow = 0x1F;
  constexpr unsigned kOddShiftHigh = 0x20;
  constexpr unsigned kOddShiftBreak = 0x5F;
  constexpr unsigned kEvenShift = 0x7E;
  const unsigned lead = (first + 1u) / 2u + (first <= kLowRowsLast ? kLowRowsBase : kHighRowsBase);
  const bool oddRow = (first & 1u) != 0;
  const unsigned trail =
      second + (oddRow ? (second <= kOddShiftBreak ? kOddShiftLow : kOddShiftHigh) : kEvenShift);
  return static_cast<std::uint16_t>((lead << 8) | trail);
}

}  // namespace zunkaro::iso2022jp
