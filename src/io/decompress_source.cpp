#include "io/decompress_source.hpp"

#include <bzlib.h>
#include <lzma.h>
#include <zlib.h>
#include <zstd.h>

#include <algorithm>
#include <cstring>
#include <limits>
#include <new>
#include <optional>
#include <stdexcept>
#include <utility>

#include "io/log_error.hpp"

namespace zunkaro {
namespace {

// What is read from the compressed bytes at a time.
constexpr std::size_t kInBlock = std::size_t{1} << 16;

// A decompressor's reason for failing, turned into a LogError by the source,
// which knows the name.
class Damaged : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

[[nodiscard]] std::uint32_t Le32(std::string_view bytes, std::size_t at) noexcept {
  std::uint32_t value = 0;
  for (std::size_t i = 0; i < 4; ++i) {
    value |= std::uint32_t{static_cast<unsigned char>(bytes[at + i])} << (8 * i);
  }
  return value;
}

[[nodiscard]] std::uint64_t Le64(std::string_view bytes, std::size_t at) noexcept {
  return Le32(bytes, at) | (std::uint64_t{Le32(bytes, at + 4)} << 32);
}

[[nodiscard]] bool StartsWith(std::string_view head, std::string_view signature) noexcept {
  return head.substr(0, signature.size()) == signature;
}

// An lzma ("LZMA alone") header has no signature: its 13 bytes are judged as
// xz's own tools judge them. Byte 0 packs the coder's three parameters
// ((pb * 5 + lp) * 9 + lc, at most 224); bytes 1-4 are the dictionary size,
// which every encoder writes as 2^n or 2^n + 2^(n-1); bytes 5-12 are the
// size, all ones when unknown. Byte 13, the range coder's first, is 0.
[[nodiscard]] bool IsLzmaAlone(std::string_view head) noexcept {
  constexpr std::size_t kHeader = 14;
  constexpr unsigned kMostProperties = (4 * 5 + 4) * 9 + 8;
  constexpr std::uint32_t kLeastDictionary = std::uint32_t{1} << 12;
  constexpr std::uint64_t kUnknownSize = ~std::uint64_t{0};
  constexpr std::uint64_t kMostSize = std::uint64_t{1} << 48;
  if (head.size() < kHeader || static_cast<unsigned char>(head[0]) > kMostProperties ||
      head[13] != '\0') {
    return false;
  }
  const std::uint32_t dictionary = Le32(head, 1);
  const std::uint32_t low = dictionary & (~dictionary + 1);  // its lowest bit
  const bool shaped = dictionary == low || dictionary == low * 3;
  const std::uint64_t size = Le64(head, 5);
  return dictionary >= kLeastDictionary && shaped && (size == kUnknownSize || size < kMostSize);
}

}  // namespace

Compression CompressionOf(std::string_view head) noexcept {
  using namespace std::string_view_literals;
  // gzip: ID1 ID2, method 8 (deflate), and no reserved flag bit.
  if (head.size() >= 4 && StartsWith(head, "\x1f\x8b\x08"sv) &&
      (static_cast<unsigned char>(head[3]) & 0xe0) == 0) {
    return Compression::kGzip;
  }
  // bzip2: "BZh", the block size '1' to '9', then a block's magic (the
  // digits of pi) or, for an empty stream, the end's (those of sqrt(pi)).
  if (head.size() >= 10 && StartsWith(head, "BZh"sv) && head[3] >= '1' && head[3] <= '9' &&
      (head.substr(4, 6) == "\x31\x41\x59\x26\x53\x59"sv ||
       head.substr(4, 6) == "\x17\x72\x45\x38\x50\x90"sv)) {
    return Compression::kBzip2;
  }
  // xz: the stream header's magic.
  if (StartsWith(head, "\xfd" "7zXZ\0"sv)) {
    return Compression::kXz;
  }
  // zstd: a frame's magic number, 0xFD2FB528 little-endian.
  if (StartsWith(head, "\x28\xb5\x2f\xfd"sv)) {
    return Compression::kZstd;
  }
  if (IsLzmaAlone(head)) {
    return Compression::kLzma;
  }
  return Compression::kNone;
}

Compression CompressionMagicOf(std::string_view head) noexcept {
  using namespace std::string_view_literals;
  if (const Compression whole = CompressionOf(head); whole != Compression::kNone) {
    return whole;
  }
  if (StartsWith(head, "\x1f\x8b"sv)) {
    return Compression::kGzip;
  }
  if (head.size() >= 4 && StartsWith(head, "BZh"sv) && head[3] >= '1' && head[3] <= '9') {
    return Compression::kBzip2;
  }
  return Compression::kNone;
}

std::string_view CompressionName(Compression how) noexcept {
  switch (how) {
    case Compression::kGzip:
      return "gzip";
    case Compression::kBzip2:
      return "bzip2";
    case Compression::kXz:
      return "xz";
    case Compression::kLzma:
      return "lzma";
    case Compression::kZstd:
      return "zstd";
    case Compression::kNone:
      break;
  }
  return "none";
}

// One decompressor. Decode takes from `in` and writes to `out`, and says how
// much of each it used and whether a stream (a gzip member, a bzip2 or xz
// stream, a zstd frame) ended, checked, where it stopped reading. Restart
// makes it ready for another stream of its kind. Throws Damaged.
class DecompressSource::Codec {
 public:
  struct Step {
    std::size_t Used = 0;
    std::size_t Made = 0;
    bool End = false;
  };
  Codec() = default;
  virtual ~Codec() = default;
  Codec(const Codec&) = delete;
  Codec& operator=(const Codec&) = delete;
  [[nodiscard]] virtual Step Decode(const char* in, std::size_t inSize, char* out,
                                    std::size_t outSize) = 0;
  virtual void Restart() = 0;
};

namespace {

// The libraries count in 32 bits (zlib's uInt, bzip2's unsigned): a call
// takes at most this much of either side.
[[nodiscard]] unsigned Clamp(std::size_t bytes) noexcept {
  return static_cast<unsigned>(std::min<std::size_t>(bytes, std::numeric_limits<unsigned>::max()));
}

class GzipCodec final : public DecompressSource::Codec {
 public:
  GzipCodec() { Start(); }
  ~GzipCodec() override { inflateEnd(&z_); }
  GzipCodec(const GzipCodec&) = delete;
  GzipCodec& operator=(const GzipCodec&) = delete;

