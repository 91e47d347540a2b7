// The bytes a compressed stream holds (gzip, bzip2, xz, lzma, zstd), read
// through the compressors' own libraries, which check every stream to its
// end. Archives (ZIP, LZH, tar, 7z) are read from these bytes by libarchive;
// a stream's checks are ours, so that no archive's end hides a stream's.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "io/byte_source.hpp"

namespace zunkaro {

enum class Compression : std::uint8_t { kNone, kGzip, kBzip2, kXz, kLzma, kZstd };

// The compression whose signature the first bytes carry; kNone for any other
// bytes. Needs the first 14 bytes (fewer: only what they show).
[[nodiscard]] Compression CompressionOf(std::string_view head) noexcept;

// The compression whose magic alone the first bytes begin with, where the
// rest of the signature that CompressionOf asks for may be damaged: gzip's
// two bytes, or bzip2's "BZh" and a block size. Too little to tell a stream
// from a log on its own ("BZh9" may begin a line of text); with a name that
// says the same compression, it is a stream, damaged.
[[nodiscard]] Compression CompressionMagicOf(std::string_view head) noexcept;

// "gzip", "bzip2", "xz", "lzma", "zstd".
[[nodiscard]] std::string_view CompressionName(Compression how) noexcept;

// The most memory one stream may ask for to be decompressed (an xz or lzma
// dictionary, a zstd window): more is an error rather than an allocation
// that a few bytes of a hostile file could ask for.
inline constexpr std::uint64_t kMostDecompressMemory = std::uint64_t{256} << 20;

// Read gives 0 only once every check the stream carries has passed: each
// gzip member's CRC-32 and length, each bzip2 block's and stream's CRC, each
// xz block's check, an lzma stream's end, a zstd frame's checksum when it has
// one. Streams of the same kind that follow one another (gzip -c a b, pbzip2,
// xz and zstd concatenated) read as one; zero bytes after the last are
// padding. Anything else (damage, a stream cut short, other bytes after it)
// throws LogError naming `name` and the reason. Memory stays that of the
// decompressor, whatever the sizes.
class DecompressSource final : public ByteSource {
 public:
  DecompressSource(std::unique_ptr<ByteSource> compressed, Compression how,
                   std::filesystem::path name);
  ~DecompressSource() override;

  [[nodiscard]] std::size_t Read(char* into, std::size_t most) override;

  class Codec;

 private:
  // Reads more compressed bytes when every one read is used; false at the end.
  bool Refill();
  [[noreturn]] void Fail(const std::string& reason);

  std::unique_ptr<ByteSource> compressed_;
  Compression how_;
  std::unique_ptr<Codec> codec_;
  std::unique_ptr<char[]> in_;
  std::size_t inAt_ = 0;
  std::size_t inEnd_ = 0;
  bool inputEnded_ = false;
  bool betweenStreams_ = false;  // a stream ended; another, padding or the end follows
  bool restarted_ = false;       // in a stream after the first, before its first byte
  bool done_ = false;
  int stalls_ = 0;  // calls in a row that took and gave nothing
  std::optional<std::string> failed_;  // why it failed, once it has
};

}  // namespace zunkaro
