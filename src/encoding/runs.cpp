#include "encoding/runs.hpp"

#include <array>

#include "encoding/byte_ranges.hpp"
#include "encoding/cp932_tables.hpp"
#include "encoding/iso2022jp.hpp"

#if defined(__x86_64__)
#include <immintrin.h>
#endif

namespace zunkaro::runs {

#if defined(__x86_64__)
namespace {

using namespace bytes;

constexpr std::size_t kStride = 5;  // three-byte characters in a vector of 16 bytes
constexpr unsigned kLanes = 8;      // 16-bit lanes of a vector
constexpr unsigned kByteBits = 8;

// The shuffles that compact five 16-bit codes of code page 932 into their
// bytes, first byte first: by a mask of the codes that take two bytes, for
// each code its high byte (two bytes only) and its low byte.
struct alignas(kVectorBytes) Shuffle {
  std::array<char, kVectorBytes> Bytes;
};
constexpr std::array<Shuffle, 1U << kStride> kCompact = [] {
  std::array<Shuffle, 1U << kStride> table{};
  for (unsigned twoBytes = 0; twoBytes < table.size(); ++twoBytes) {
    std::array<char, kVectorBytes>& s = table[twoBytes].Bytes;
    s.fill(-1);  // the bytes past the last code: zero
    unsigned at = 0;
    for (unsigned k = 0; k < kStride; ++k) {
      if ((twoBytes & (1U << k)) != 0) s[at++] = static_cast<char>(2 * k + 1);
      s[at++] = static_cast<char>(2 * k);
    }
  }
  return table;
}();

__attribute__((target("ssse3"))) inline __m128i Set16(unsigned v) noexcept {
  return _mm_set1_epi16(static_cast<short>(v));
}

// The shuffle for the codes whose bit in `twoBytes` says two bytes.
__attribute__((target("ssse3"))) inline __m128i CompactOf(unsigned twoBytes) noexcept {
  return _mm_load_si128(reinterpret_cast<const __m128i*>(kCompact[twoBytes].Bytes.data()));
}

// ASCII at the front of `v`: all 16 bytes stored at `to`, as many taken as
// come before the first byte above ASCII, or with kStopAtEscape the first
// ESC (none where `v` begins with one), and the line feeds among them
// counted.
template <bool kStopAtEscape>
__attribute__((target("ssse3,popcnt"))) inline unsigned CopyAscii(__m128i v, char* to,
                                                                   std::uint64_t& lineFeeds) noexcept {
  constexpr unsigned kAllBytes = 0xFFFF;
  auto ends = static_cast<unsigned>(_mm_movemask_epi8(v));
  if constexpr (kStopAtEscape) {
    ends |= static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(v, _mm_set1_epi8(static_cast<char>(kEscape)))));
  }
  if ((ends & 1U) != 0) return 0;
  const auto n = static_cast<unsigned>(__builtin_ctz(ends | (kAllBytes + 1)));
  _mm_storeu_si128(reinterpret_cast<__m128i*>(to), v);
  const auto feeds = static_cast<unsigned>(
      _mm_movemask_epi8(_mm_cmpeq_epi8(v, _mm_set1_epi8(static_cast<char>(kLineFeed)))));
  lineFeeds += static_cast<unsigned>(__builtin_popcount(feeds & ((1U << n) - 1)));
  return n;
}

// The bytes a pair may hold, first..last each, as signed bytes for the
// signed comparisons SSE2 has: each range lies within one half of the
// bytes (EUC-JP's A1..FE above 0x80, ISO-2022-JP's 21..7E below).
struct PairBytes {
  __m128i BelowFirst;
  __m128i AboveLast;
};
__attribute__((target("ssse3"))) inline PairBytes PairBytesOf(unsigned char first, unsigned char last) noexcept {
  return {_mm_set1_epi8(static_cast<char>(first - 1)), _mm_set1_epi8(static_cast<char>(last + 1))};
}