  Step Decode(const char* in, std::size_t inSize, char* out, std::size_t outSize) override {
    z_.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(in));
    z_.avail_in = Clamp(inSize);
    z_.next_out = reinterpret_cast<Bytef*>(out);
    z_.avail_out = Clamp(outSize);
    const int status = inflate(&z_, Z_NO_FLUSH);
    // What was offered, as the library counts it, less what it left.
    Step step{.Used = Clamp(inSize) - z_.avail_in, .Made = Clamp(outSize) - z_.avail_out, .End = false};
    switch (status) {
      case Z_OK:
      case Z_BUF_ERROR:  // no progress possible now: more input or room is needed
        return step;
      case Z_STREAM_END:
        // The member's trailer, its CRC-32 and length, matched.
        step.End = true;
        return step;
      case Z_MEM_ERROR:
        throw std::bad_alloc();
      default:
        break;
    }
    // zlib's words for a trailer that does not match the data.
    const std::string_view why = z_.msg != nullptr ? z_.msg : "damaged";
    if (why == "incorrect data check") {
      throw Damaged("gzip data: CRC mismatch");
    }
    if (why == "incorrect length check") {
      throw Damaged("gzip data: length mismatch");
    }
    throw Damaged("gzip data damaged: " + std::string(why));
  }

  void Restart() override {
    if (inflateReset(&z_) != Z_OK) {
      throw Damaged("gzip data: cannot start again");
    }
  }

 private:
  void Start() {
    // 16 + 15: a gzip wrapper (never zlib's nor raw deflate), with the
    // largest window, as gzip writes.
    constexpr int kGzipWindow = 16 + MAX_WBITS;
    if (inflateInit2(&z_, kGzipWindow) != Z_OK) {
      throw std::bad_alloc();
    }
  }
  z_stream z_{};
};

class Bzip2Codec final : public DecompressSource::Codec {
 public:
  Bzip2Codec() { Start(); }
  ~Bzip2Codec() override { BZ2_bzDecompressEnd(&bz_); }
  Bzip2Codec(const Bzip2Codec&) = delete;
  Bzip2Codec& operator=(const Bzip2Codec&) = delete;

