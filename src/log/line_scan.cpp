#include "log/line_scan.hpp"

#include <bit>
#include <cstring>

#if defined(__x86_64__)
#include <immintrin.h>
#endif

#include "log/sjis_masks.hpp"

namespace zunkaro {
namespace {

using namespace sjis_masks;
using line_bytes::kCarriageReturn;
using line_bytes::kEndOfFile;
using line_bytes::kLineFeed;

constexpr std::uint64_t kLastBit = std::uint64_t{1} << (kWordBits - 1);
static_assert(kScanBlockBytes == kWordBits, "a block is one bit per byte of a 64-bit mask");

// The bytes that may break a line; a NUL after a NUL is no break of its
// own (the break is the run's first), nor is the line feed of a CR LF.
[[nodiscard]] constexpr bool IsBreak(unsigned char b) noexcept {
  return b == kNul || b == static_cast<unsigned char>(kLineFeed) ||
         b == static_cast<unsigned char>(kCarriageReturn) ||
         b == static_cast<unsigned char>(kEndOfFile);
}

// The bytes of block `b` that were scanned: 64, or fewer in the last blocks.
[[nodiscard]] constexpr std::size_t BytesIn(std::size_t b, std::size_t bytes) noexcept {
  const std::size_t first = b * kScanBlockBytes;
  return first >= bytes ? 0 : (bytes - first < kScanBlockBytes ? bytes - first : kScanBlockBytes);
}

// The 64 bytes of block `b` for a form that reads them whole: in place, or
// for a block cut short its bytes and then NUL, copied into `last`.
[[gnu::always_inline]] inline const char* BlockBytes(const char* p, std::size_t bytes,
                                                     std::size_t b,
                                                     char (&last)[kScanBlockBytes]) noexcept {
  const std::size_t in = BytesIn(b, bytes);
  const char* at = p + b * kScanBlockBytes;
  if (in == kScanBlockBytes) {
    return at;
  }
  std::memset(last, kNul, sizeof last);
  if (in != 0) {
    std::memcpy(last, at, in);
  }
  return last;
}

// What one block's bytes are, as the fast forms find them in parallel.
struct RawMasks {
  std::uint64_t Lead = 0;        // first-class bytes, wherever they stand
  std::uint64_t Blank = 0;       // 0x00..0x20
  std::uint64_t SpaceLead = 0;   // 0x81
  std::uint64_t SpaceTrail = 0;  // 0x40
  std::uint64_t Ends = 0;        // NUL, 0x1A
  std::uint64_t LineFeeds = 0;
  std::uint64_t CarriageReturns = 0;
};

// What passes from one block to the next.
struct Carry {
  bool SecondByte = false;         // the next block's first byte is a second byte
  std::uint64_t SpaceLead = 0;     // the last byte was 0x81
  std::uint64_t CarriageReturn = 0;  // the last byte was a carriage return
  std::uint64_t Nul = 0;             // the last byte was a NUL
  ScanBlock* Previous = nullptr;
};

// The fast forms' common end: which bytes begin a character, and of those
// which count; and the breaks, but for the line feed of a CR LF, which
// ends its line with the carriage return's stop, and for a NUL after a
// NUL, whose run the first one's stop stands for. `nuls()` gives the
// block's NULs, asked for only where it has a NUL or 0x1A.
template <class Nuls>
[[gnu::always_inline]] inline void Finish(const RawMasks& m, Carry& carry, ScanBlock& out,
                                          Nuls nuls) noexcept {
  const std::uint64_t second = SecondBytes(m.Lead, carry.SecondByte);
  // Full-width spaces, by their second byte: a 0x40 that is a second byte
  // and follows a 0x81, which therefore began it.
  const std::uint64_t spaceTrails = ((m.SpaceLead << 1) | carry.SpaceLead) & m.SpaceTrail & second;
  out.Breaks = (m.Ends | m.LineFeeds | m.CarriageReturns) &
               ~(m.LineFeeds & ((m.CarriageReturns << 1) | carry.CarriageReturn));
  if ((m.Ends | carry.Nul) != 0) {
    // A NUL or 0x1A, rare in a log: one stop for a run of NULs.
    const std::uint64_t n = nuls();
    out.Breaks &= ~(n & ((n << 1) | carry.Nul));
    carry.Nul = n >> (kWordBits - 1);
  }
  out.Counted = ~second & ~m.Blank & ~(spaceTrails >> 1);
  if ((spaceTrails & 1) != 0) {
    // Its first byte closed the block before.
    carry.Previous->Counted &= ~kLastBit;
  }
  carry.SpaceLead = m.SpaceLead >> (kWordBits - 1);
  carry.CarriageReturn = m.CarriageReturns >> (kWordBits - 1);
  carry.Previous = &out;
}

// The bits set in `x`: with the processor's instruction (kInstruction) or
// without. This and the two below are always inlined, so that within
// AddStopsCountingBits, built for that instruction, the count is that
// instruction and no call.
template <bool kInstruction>
[[gnu::always_inline]] inline std::uint32_t BitsIn(std::uint64_t x) noexcept {
  return static_cast<std::uint32_t>(kInstruction ? __builtin_popcountll(x) : CountBits(x));
}

// The stop of the lowest of `breaks` (not none), which it takes away.
template <bool kInstruction>
[[gnu::always_inline]] inline LineStop TakeStop(std::uint64_t& breaks, std::uint64_t counted,
                                                std::uint32_t base, std::uint32_t before) noexcept {
  const auto bit = static_cast<unsigned>(std::countr_zero(breaks));
  const std::uint64_t below = (std::uint64_t{1} << bit) - 1;
  breaks &= breaks - 1;
  return LineStop{base + bit, before + BitsIn<kInstruction>(counted & below)};
}

// Every block's count before it, and the stops: common to the forms.
template <bool kInstruction>
[[gnu::always_inline]] inline std::size_t AddStops(std::size_t bytes, std::span<ScanBlock> blocks,
                                                   LineStop* stops) noexcept {
  LineStop* stop = stops;
  std::uint32_t before = 0;
  for (std::size_t b = 0; b < blocks.size(); ++b) {
    ScanBlock& block = blocks[b];
    block.CountedBefore = before;
    const auto base = static_cast<std::uint32_t>(b * kScanBlockBytes);
    // Past the bytes every bit is a break: those have no stop.
    const std::size_t in = BytesIn(b, bytes);
    const std::uint64_t live =
        in == kScanBlockBytes ? ~std::uint64_t{0} : (std::uint64_t{1} << in) - 1;
    std::uint64_t breaks = block.Breaks & live;
    while (breaks != 0) {
      *stop++ = TakeStop<kInstruction>(breaks, block.Counted, base, before);
    }
    before += BitsIn<kInstruction>(block.Counted);
  }
  // The end of the bytes.
  *stop++ = {static_cast<std::uint32_t>(bytes), before};
  return static_cast<std::size_t>(stop - stops);
}

#if defined(__x86_64__)
// The stops with the processor's bit count, for the forms whose processors
// have it. A function of its own, not inlined into them: built with their
// vector instructions, the counting would be done in mask registers, which
// is slower.
__attribute__((target("popcnt"), noinline)) std::size_t AddStopsCountingBits(
    std::size_t bytes, std::span<ScanBlock> blocks, LineStop* stops) noexcept {
  return AddStops<true>(bytes, blocks, stops);
}
#endif

}  // namespace

namespace detail {

std::size_t ScanByteByByte(const char* p, std::size_t bytes, std::span<ScanBlock> blocks,
                           LineStop* stops) noexcept {
  bool second = false;              // this byte is the second of a character
  bool afterCarriageReturn = false;
  bool afterNul = false;
  ScanBlock* spaceLead = nullptr;   // the block of a 0x81 that began the last character
  std::uint64_t spaceLeadBit = 0;
  for (std::size_t b = 0; b < blocks.size(); ++b) {
    ScanBlock& block = blocks[b];
    block.Breaks = 0;
    block.Counted = 0;
    for (std::size_t i = 0; i < kScanBlockBytes; ++i) {
      const std::size_t at = b * kScanBlockBytes + i;
      // Past the bytes: NUL.
      const auto c = at < bytes ? static_cast<unsigned char>(p[at]) : kNul;
      const std::uint64_t bit = std::uint64_t{1} << i;
      if (IsBreak(c) && !(afterCarriageReturn && c == static_cast<unsigned char>(kLineFeed)) &&
          !(afterNul && c == kNul)) {
        // A break, but for the line feed of a CR LF and a NUL after a NUL.
        block.Breaks |= bit;
      }
      afterCarriageReturn = c == static_cast<unsigned char>(kCarriageReturn);
      afterNul = c == kNul;
      if (second) {
        // The second byte of a character counts nothing; 0x40 after 0x81
        // makes the full-width space, which counts nothing either.
        if (spaceLead != nullptr && c == kIdeographicSpaceTrail) {
          spaceLead->Counted &= ~spaceLeadBit;
        }
        second = false;
        continue;
      }
      switch (kByteClasses[c]) {
        case ByteClass::kLead:
          // The first of two bytes: counts one, unless it begins the full-width space.
          block.Counted |= bit;
          second = true;
          spaceLead = c == kIdeographicSpaceLead ? &block : nullptr;
          spaceLeadBit = bit;
          break;
        case ByteClass::kVisible:
          // A one-byte character that shows.
          block.Counted |= bit;
          break;
        case ByteClass::kInvisible:
          // NUL, a control byte or the space.
          break;
      }
    }
  }
  return AddStops<false>(bytes, blocks, stops);
}

#if defined(__SSE2__)

std::size_t ScanSse2(const char* p, std::size_t bytes, std::span<ScanBlock> blocks,
                     LineStop* stops) noexcept {
  Carry carry;
  alignas(kSse2Block) char last[kScanBlockBytes];
  for (std::size_t b = 0; b < blocks.size(); ++b) {
    const char* at = BlockBytes(p, bytes, b, last);
    WordMasks m;
    std::uint64_t endsOfFile = 0;
    std::uint64_t lineFeeds = 0;
    std::uint64_t carriageReturns = 0;
    for (unsigned j = 0; j < kScanBlockBytes; j += kSse2Block) {
      const __m128i x = _mm_loadu_si128(reinterpret_cast<const __m128i*>(at + j));
      m.Add(x, j);
      lineFeeds |= Bits(_mm_cmpeq_epi8(x, _mm_set1_epi8(kLineFeed))) << j;
      carriageReturns |= Bits(_mm_cmpeq_epi8(x, _mm_set1_epi8(kCarriageReturn))) << j;
      endsOfFile |= Bits(_mm_cmpeq_epi8(x, _mm_set1_epi8(kEndOfFile))) << j;
    }
    Finish({m.Lead, m.Blank, m.SpaceLead, m.SpaceTrail, m.Nul | endsOfFile, lineFeeds, carriageReturns},
           carry, blocks[b], [&] { return m.Nul; });
  }
  return AddStops<false>(bytes, blocks, stops);
}

#endif

#if defined(__x86_64__)

// A byte of every lane.
#define ZUNKARO_ALL512(b) _mm512_set1_epi8(static_cast<char>(b))
#define ZUNKARO_ALL256(b) _mm256_set1_epi8(static_cast<char>(b))

__attribute__((target("avx512bw,popcnt"))) std::size_t ScanAvx512Bw(
    const char* p, std::size_t bytes, std::span<ScanBlock> blocks, LineStop* stops) noexcept {
  constexpr auto kLeadLowSpan = static_cast<unsigned char>(kLeadLowLast - kLeadLowFirst);
  Carry carry;
  for (std::size_t b = 0; b < blocks.size(); ++b) {
    const std::size_t in = BytesIn(b, bytes);
    // A block cut short reads only its bytes; the rest are NUL.
    __m512i x = _mm512_setzero_si512();
    if (in == kScanBlockBytes) {
      x = _mm512_loadu_si512(p + b * kScanBlockBytes);
    } else if (in != 0) {
      x = _mm512_maskz_loadu_epi8((__mmask64{1} << in) - 1, p + b * kScanBlockBytes);
    }
    RawMasks m;
    m.Lead = _mm512_cmple_epu8_mask(_mm512_sub_epi8(x, ZUNKARO_ALL512(kLeadLowFirst)),
                                    ZUNKARO_ALL512(kLeadLowSpan)) |
             _mm512_cmpge_epu8_mask(x, ZUNKARO_ALL512(kLeadHighFirst));
    m.Blank = _mm512_cmple_epu8_mask(x, ZUNKARO_ALL512(kBlankLast));
    m.SpaceLead = _mm512_cmpeq_epi8_mask(x, ZUNKARO_ALL512(kIdeographicSpaceLead));
    m.SpaceTrail = _mm512_cmpeq_epi8_mask(x, ZUNKARO_ALL512(kIdeographicSpaceTrail));
    m.LineFeeds = _mm512_cmpeq_epi8_mask(x, ZUNKARO_ALL512(kLineFeed));
    m.CarriageReturns = _mm512_cmpeq_epi8_mask(x, ZUNKARO_ALL512(kCarriageReturn));
    const std::uint64_t nuls = _mm512_cmpeq_epi8_mask(x, _mm512_setzero_si512());
    m.Ends = nuls | _mm512_cmpeq_epi8_mask(x, ZUNKARO_ALL512(kEndOfFile));
    Finish(m, carry, blocks[b], [nuls] { return nuls; });
  }
  return AddStopsCountingBits(bytes, blocks, stops);
}

// A bit per byte of a compare's result, the first byte lowest, at `at`.
__attribute__((target("avx2"))) inline std::uint64_t Bits256(__m256i mask, unsigned at) noexcept {
  return std::uint64_t{static_cast<std::uint32_t>(_mm256_movemask_epi8(mask))} << at;
}

// The NULs of the 64 bytes at `at`, looked at again for a block that has a
// NUL or 0x1A.
__attribute__((target("avx2"), noinline)) std::uint64_t NulsAvx2(const char* at) noexcept {
  std::uint64_t nuls = 0;
  for (unsigned j = 0; j < kScanBlockBytes; j += kScanBlockBytes / 2) {
    const __m256i x = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(at + j));
    nuls |= Bits256(_mm256_cmpeq_epi8(x, _mm256_setzero_si256()), j);
  }
  return nuls;
}

__attribute__((target("avx2,popcnt"))) std::size_t ScanAvx2(const char* p, std::size_t bytes,
                                                            std::span<ScanBlock> blocks,
                                                            LineStop* stops) noexcept {
  constexpr auto kLeadLowSpan = static_cast<unsigned char>(kLeadLowLast - kLeadLowFirst);
  constexpr unsigned kHalf = kScanBlockBytes / 2;
  Carry carry;
  alignas(kHalf) char last[kScanBlockBytes];
  for (std::size_t b = 0; b < blocks.size(); ++b) {
    const char* at = BlockBytes(p, bytes, b, last);
    RawMasks m;
    for (unsigned j = 0; j < kScanBlockBytes; j += kHalf) {
      const __m256i x = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(at + j));
      // Unsigned ranges by the minimum or maximum: x <= hi when min(x, hi) is x.
      const __m256i low = _mm256_sub_epi8(x, ZUNKARO_ALL256(kLeadLowFirst));
      const __m256i lead = _mm256_or_si256(
          _mm256_cmpeq_epi8(_mm256_min_epu8(low, ZUNKARO_ALL256(kLeadLowSpan)), low),
          _mm256_cmpeq_epi8(_mm256_max_epu8(x, ZUNKARO_ALL256(kLeadHighFirst)), x));
      m.Lead |= Bits256(lead, j);
      m.Blank |= Bits256(_mm256_cmpeq_epi8(_mm256_min_epu8(x, ZUNKARO_ALL256(kBlankLast)), x), j);
      m.SpaceLead |= Bits256(_mm256_cmpeq_epi8(x, ZUNKARO_ALL256(kIdeographicSpaceLead)), j);
      m.SpaceTrail |= Bits256(_mm256_cmpeq_epi8(x, ZUNKARO_ALL256(kIdeographicSpaceTrail)), j);
      const __m256i lineFeeds = _mm256_cmpeq_epi8(x, ZUNKARO_ALL256(kLineFeed));
      const __m256i carriageReturns = _mm256_cmpeq_epi8(x, ZUNKARO_ALL256(kCarriageReturn));
      const __m256i ends = _mm256_or_si256(_mm256_cmpeq_epi8(x, _mm256_setzero_si256()),
                                           _mm256_cmpeq_epi8(x, ZUNKARO_ALL256(kEndOfFile)));
      m.LineFeeds |= Bits256(lineFeeds, j);
      m.CarriageReturns |= Bits256(carriageReturns, j);
      m.Ends |= Bits256(ends, j);
    }
    Finish(m, carry, blocks[b], [at] { return NulsAvx2(at); });
  }
  return AddStopsCountingBits(bytes, blocks, stops);
}