// Two-byte characters at the front of `v`, up to eight pairs of bytes in
// range, each the cell CellOf gives in `cells`: their codes stored at `to`
// (all 16 bytes), and how many they are. Only codes of two bytes count: a
// pair whose code is one byte, or none, ends them.
__attribute__((target("ssse3"))) inline unsigned TakePairs(__m128i v, char* to, const std::uint16_t* cells,
                                                            PairBytes range) noexcept {
  // Lane k: the pair's first byte low, its second high. Both in range.
  const __m128i inRange = _mm_and_si128(_mm_cmpgt_epi8(v, range.BelowFirst), _mm_cmplt_epi8(v, range.AboveLast));
  const __m128i whole = _mm_cmpeq_epi16(inRange, Set16(0xFFFF));
  // CellOf: (first & 0x7F) - 0x21 rows of 94, plus (second & 0x7F) - 0x21.
  const __m128i bits = _mm_and_si128(v, Set16(0x7F7F));
  const __m128i row = _mm_sub_epi16(_mm_and_si128(bits, Set16(0xFF)), Set16(kJisFirst));
  const __m128i column = _mm_sub_epi16(_mm_srli_epi16(bits, kByteBits), Set16(kJisFirst));
  // Only a whole pair is looked up; a lane that is none looks up cell 0
  // and is dropped below.
  const __m128i cell =
      _mm_and_si128(_mm_add_epi16(_mm_mullo_epi16(row, Set16(cp932::kRowCells)), column), whole);
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wsign-conversion"
  __m128i sjis = _mm_cvtsi32_si128(cells[_mm_extract_epi16(cell, 0)]);
  sjis = _mm_insert_epi16(sjis, cells[_mm_extract_epi16(cell, 1)], 1);
  sjis = _mm_insert_epi16(sjis, cells[_mm_extract_epi16(cell, 2)], 2);
  sjis = _mm_insert_epi16(sjis, cells[_mm_extract_epi16(cell, 3)], 3);
  sjis = _mm_insert_epi16(sjis, cells[_mm_extract_epi16(cell, 4)], 4);
  sjis = _mm_insert_epi16(sjis, cells[_mm_extract_epi16(cell, 5)], 5);
  sjis = _mm_insert_epi16(sjis, cells[_mm_extract_epi16(cell, 6)], 6);
  sjis = _mm_insert_epi16(sjis, cells[_mm_extract_epi16(cell, 7)], 7);
#pragma GCC diagnostic pop
  // A code of two bytes has a high byte; kNoForm and one-byte codes have
  // none, and kDropped's (0xFF) begins no code.
  const __m128i high = _mm_srli_epi16(sjis, kByteBits);
  const __m128i twoBytes = _mm_andnot_si128(
      _mm_or_si128(_mm_cmpeq_epi16(high, _mm_setzero_si128()), _mm_cmpeq_epi16(high, Set16(0xFF))), whole);
  // Each lane's two bytes swapped: the code's first byte first.
  const __m128i swap = _mm_setr_epi8(1, 0, 3, 2, 5, 4, 7, 6, 9, 8, 11, 10, 13, 12, 15, 14);
  _mm_storeu_si128(reinterpret_cast<__m128i*>(to), _mm_shuffle_epi8(sjis, swap));
  constexpr unsigned kAllLanes = 0xFF;
  const auto goodLanes = static_cast<unsigned>(_mm_movemask_epi8(_mm_packs_epi16(twoBytes, twoBytes))) & kAllLanes;
  return static_cast<unsigned>(__builtin_ctz(~goodLanes));  // 8 where all are good
}

}  // namespace

__attribute__((target("ssse3,popcnt"))) Converted EucJpSsse3(const unsigned char* in, std::size_t size,
                                                              char* to) noexcept {
  constexpr unsigned kPairs = kVectorBytes / 2;
  std::size_t at = 0;
  char* out = to;
  std::uint64_t lineFeeds = 0;
  const PairBytes range = PairBytesOf(kEucFirst, kEucLast);
  while (at + kVectorBytes <= size) {
    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in + at));
    if (const unsigned n = CopyAscii<false>(v, out, lineFeeds); n != 0) {
      at += n;
      out += n;
      continue;
    }
    const unsigned k = TakePairs(v, out, cp932::kEucJpTwoBytes, range);
    if (k == kPairs) [[likely]] {
      // Eight characters: a branch, so that where the next vector begins
      // does not wait on the lookups.
      at += kVectorBytes;
      out += kVectorBytes;
      continue;
    }
    if (k == 0) {
      // Anything else: the plain path's.
      break;
    }
    at += 2 * std::size_t{k};
    out += 2 * std::size_t{k};
  }
  return {at, static_cast<std::size_t>(out - to), lineFeeds};
}

