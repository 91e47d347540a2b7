#include "log/line_analysis.hpp"

#include <array>
#include <bit>
#include <cstring>

#include "log/sjis_masks.hpp"

namespace zunkaro {
namespace {

using namespace sjis_masks;

// At most this many bytes of a text are counted.
constexpr std::size_t kCountLimit = 256;

// The wildcard letters of a pattern.
constexpr char kAnyDigit = '9';
constexpr char kUpperOrStar = 'Z';
constexpr char kDigitOrStar = 'X';
constexpr char kAnyByte = '*';

[[nodiscard]] constexpr bool IsDigit(unsigned char b) noexcept { return b >= '0' && b <= '9'; }
[[nodiscard]] constexpr bool IsUpper(unsigned char b) noexcept { return b >= 'A' && b <= 'Z'; }

// Whether one pattern byte accepts one byte of a line. A NUL byte is the end
// of the line, which no pattern byte accepts.
[[nodiscard]] constexpr bool Accepts(char pattern, unsigned char b) noexcept {
  switch (pattern) {
    case kAnyDigit:
      return IsDigit(b);
    case kUpperOrStar:
      return IsUpper(b) || b == '*';
    case kDigitOrStar:
      return IsDigit(b) || b == '*';
    case kAnyByte:
      return b != kNul;
    default:
      return b == static_cast<unsigned char>(pattern);
  }
}

// A pattern compiled to a table: for each position, which bytes it accepts.
template <std::size_t N>
class CompiledPattern {
 public:
  explicit constexpr CompiledPattern(std::string_view pattern) noexcept {
    for (std::size_t i = 0; i < N; ++i) {
      for (std::size_t b = 0; b < 256; ++b) {
        accepts_[i][b] = Accepts(pattern[i], static_cast<unsigned char>(b));
      }
      // The same by the kind of each position, a lane of all ones where it
      // is of that kind, for the test of 16 positions at once.
      constexpr unsigned char kLane = 0xFF;
      digit_[i] = pattern[i] == kAnyDigit ? kLane : 0;
      upperOrStar_[i] = pattern[i] == kUpperOrStar ? kLane : 0;
      digitOrStar_[i] = pattern[i] == kDigitOrStar ? kLane : 0;
      any_[i] = pattern[i] == kAnyByte ? kLane : 0;
      const bool wild = digit_[i] != 0 || upperOrStar_[i] != 0 || digitOrStar_[i] != 0 || any_[i] != 0;
      literal_[i] = wild ? 0 : kLane;
      byte_[i] = static_cast<unsigned char>(pattern[i]);
    }
  }

  // Whether the line matches the pattern: 16 positions at a time where the
  // pattern has that many and the processor can, else by the table.
  [[nodiscard]] bool Matches(std::string_view line) const noexcept {
#if defined(__SSE2__)
    if constexpr (N >= kSse2Block) {
      if (line.size() < N) {
        return false;
      }
      // Blocks from 0, 16, ... and the last from N - 16, which may
      // overlap the one before: every position is tested at least once.
      for (std::size_t at = 0; at + kSse2Block < N; at += kSse2Block) {
        if (!BlockMatches(line.data(), at)) {
          return false;
        }
      }
      return BlockMatches(line.data(), N - kSse2Block);
    }
#endif
    return MatchesByTable(line);
  }

  [[nodiscard]] constexpr bool MatchesByTable(std::string_view line) const noexcept {
    // A line shorter than the pattern never matches it.
    if (line.size() < N) {
      return false;
    }
    for (std::size_t i = 0; i < N; ++i) {
      if (!accepts_[i][static_cast<unsigned char>(line[i])]) {
        return false;
      }
    }
    return true;
  }

  // The positions at which the line (at least N bytes) differs from the
  // pattern, counted up to `enough`.
  [[nodiscard]] constexpr std::size_t Differences(std::string_view line,
                                                  std::size_t enough) const noexcept {
    std::size_t n = 0;
    for (std::size_t i = 0; i < N && n < enough; ++i) {
      if (!accepts_[i][static_cast<unsigned char>(line[i])]) ++n;
    }
    return n;
  }

