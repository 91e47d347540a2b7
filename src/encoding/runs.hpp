// Runs of the characters that make up most of a Japanese log, converted to
// code page 932 sixteen bytes at a time: ASCII, and characters of one
// length at a fixed stride (three-byte UTF-8, two-byte EUC-JP). What the
// transcoder reads between two characters of any other kind.
//
// A loop over characters of any length cannot know where a character
// begins before it has decoded the one before: each lookup then waits on
// the decoding before it. Here one vector of 16 bytes is read as five
// three-byte characters at once (the places 0, 3, 6, 9, 12), or as eight
// pairs, checked and decoded in 16-bit lanes, and the lookups that follow
// depend on nothing but that vector, so the processor overlaps them. A
// branch on a whole vector of characters keeps where the next vector
// begins off the lookups' results. The technique is simdutf's (J. Keiser
// and D. Lemire, "Validating UTF-8 in less than one instruction per byte",
// Software: Practice and Experience 51(5), 2021; R. Clausecker and D.
// Lemire, "Transcoding Unicode characters with AVX-512 instructions", ibid.
// 53(12), 2023): a shuffle gathers the bytes of each character into a
// lane, and a variable-length output is compacted by a shuffle chosen from
// a table by a mask of the characters' lengths.
//
// ISO-2022-JP has no form here: its pairs are at a fixed stride in the
// plain loop already, and a vector form measured no faster on the typical
// log, whose runs of kanji are short between escape sequences.
//
// Claims the transcoder relies on:
// - A form reads only within `in`, and stops where fewer than
//   kVectorBytes bytes are left, at a byte that begins anything but ASCII
//   or a whole character of the run's kind, and before a character with no
//   code-page-932 form: the transcoder's plain path handles all those, so
//   that the errors, their offsets and the substitutions are its own.
// - Each character is checked by exactly its encoding's grammar
//   (Utf8ThreeOf in utf8.hpp; EucJpLeadOf's two-byte row in euc_jp.hpp),
//   and only a whole character is looked up: no surrogate, no index
//   outside its table.
// - It writes at most kVectorBytes bytes from its output position, which is
//   never ahead of its input position (no character takes more bytes in
//   code page 932), so that a caller whose room holds as many bytes as
//   `in` has room for every store.
#pragma once

#include <cstddef>
#include <cstdint>

namespace zunkaro::runs {

inline constexpr std::size_t kVectorBytes = 16;

struct Converted {
  std::size_t Read = 0;
  std::size_t Written = 0;
  std::uint64_t LineFeeds = 0;  // among the bytes read
};

// A form of the conversion of runs of one encoding: `size` bytes at `in`,
// written at `to`.
using Form = Converted (*)(const unsigned char* in, std::size_t size, char* to) noexcept;

#if defined(__x86_64__)
// Only where the processor has SSSE3 and POPCNT (HasVectorRuns).
// UTF-8: ASCII, and three-byte characters five at a time.
Converted Utf8Ssse3(const unsigned char* in, std::size_t size, char* to) noexcept;
// EUC-JP: ASCII, and two-byte characters (A1..FE A1..FE) eight at a time.
Converted EucJpSsse3(const unsigned char* in, std::size_t size, char* to) noexcept;
[[nodiscard]] bool HasVectorRuns() noexcept;
#endif

// The vector forms this machine has; none where it has none.
[[nodiscard]] Form ChosenUtf8() noexcept;
[[nodiscard]] Form ChosenEucJp() noexcept;

}  // namespace zunkaro::runs