__attribute__((target("ssse3,popcnt"))) Converted Iso2022JpSsse3(const unsigned char* in, std::size_t size,
                                                                  char* to, iso2022jp::Set& set) noexcept {
  constexpr unsigned kPairs = kVectorBytes / 2;
  std::size_t at = 0;
  char* out = to;
  std::uint64_t lineFeeds = 0;
  const PairBytes range = PairBytesOf(kJisFirst, kJisLast);
  while (at + kVectorBytes <= size) {
    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in + at));
    if (set == iso2022jp::Set::kAscii || set == iso2022jp::Set::kRoman) {
      // ASCII or JIS X 0201 Roman, as it is, up to an ESC.
      if (const unsigned n = CopyAscii<true>(v, out, lineFeeds); n != 0) {
        at += n;
        out += n;
        continue;
      }
    } else if (iso2022jp::IsDoubleByte(set)) {
      // Pairs, from the set's table.
      const unsigned k = TakePairs(v, out, iso2022jp::CellsOf(set), range);
      if (k == kPairs) [[likely]] {
        at += kVectorBytes;
        out += kVectorBytes;
        continue;
      }
      if (k != 0) {
        at += 2 * std::size_t{k};
        out += 2 * std::size_t{k};
        continue;
      }
    }
    // An escape sequence, whole: matched as the plain path matches it.
    if (in[at] != kEscape) break;
    const iso2022jp::WholeEscape escape =
        iso2022jp::WholeEscapeAt(std::string_view(reinterpret_cast<const char*>(in + at), size - at));
    if (escape.Length == 0) break;
    if (escape.Match.Is == iso2022jp::Escape::kDesignation) set = escape.Match.Chooses;
    at += escape.Length;
  }
  return {at, static_cast<std::size_t>(out - to), lineFeeds};
}

__attribute__((target("ssse3,popcnt"))) Converted Utf8Ssse3(const unsigned char* in, std::size_t size,
                                                             char* to) noexcept {
  constexpr int kNone = -1;  // a shuffle's index that makes the byte zero
  constexpr unsigned kLaneMask = (1U << kLanes) - 1;
  constexpr unsigned kAllStride = (1U << kStride) - 1;
  std::size_t at = 0;
  char* out = to;
  std::uint64_t lineFeeds = 0;
  // Each three-byte character's lead byte into the low byte of a lane, and
  // its second and third bytes into a lane, second byte high.
  const __m128i leads = _mm_setr_epi8(0, kNone, 3, kNone, 6, kNone, 9, kNone, 12, kNone, kNone, kNone, kNone,
                                      kNone, kNone, kNone);
  const __m128i trails = _mm_setr_epi8(2, 1, 5, 4, 8, 7, 11, 10, 14, 13, kNone, kNone, kNone, kNone, kNone, kNone);
  while (at + kVectorBytes <= size) {
    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in + at));
    if (const unsigned n = CopyAscii<false>(v, out, lineFeeds); n != 0) {
      at += n;
      out += n;
      continue;
    }
    // Five places of three-byte characters. Lane k: the lead byte, and the
    // two continuation bytes.
    const __m128i lead = _mm_shuffle_epi8(v, leads);
    const __m128i trail = _mm_shuffle_epi8(v, trails);
    // Utf8ThreeOf's shapes: a lead 1110xxxx (lanes 5..7, zero, fail), two
    // continuations 10xxxxxx.
    const __m128i shaped = _mm_and_si128(
        _mm_cmpeq_epi16(_mm_and_si128(lead, Set16(0xF0)), Set16(kUtf8ThreeFirst)),
        _mm_cmpeq_epi16(_mm_and_si128(trail, Set16(0xC0C0)),
                        Set16((kUtf8ContinuationFirst << kByteBits) | kUtf8ContinuationFirst)));
    // The code: 4 bits of the lead (the rest shifted out of the lane), 6 of
    // each continuation.
    const __m128i code = _mm_or_si128(
        _mm_or_si128(_mm_slli_epi16(lead, 2 * kUtf8PayloadBits),
                     _mm_srli_epi16(_mm_and_si128(trail, Set16(kUtf8PayloadMask << kByteBits)),
                                    kByteBits - kUtf8PayloadBits)),
        _mm_and_si128(trail, Set16(kUtf8PayloadMask)));
    // Utf8ThreeOf's scalar values: the top five bits neither all zero (a
    // code below U+0800, overlong) nor 11011 (D800..DFFF, a surrogate).
    const __m128i top = _mm_and_si128(code, Set16(0xF800));
    const __m128i notScalar =
        _mm_or_si128(_mm_cmpeq_epi16(top, _mm_setzero_si128()), _mm_cmpeq_epi16(top, Set16(kFirstSurrogate)));
    const __m128i whole = _mm_andnot_si128(notScalar, shaped);
    // Only a whole character is looked up; a lane that is none looks up
    // U+0000, which has no form.
    const __m128i index = _mm_and_si128(code, whole);
    const std::uint16_t* table = cp932::kBasicPlane;
    __m128i sjis = _mm_cvtsi32_si128(table[_mm_extract_epi16(index, 0)]);
    // Without optimisation the intrinsic is a macro whose own conversion
    // GCC warns about.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wsign-conversion"
    sjis = _mm_insert_epi16(sjis, table[_mm_extract_epi16(index, 1)], 1);
    sjis = _mm_insert_epi16(sjis, table[_mm_extract_epi16(index, 2)], 2);
    sjis = _mm_insert_epi16(sjis, table[_mm_extract_epi16(index, 3)], 3);
    sjis = _mm_insert_epi16(sjis, table[_mm_extract_epi16(index, 4)], 4);