 private:
#if defined(__SSE2__)
  // Whether the 16 bytes of the line from `at` are each accepted by the
  // pattern's position there.
  [[nodiscard]] bool BlockMatches(const char* line, std::size_t at) const noexcept {
    const auto lanes = [at](const std::array<unsigned char, N>& kind) {
      return _mm_loadu_si128(reinterpret_cast<const __m128i*>(kind.data() + at));
    };
    const __m128i x = _mm_loadu_si128(reinterpret_cast<const __m128i*>(line + at));
    const __m128i digit = InRange(x, '0', '9');
    const __m128i star = _mm_cmpeq_epi8(x, Bytes('*'));
    const __m128i upperOrStar = _mm_or_si128(InRange(x, 'A', 'Z'), star);
    const __m128i digitOrStar = _mm_or_si128(digit, star);
    const __m128i nul = _mm_cmpeq_epi8(x, _mm_setzero_si128());
    const __m128i same = _mm_cmpeq_epi8(x, lanes(byte_));
    const __m128i accepted = _mm_or_si128(
        _mm_or_si128(_mm_and_si128(digit, lanes(digit_)), _mm_and_si128(upperOrStar, lanes(upperOrStar_))),
        _mm_or_si128(_mm_or_si128(_mm_and_si128(digitOrStar, lanes(digitOrStar_)),
                                  _mm_andnot_si128(nul, lanes(any_))),
                     _mm_and_si128(same, lanes(literal_))));
    constexpr int kAllLanes = 0xFFFF;
    return _mm_movemask_epi8(accepted) == kAllLanes;
  }
#endif