  Step Decode(const char* in, std::size_t inSize, char* out, std::size_t outSize) override {
    bz_.next_in = const_cast<char*>(in);
    bz_.avail_in = Clamp(inSize);
    bz_.next_out = out;
    bz_.avail_out = Clamp(outSize);
    const int status = BZ2_bzDecompress(&bz_);
    // What was offered, as the library counts it, less what it left.
    Step step{.Used = Clamp(inSize) - bz_.avail_in, .Made = Clamp(outSize) - bz_.avail_out, .End = false};
    switch (status) {
      case BZ_OK:
        return step;
      case BZ_STREAM_END:
        // Every block's CRC and the stream's combined one matched.
        step.End = true;
        return step;
      case BZ_DATA_ERROR:
        throw Damaged("bzip2 data: CRC mismatch or damaged block");
      case BZ_DATA_ERROR_MAGIC:
        throw Damaged("bzip2 data damaged: no bzip2 stream header");
      case BZ_MEM_ERROR:
        throw std::bad_alloc();
      default:
        throw Damaged("bzip2 data damaged (error " + std::to_string(status) + ")");
    }
  }

  void Restart() override {
    BZ2_bzDecompressEnd(&bz_);
    bz_ = bz_stream{};
    Start();
  }

 private:
  void Start() {
    // Not the small mode: its memory (3.7 MB at most) is bounded anyway.
    if (BZ2_bzDecompressInit(&bz_, 0, 0) != BZ_OK) {
      throw std::bad_alloc();
    }
  }
  bz_stream bz_{};
};

// xz and lzma, both through liblzma.
class LzmaCodec final : public DecompressSource::Codec {
 public:
  explicit LzmaCodec(bool xz) : xz_(xz) { Start(); }
  ~LzmaCodec() override { lzma_end(&lz_); }
  LzmaCodec(const LzmaCodec&) = delete;
  LzmaCodec& operator=(const LzmaCodec&) = delete;

  Step Decode(const char* in, std::size_t inSize, char* out, std::size_t outSize) override {
    lz_.next_in = reinterpret_cast<const std::uint8_t*>(in);
    lz_.avail_in = inSize;
    lz_.next_out = reinterpret_cast<std::uint8_t*>(out);
    lz_.avail_out = outSize;
    const lzma_ret status = lzma_code(&lz_, LZMA_RUN);
    Step step{.Used = inSize - lz_.avail_in, .Made = outSize - lz_.avail_out, .End = false};
    const std::string what(xz_ ? "xz data" : "lzma data");
    switch (status) {
      case LZMA_OK:
      case LZMA_BUF_ERROR:  // no progress possible now
        return step;
      case LZMA_STREAM_END:
        // xz: every block's check and the index matched; lzma: its end.
        step.End = true;
        return step;
      case LZMA_MEM_ERROR:
        throw std::bad_alloc();
      case LZMA_MEMLIMIT_ERROR:
        throw Damaged(what + ": needs more than " +
                      std::to_string(kMostDecompressMemory >> 20) + " MiB to be decompressed");
      case LZMA_FORMAT_ERROR:
        throw Damaged(what + " damaged: no stream header");
      case LZMA_OPTIONS_ERROR:
        throw Damaged(what + ": options this reader does not know");
      case LZMA_DATA_ERROR:
        throw Damaged(what + ": check mismatch or damaged data");
      default:
        throw Damaged(what + " damaged (error " + std::to_string(static_cast<int>(status)) + ")");
    }
  }

  void Restart() override {
    lzma_end(&lz_);
    lz_ = LZMA_STREAM_INIT;
    Start();
  }

 private:
  void Start() {
    // xz: every check type is verified (LZMA_TELL_* flags only tell, and no
    // check is ignored); one stream at a time, as the source concatenates.
    const lzma_ret status = xz_ ? lzma_stream_decoder(&lz_, kMostDecompressMemory, 0)
                                : lzma_alone_decoder(&lz_, kMostDecompressMemory);
    if (status != LZMA_OK) {
      throw std::bad_alloc();
    }
  }
  bool xz_;
  lzma_stream lz_ = LZMA_STREAM_INIT;
};

class ZstdCodec final : public DecompressSource::Codec {
 public:
  ZstdCodec() : z_(ZSTD_createDStream()) {
    if (z_ == nullptr) {
      throw std::bad_alloc();
    }
    // The window a frame may ask for: 2^27 is zstd's own default limit.
    constexpr int kMostWindowLog = 27;
    static_assert((std::uint64_t{1} << kMostWindowLog) <= kMostDecompressMemory);
    (void)ZSTD_DCtx_setParameter(z_, ZSTD_d_windowLogMax, kMostWindowLog);
  }
  ~ZstdCodec() override { ZSTD_freeDStream(z_); }
  ZstdCodec(const ZstdCodec&) = delete;
  ZstdCodec& operator=(const ZstdCodec&) = delete;

