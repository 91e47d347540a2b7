// The reader's one pass over the bytes of its buffer. Each block of 64 bytes
// becomes two bit masks, a bit per byte, the first byte lowest:
// - Breaks: the bytes that end or break a plain line (NUL, line feed,
//   carriage return, 0x1A);
// - Counted: the first byte of every character that CountChars counts,
//   reading the bytes as Shift-JIS from the first on.
// With a running count of Counted before each block, a line's end is the
// lowest Breaks bit after its start, and its characters are the difference
// of two running counts: after the scan, no byte of a line is looked at
// again to find its end or to count it.
//
// Why the counts agree with CountChars on each line: a line that the reader
// takes in place begins after a line feed (or at the start of the scan), and
// a line feed is never the first byte of a double-byte character, so the
// byte after it begins a character in the scan's reading as it does when
// the line is counted on its own. From a common start both readings go
// through the same bytes by the same rule (sjis_masks.hpp), and the line
// ends with its line feed, so no character of it reaches past it. The
// same holds for a header's title, which begins after a space.
//
// The scan has three forms, all built on x86-64 and tested against the
// byte-at-a-time one: byte at a time, the plain form for any machine; 16
// bytes at a time with SSE2; 64 at a time with AVX-512BW, chosen at run time
// where the processor has it.
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "log/sjis_masks.hpp"

namespace zunkaro {

// The bytes that end or break a plain line, named once for the scan and the
// reader.
namespace line_bytes {
inline constexpr char kNul = '\0';
inline constexpr char kCarriageReturn = '\r';
inline constexpr char kLineFeed = '\n';
inline constexpr char kEndOfFile = '\x1a';  // ends the log
}  // namespace line_bytes

inline constexpr std::size_t kScanBlockBytes = 64;

// One block of 64 bytes.
struct ScanBlock {
  std::uint64_t Breaks = 0;
  std::uint64_t Counted = 0;
  std::uint32_t CountedBefore = 0;  // Counted bits in the blocks before this one

  friend bool operator==(const ScanBlock&, const ScanBlock&) = default;
};

// The blocks that ScanBytes fills for `bytes` bytes: every byte's block,
// and one past the last byte, so that a count may end there.
[[nodiscard]] constexpr std::size_t ScanBlocksFor(std::size_t bytes) noexcept {
  return bytes / kScanBlockBytes + 1;
}

// A form of the scan: fills Breaks and Counted of the blocks for `bytes`
// bytes at `p`, a character beginning at p[0]. Nothing past the bytes is
// read: past them the blocks read NUL, a break that counts nothing.
using ScanForm = void (*)(const char* p, std::size_t bytes, std::span<ScanBlock> blocks) noexcept;

namespace detail {

void ScanByteByByte(const char* p, std::size_t bytes, std::span<ScanBlock> blocks) noexcept;
#if defined(__SSE2__)
void ScanSse2(const char* p, std::size_t bytes, std::span<ScanBlock> blocks) noexcept;
#endif
#if defined(__x86_64__)
// Only where the processor has AVX-512BW (HasAvx512Bw).
void ScanAvx512Bw(const char* p, std::size_t bytes, std::span<ScanBlock> blocks) noexcept;
[[nodiscard]] bool HasAvx512Bw() noexcept;
#endif

// The fastest form this machine has.
[[nodiscard]] ScanForm ChosenScan() noexcept;

}  // namespace detail

// A scanned run of bytes, for finding line ends and counting characters in
// it. Positions are offsets from the first byte scanned.
class LineScan {
 public:
  // Scans `bytes` bytes at `p`, a character beginning at p[0]; the memory
  // of earlier scans is reused.
  void Scan(const char* p, std::size_t bytes, ScanForm form = detail::ChosenScan());

  // The offset from `from` of the first break among the `limit` bytes
  // there, or `limit` when there is none. from + limit is at most the bytes
  // scanned.
  [[nodiscard]] std::size_t FindBreak(std::size_t from, std::size_t limit) const noexcept {
    std::size_t block = from / kScanBlockBytes;
    const auto bit = static_cast<unsigned>(from % kScanBlockBytes);
    std::uint64_t breaks = blocks_[block].Breaks >> bit;
    std::size_t at = 0;
    // Past the bytes scanned every bit is a break, so the walk ends within
    // the blocks.
    while (breaks == 0) {
      at += (at == 0 ? kScanBlockBytes - bit : kScanBlockBytes);
      if (at >= limit) {
        return limit;
      }
      breaks = blocks_[++block].Breaks;
    }
    at += static_cast<std::size_t>(std::countr_zero(breaks));
    return at < limit ? at : limit;
  }

  // The characters that begin in [from, to), where `from` begins a
  // character in the reading from the first byte (the start of a line
  // does) and `to` is at most the bytes scanned.
  [[nodiscard]] std::int32_t Count(std::size_t from, std::size_t to) const noexcept {
    return static_cast<std::int32_t>(CountedBefore(to) - CountedBefore(from));
  }

  [[nodiscard]] std::span<const ScanBlock> Blocks() const noexcept { return blocks_; }

 private:
  [[nodiscard]] std::uint32_t CountedBefore(std::size_t at) const noexcept {
    const ScanBlock& block = blocks_[at / kScanBlockBytes];
    const auto bit = static_cast<unsigned>(at % kScanBlockBytes);
    const std::uint64_t below = (std::uint64_t{1} << bit) - 1;
    return block.CountedBefore + static_cast<std::uint32_t>(sjis_masks::CountBits(block.Counted & below));
  }

  std::vector<ScanBlock> blocks_;
};

}  // namespace zunkaro