  std::array<std::array<bool, 256>, N> accepts_{};
  std::array<unsigned char, N> digit_{};
  std::array<unsigned char, N> upperOrStar_{};
  std::array<unsigned char, N> digitOrStar_{};
  std::array<unsigned char, N> any_{};
  std::array<unsigned char, N> literal_{};
  std::array<unsigned char, N> byte_{};
};

constexpr CompiledPattern<ShortHeaderPattern.size()> kShortHeader{ShortHeaderPattern};
constexpr CompiledPattern<LongHeaderPattern.size()> kLongHeader{LongHeaderPattern};
constexpr CompiledPattern<SeparatorPattern.size()> kSeparator{SeparatorPattern};


}  // namespace

namespace {

// ClassifyLine, and with kLook whether a body line passes the first look of
// IsNearMissHeader, told by the tests of the first byte made anyway; with
// kByTable, the patterns matched a byte at a time.
template <bool kLook, bool kByTable = false>
[[nodiscard]] LineLook Classify(std::string_view line) noexcept {
  const auto matches = [line](const auto& pattern) {
    return kByTable ? pattern.MatchesByTable(line) : pattern.Matches(line);
  };
  if (line.empty()) {
    return {LineKind::lkBody, false};
  }
  const auto first = static_cast<unsigned char>(line.front());
  if (IsDigit(first)) {
    // Both header forms begin with a digit.
    if (matches(kShortHeader)) {
      return {LineKind::lkShortHeader, false};
    }
    if (matches(kLongHeader)) {
      return {LineKind::lkLongHeader, false};
    }
    if constexpr (kLook) {
      return {LineKind::lkBody, MayBeNearMissHeader(line)};
    }
  } else if (first == static_cast<unsigned char>(SeparatorPattern.front())) {
    // The separator begins with a space.
    if (matches(kSeparator)) {
      return {LineKind::lkSeparator, false};
    }
    if constexpr (kLook) {
      return {LineKind::lkBody, MayBeNearMissHeader(line)};
    }
  }
  // Most lines: no pattern can match.
  return {LineKind::lkBody, false};
}

}  // namespace

LineKind ClassifyLine(std::string_view line) noexcept { return Classify<false>(line).Kind(); }

LineLook LookCloselyAtLine(std::string_view line) noexcept { return Classify<true>(line); }

LineKind detail::ClassifyLineByTable(std::string_view line) noexcept {
  return Classify<false, true>(line).Kind();
}

namespace {

constexpr char kTab = '\t';
constexpr char kSpace = ' ';
constexpr char kSlash = '/';
// The widths of a message number in a line taken for a mangled header.
constexpr std::size_t kFewestDigits = 2;
constexpr std::size_t kMostDigits = 6;
// The most bytes in which a line may differ from a header pattern.
constexpr std::size_t kMostDifferences = 2;

[[nodiscard]] constexpr bool IsGap(char c) noexcept { return c == kSpace || c == kTab; }

// Skips the bytes at `at` that `is` accepts, at most `most`; how many.
template <typename Accept>
[[nodiscard]] std::size_t Skip(std::string_view line, std::size_t& at, std::size_t most,
                               Accept is) noexcept {
  std::size_t n = 0;
  while (at < line.size() && n < most && is(line[at])) {
    ++at;
    ++n;
  }
  return n;
}

// Number "/" number, a gap, a User-ID, a gap: the shape of a header's start,
// perhaps after one space.
[[nodiscard]] bool HasHeaderShape(std::string_view line) noexcept {
  const auto digit = [](char c) { return IsDigit(static_cast<unsigned char>(c)); };
  const auto upperOrStar = [](char c) { return IsUpper(static_cast<unsigned char>(c)) || c == '*'; };
  const auto digitOrStar = [](char c) { return IsDigit(static_cast<unsigned char>(c)) || c == '*'; };
  std::size_t at = 0;
  // A line shifted right by a space.
  (void)Skip(line, at, 1, [](char c) { return c == kSpace; });
  const std::size_t first = Skip(line, at, kMostDigits + 1, digit);
  if (first < kFewestDigits || first > kMostDigits || at == line.size() || line[at++] != kSlash) {
    return false;
  }
  const std::size_t second = Skip(line, at, kMostDigits + 1, digit);
  if (second < kFewestDigits || second > kMostDigits || Skip(line, at, line.size(), IsGap) == 0) {
    return false;
  }
  constexpr std::size_t kLetters = 3;
  constexpr std::size_t kDigits = kUserIdBytes - kLetters;
  return Skip(line, at, kLetters, upperOrStar) == kLetters &&
         Skip(line, at, kDigits, digitOrStar) == kDigits && Skip(line, at, 1, IsGap) == 1;
}

// Whether the line differs from the pattern in at most kMostDifferences of
// the pattern's bytes.
template <std::size_t N>
[[nodiscard]] bool NearlyMatches(const CompiledPattern<N>& pattern, std::string_view line) noexcept {
  if (line.size() < N) {
    return false;
  }
  return pattern.Differences(line, kMostDifferences + 1) <= kMostDifferences;
}

}  // namespace

bool IsNearMissHeader(std::string_view line) noexcept {
  // A cheap look first: most body lines have no digit in their first two bytes.
  if (!MayBeNearMissHeader(line)) {
    return false;
  }
  if (ClassifyLine(line) != LineKind::lkBody) {
    return false;
  }
  return HasHeaderShape(line) || NearlyMatches(kShortHeader, line) ||
         NearlyMatches(kLongHeader, line);
}

namespace {

// A first byte in the last place counted takes its second from beyond it,
// where the text goes on: the full-width space still counts nothing.
[[nodiscard]] bool FullWidthSpaceAtLimit(std::string_view text, std::size_t n) noexcept {
  return n == kCountLimit && text.size() > kCountLimit &&
         static_cast<unsigned char>(text[kCountLimit - 1]) == kIdeographicSpaceLead &&
         static_cast<unsigned char>(text[kCountLimit]) == kIdeographicSpaceTrail;
}

}  // namespace

namespace detail {

std::int32_t CountCharsByteByByte(std::string_view text) noexcept {
  std::size_t n = text.size() < kCountLimit ? text.size() : kCountLimit;
  const auto* p = reinterpret_cast<const unsigned char*>(text.data());
  for (std::size_t i = 0; i < n; ++i) {
    if (p[i] == kNul) {
      // The text ends at its NUL; a first byte just before it counts one.
      n = i;
      break;
    }
  }
  std::int32_t count = 0;
  std::size_t i = 0;
  // Every byte but the last has a byte after it for a second byte.
  while (i + 1 < n) {
    const ByteClass c = kByteClasses[p[i]];
    if (c == ByteClass::kLead) {
      // A double-byte character, whatever its second byte; the full-width
      // space is invisible.
      count += (p[i] == kIdeographicSpaceLead && p[i + 1] == kIdeographicSpaceTrail) ? 0 : 1;
      i += 2;
    } else {
      // A single byte: visible or not.
      count += c == ByteClass::kVisible ? 1 : 0;
      i += 1;
    }
  }
  if (i < n) {
    // The last byte alone; a first byte with nothing after it counts one.
    const ByteClass c = kByteClasses[p[i]];
    count += (c == ByteClass::kVisible || c == ByteClass::kLead) ? 1 : 0;
    if (c == ByteClass::kLead && FullWidthSpaceAtLimit(text, n)) {
      count -= 1;
    }
  }
  return count;
}

}  // namespace detail

#if defined(__SSE2__)

namespace {

// The same count from bit masks (sjis_masks.hpp), made 16 bytes at a time.

constexpr std::size_t kBlock = kSse2Block;
constexpr std::size_t kBlocksPerWord = kWordBits / kBlock;

}  // namespace

std::int32_t CountChars(std::string_view text) noexcept {
  const std::size_t n = text.size() < kCountLimit ? text.size() : kCountLimit;
  if (n < kBlock) {
    // Too short for a whole block.
    return detail::CountCharsByteByByte(text);
  }
  const char* p = text.data();
  // Whole blocks are read in place; the last, partial one from the block that
  // ends with the text, its first bytes dropped; past the end all is NUL.
  const std::size_t tail = n % kBlock;
  const std::size_t blocks = n / kBlock + (tail != 0 ? 1 : 0);
  std::int32_t count = 0;
  bool carry = false;
  std::uint64_t spaceLeadBefore = 0;
  for (std::size_t first = 0;; first += kBlocksPerWord) {
    if (carry && first * kBlock == kCountLimit && FullWidthSpaceAtLimit(text, n)) {
      // The last place counted holds a first byte (its second byte would
      // begin this word), and with what follows it is a full-width space.
      count -= 1;
    }
    WordMasks m;
    const std::size_t end = std::min(blocks, first + kBlocksPerWord);
    for (std::size_t b = first; b < end; ++b) {
      const auto at = static_cast<unsigned>((b - first) * kBlock);
      if (b + 1 < blocks || tail == 0) {
        m.Add(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p + b * kBlock)), at);
      } else {
        WordMasks last;
        last.Add(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p + n - kBlock)), 0);
        const auto drop = static_cast<unsigned>(kBlock - tail);
        m.Lead |= (last.Lead >> drop) << at;
        m.Blank |= (last.Blank >> drop) << at;
        m.Nul |= (last.Nul >> drop) << at;
        m.SpaceLead |= (last.SpaceLead >> drop) << at;
        m.SpaceTrail |= (last.SpaceTrail >> drop) << at;
      }
    }
    // Past the end of the text: NUL.
    const auto filled = static_cast<unsigned>((end - first) * kBlock -
                                              (end == blocks && tail != 0 ? kBlock - tail : 0));
    if (filled < kWordBits) {
      const std::uint64_t past = ~std::uint64_t{0} << filled;
      m.Blank |= past;
      m.Nul |= past;
    }
    const std::uint64_t second = SecondBytes(m.Lead, carry);
    // Bytes before the first NUL count.
    const std::uint64_t live = m.Nul == 0 ? ~std::uint64_t{0} : (m.Nul & (~m.Nul + 1)) - 1;
    // Every character's first byte that is not blank counts, but the
    // full-width space: a second byte 0x40 after a first byte 0x81.
    const std::uint64_t ideographicSpaces =
        ((m.SpaceLead << 1) | spaceLeadBefore) & m.SpaceTrail & second & live;
    count += CountBits(~second & ~m.Blank & live) - CountBits(ideographicSpaces);
    if (m.Nul != 0) {
      return count;
    }
    spaceLeadBefore = m.SpaceLead >> (kWordBits - 1);
  }
}

#else

std::int32_t CountChars(std::string_view text) noexcept {
  return detail::CountCharsByteByByte(text);
}

#endif

}  // namespace zunkaro