#undef ZUNKARO_ALL512
#undef ZUNKARO_ALL256

bool HasAvx512Bw() noexcept {
  return __builtin_cpu_supports("avx512bw") != 0 && __builtin_cpu_supports("popcnt") != 0;
}

bool HasAvx2() noexcept {
  return __builtin_cpu_supports("avx2") != 0 && __builtin_cpu_supports("popcnt") != 0;
}

#endif

ScanForm ChosenScan() noexcept {
#if defined(__x86_64__)
  static const ScanForm chosen = HasAvx512Bw() ? &ScanAvx512Bw
                                 : HasAvx2()   ? &ScanAvx2
                                               : &ScanSse2;
  return chosen;
#elif defined(__SSE2__)
  return &ScanSse2;
#else
  return &ScanByteByByte;
#endif
}

}  // namespace detail

void LineScan::Scan(const char* p, std::size_t bytes, ScanForm form) {
  blocks_.resize(ScanBlocksFor(bytes));
  const std::size_t room = bytes + 1;
  if (stopRoom_ < room) {
    // Left uninitialised: only the stops written are ever touched.
    stops_.reset(new LineStop[room]);
    stopRoom_ = room;
  }
  stopCount_ = form(p, bytes, blocks_, stops_.get());
}

}  // namespace zunkaro