  Step Decode(const char* in, std::size_t inSize, char* out, std::size_t outSize) override {
    ZSTD_inBuffer input{in, inSize, 0};
    ZSTD_outBuffer output{out, outSize, 0};
    const std::size_t hint = ZSTD_decompressStream(z_, &output, &input);
    if (ZSTD_isError(hint) != 0) {
      // zstd's own words: "Restored data doesn't match checksum" and so on.
      throw Damaged(std::string("zstd data damaged: ") + ZSTD_getErrorName(hint));
    }
    // 0: a frame is decoded, its checksum (if it has one) matched, and
    // everything of it written out.
    return Step{.Used = input.pos, .Made = output.pos, .End = hint == 0};
  }

  void Restart() override {
    // The decoder starts the next frame of itself.
  }

 private:
  ZSTD_DStream* z_;
};

}  // namespace

DecompressSource::DecompressSource(std::unique_ptr<ByteSource> compressed, Compression how,
                                   std::filesystem::path name)
    : ByteSource(std::move(name)),
      compressed_(std::move(compressed)),
      how_(how),
      in_(new char[kInBlock]) {
  switch (how) {
    case Compression::kGzip:
      codec_ = std::make_unique<GzipCodec>();
      break;
    case Compression::kBzip2:
      codec_ = std::make_unique<Bzip2Codec>();
      break;
    case Compression::kXz:
    case Compression::kLzma:
      codec_ = std::make_unique<LzmaCodec>(how == Compression::kXz);
      break;
    case Compression::kZstd:
      codec_ = std::make_unique<ZstdCodec>();
      break;
    case Compression::kNone:
      throw std::logic_error("DecompressSource: no compression");
  }
}

DecompressSource::~DecompressSource() = default;

bool DecompressSource::Refill() {
  if (inAt_ < inEnd_) {
    return true;
  }
  if (inputEnded_) {
    return false;
  }
  inAt_ = 0;
  inEnd_ = compressed_->Read(in_.get(), kInBlock);
  inputEnded_ = inEnd_ == 0;
  return !inputEnded_;
}

void DecompressSource::Fail(const std::string& reason) {
  // A damaged stream stays damaged: every later read says the same.
  failed_ = reason;
  throw LogError(Name(), reason);
}

std::size_t DecompressSource::Read(char* into, std::size_t most) {
  if (failed_) {
    throw LogError(Name(), *failed_);
  }
  while (!done_) {
    if (betweenStreams_) {
      // After a stream: zero bytes are padding (tape blocks, xz's own), and
      // then either the end or another stream of the same kind.
      while (Refill() && in_[inAt_] == '\0') {
        ++inAt_;
      }
      if (!Refill()) {
        done_ = true;
        break;
      }
      codec_->Restart();
      betweenStreams_ = false;
      restarted_ = true;
    }
    const bool more = Refill();
    Codec::Step step;
    try {
      step = codec_->Decode(in_.get() + inAt_, inEnd_ - inAt_, into, most);
    } catch (const Damaged& damaged) {
      if (restarted_) {
        // Not a stream of the kind at all: what follows the last one.
        Fail("followed by bytes that are no " + std::string(CompressionName(how_)) +
             " data (" + damaged.what() + ")");
      }
      Fail(damaged.what());
    }
    inAt_ += step.Used;
    if (step.Made != 0) {
      restarted_ = false;
    }
    if (step.End) {
      betweenStreams_ = true;
      restarted_ = false;
    }
    if (step.Made != 0) {
      return step.Made;
    }
    if (step.End || step.Used != 0) {
      stalls_ = 0;
    } else if (!more) {
      // Every byte is used, the decompressor wants more, and there is none.
      Fail(std::string(CompressionName(how_)) + " data cut short");
    } else if (++stalls_ > 2) {
      // Bytes to take and room to write, and nothing moves: never loop.
      Fail(std::string(CompressionName(how_)) + " data damaged: the decompressor is stuck");
    }
  }
  return 0;
}

}  // namespace zunkaro