#pragma GCC diagnostic pop
    // A character with no form (kNoForm, kDropped) ends the run before it.
    const __m128i noForm = _mm_or_si128(_mm_cmpeq_epi16(sjis, _mm_setzero_si128()),
                                        _mm_cmpeq_epi16(sjis, Set16(cp932::kDropped)));
    const __m128i good = _mm_andnot_si128(noForm, whole);
    const auto goodLanes = static_cast<unsigned>(_mm_movemask_epi8(_mm_packs_epi16(good, good))) & kLaneMask;
    const __m128i oneByte = _mm_cmpeq_epi16(_mm_srli_epi16(sjis, kByteBits), _mm_setzero_si128());
    const unsigned twoBytes = ~static_cast<unsigned>(_mm_movemask_epi8(_mm_packs_epi16(oneByte, oneByte)));
    if (goodLanes == kAllStride) [[likely]] {
      // Five characters, the common case: a branch, so that where the next
      // vector begins does not wait on the lookups (the processor goes on
      // to it while they are under way).
      const unsigned shape = twoBytes & kAllStride;
      _mm_storeu_si128(reinterpret_cast<__m128i*>(out), _mm_shuffle_epi8(sjis, CompactOf(shape)));
      at += 3 * kStride;
      out += kStride + static_cast<unsigned>(__builtin_popcount(shape));
      continue;
    }
    const auto k = static_cast<unsigned>(__builtin_ctz(~goodLanes));  // fewer than kStride
    if (k == 0) {
      // Anything else: the plain path's.
      break;
    }
    // The first k characters, one byte or two each.
    const unsigned shape = twoBytes & ((1U << k) - 1);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out), _mm_shuffle_epi8(sjis, CompactOf(shape)));
    at += 3 * std::size_t{k};
    out += k + static_cast<unsigned>(__builtin_popcount(shape));
  }
  return {at, static_cast<std::size_t>(out - to), lineFeeds};
}

bool HasVectorRuns() noexcept {
  static const bool has = __builtin_cpu_supports("ssse3") != 0 && __builtin_cpu_supports("popcnt") != 0;
  return has;
}

Form ChosenUtf8() noexcept { return HasVectorRuns() ? &Utf8Ssse3 : nullptr; }
Form ChosenEucJp() noexcept { return HasVectorRuns() ? &EucJpSsse3 : nullptr; }
IsoForm ChosenIso2022Jp() noexcept { return HasVectorRuns() ? &Iso2022JpSsse3 : nullptr; }
#else
Form ChosenUtf8() noexcept { return nullptr; }
Form ChosenEucJp() noexcept { return nullptr; }
IsoForm ChosenIso2022Jp() noexcept { return nullptr; }
#endif

}  // namespace zunkaro::runs
