// The reader's one pass over the bytes of its buffer. Each block of 64 bytes
// becomes two bit masks, a bit per byte, the first byte lowest:
// - Breaks: the bytes that end or break a plain line (NUL, line feed,
//   carriage return, 0x1A), but for the line feed of a CR LF, whose line the
//   carriage return ends;
// - Counted: the first byte of every character that CountChars counts,
//   reading the bytes as Shift-JIS from the first on.
// From the masks, a list of the breaks, each with the number of characters
// that begin before it: a line's end is the first break after its start,
// and its characters the difference of two such numbers. After the scan,
// no byte of a line is looked at again to find its end or to count it.
//
// Why a count taken from the scan is CountChars of the line as the reader
// gives it; the reader relies on these claims where it takes a line:
// (S1) A line taken in place begins at the start of the scan or after a
//      line feed, and a line feed is never the first byte of a double-byte
//      character; so its first byte begins a character in the scan's
//      reading, as it does when the line is counted on its own. A header's
//      title begins after a space, for which the same holds.
// (S2) Its end is the first break after its start, so it holds no NUL,
//      carriage return or 0x1A before it: the reader's cutting at a NUL and
//      dropping of carriage returns change nothing in it, and the carriage
//      return of a CR LF, which the reader turns into the line's line feed,
//      is as blank as the line feed to the count.
// (S3) It is shorter than 255 bytes, within the 256 that CountChars looks
//      at.
// (S4) From a common start both readings go through the same bytes by the
//      same rule (sjis_masks.hpp), and a blank last byte lets no character
//      reach past the line.
//
// The scan has four forms, all built on x86-64 and tested against the
// byte-at-a-time one where the processor runs them: byte at a time, the
// plain form for any machine; 16 bytes at a time with SSE2; 32 with AVX2 and
// 64 with AVX-512BW, chosen at run time where the processor has them.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <memory>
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

// The blocks that a scan fills for `bytes` bytes: every byte's block,
// and one past the last byte, so that a count may end there.
[[nodiscard]] constexpr std::size_t ScanBlocksFor(std::size_t bytes) noexcept {
  return bytes / kScanBlockBytes + 1;
}

// A break among the bytes scanned, and the characters that begin before it.
struct LineStop {
  std::uint32_t At;             // offset from the first byte scanned
  std::uint32_t CountedBefore;

  friend bool operator==(const LineStop&, const LineStop&) = default;
};

// A form of the scan of the `bytes` bytes at `p`, a character beginning at
// p[0]: it fills the blocks for them (ScanBlocksFor), and writes a stop for
// every break (a line feed but that of a CR LF, a carriage return, 0x1A, and
// the first NUL of a run of them, so that a run costs one stop, not one a
// byte) and then one at the end of the bytes to `stops`, which has
// room for bytes + 1; it returns how many stops it wrote. Nothing past the
// bytes is read: past them the blocks read NUL, a break that counts nothing
// and has no stop.
using ScanForm = std::size_t (*)(const char* p, std::size_t bytes, std::span<ScanBlock> blocks,
                                 LineStop* stops) noexcept;

namespace detail {

std::size_t ScanByteByByte(const char* p, std::size_t bytes, std::span<ScanBlock> blocks,
                           LineStop* stops) noexcept;
#if defined(__SSE2__)
std::size_t ScanSse2(const char* p, std::size_t bytes, std::span<ScanBlock> blocks,
                     LineStop* stops) noexcept;
#endif
#if defined(__x86_64__)
// Only where the processor has AVX-512BW (HasAvx512Bw), and with it the
// instruction that counts bits.
std::size_t ScanAvx512Bw(const char* p, std::size_t bytes, std::span<ScanBlock> blocks,
                         LineStop* stops) noexcept;
[[nodiscard]] bool HasAvx512Bw() noexcept;
// Only where the processor has AVX2 (HasAvx2), and with it the instruction
// that counts bits.
std::size_t ScanAvx2(const char* p, std::size_t bytes, std::span<ScanBlock> blocks,
                     LineStop* stops) noexcept;
[[nodiscard]] bool HasAvx2() noexcept;
#endif

// The fastest form this machine has.
[[nodiscard]] ScanForm ChosenScan() noexcept;

}  // namespace detail

// A scanned run of bytes, for finding line ends and counting characters in
// it. Positions are offsets from the first byte scanned, which must be
// fewer than 2^32.
class LineScan {
 public:
  // Scans `bytes` bytes at `p`, a character beginning at p[0]; the memory
  // of earlier scans is reused.
  void Scan(const char* p, std::size_t bytes, ScanForm form = detail::ChosenScan());

  // Every break, in order, then a last stop at the end of the bytes.
  [[nodiscard]] std::span<const LineStop> Stops() const noexcept {
    return {stops_.get(), stopCount_};
  }

  // The first stop at or after `from` (at most the bytes scanned), looked
  // for on from stop `hint`, which must not stand after it.
  [[nodiscard]] std::size_t StopFrom(std::size_t from, std::size_t hint) const noexcept {
    while (stops_[hint].At < from) {
      ++hint;
    }
    return hint;
  }

  // The same found by halving, for a `from` that may lie many stops on (a
  // run of NULs, each a stop, read a byte at a time).
  [[nodiscard]] std::size_t StopFrom(std::size_t from) const noexcept {
    const LineStop* const first = std::partition_point(
        stops_.get(), stops_.get() + stopCount_, [from](const LineStop& stop) { return stop.At < from; });
    return static_cast<std::size_t>(first - stops_.get());
  }

  // Moves stop `index`, the first NUL of a run, on to `at`, a NUL of the
  // same run, where the reader cut a line: the next line begins there and
  // finds its stop. It counts as before, as NULs count nothing.
  void MoveStop(std::size_t index, std::size_t at) noexcept {
    stops_[index].At = static_cast<std::uint32_t>(at);
  }

  // The characters that begin before `at` (at most the bytes scanned).
  [[nodiscard]] std::uint32_t CountedBefore(std::size_t at) const noexcept {
    const ScanBlock& block = blocks_[at / kScanBlockBytes];
    const auto bit = static_cast<unsigned>(at % kScanBlockBytes);
    const std::uint64_t below = (std::uint64_t{1} << bit) - 1;
    return block.CountedBefore + static_cast<std::uint32_t>(sjis_masks::CountBits(block.Counted & below));
  }

  // The characters that begin in [from, to), where `from` begins a
  // character in the reading from the first byte (the start of a line
  // does, and so does a header's title) and `to` is at most the bytes
  // scanned.
  [[nodiscard]] std::int32_t Count(std::size_t from, std::size_t to) const noexcept {
    return static_cast<std::int32_t>(CountedBefore(to) - CountedBefore(from));
  }

  [[nodiscard]] std::span<const ScanBlock> Blocks() const noexcept { return blocks_; }

 private:
  std::vector<ScanBlock> blocks_;
  // Room for a stop at every byte and one more, taken by the page only as
  // far as the breaks reach.
  std::unique_ptr<LineStop[]> stops_;
  std::size_t stopRoom_ = 0;
  std::size_t stopCount_ = 0;
};

}  // namespace zunkaro
