// Archive bytes from outside: a mutated ZIP, LZH, tar or compressed log,
// walked as the inputs walk it and every member read to its end. Whatever
// the bytes, the walk ends, every failure is an error item or a LogError
// naming the archive, and every log it gives is read through as the
// analysis would read it.
//
// The same bytes are then compressed by one of gzip, bzip2, xz and zstd
// (which one, and the damage, chosen by the bytes themselves), a byte of
// the stream changed or the stream cut short, and walked again: a log or a
// tar inside a damaged stream obeys the same rule.
#include <bzlib.h>
#include <lzma.h>
#include <zlib.h>
#include <zstd.h>

#include <cstddef>
#include <cstdlib>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "memory_file.hpp"
#include "core/log_tally.hpp"
#include "input/inputs.hpp"
#include "io/log_error.hpp"

namespace {

void Walk(std::string_view bytes) {
  const MemoryFile file(bytes);
  const std::string name = file.Path();
  zunkaro::InputStream inputs({name});
  while (std::optional<zunkaro::InputItem> item = inputs.Next()) {
    if (item->What == zunkaro::InputItem::Kind::kArchiveEnd) {
      continue;
    }
    if (item->Name.rfind(name, 0) != 0) {
      // Every item is named by the archive it came from.
      std::abort();
    }
    if (item->What != zunkaro::InputItem::Kind::kLog) {
      continue;
    }
    try {
      // Read as a merge reads it: the whole member, tallied.
      (void)zunkaro::PlainTallyOf(item->TakeInput({}));
    } catch (const zunkaro::LogError& error) {
      if (error.path().string().rfind(name, 0) != 0) {
        std::abort();
      }
    }
  }
}

// FNV-1a: the choices below, from the bytes alone, so a run replays.
[[nodiscard]] std::uint64_t Hash(std::string_view bytes) noexcept {
  std::uint64_t h = 14695981039346656037u;
  for (const char c : bytes) {
    h = (h ^ static_cast<unsigned char>(c)) * 1099511628211u;
  }
  return h;
}

[[nodiscard]] std::string Compress(std::string_view bytes, unsigned how) {
  std::string out;
  switch (how) {
    case 0: {  // gzip
      z_stream z{};
      if (deflateInit2(&z, 6, Z_DEFLATED, 16 + MAX_WBITS, 8, Z_DEFAULT_STRATEGY) != Z_OK) {
        std::abort();
      }
      out.resize(deflateBound(&z, static_cast<uLong>(bytes.size())));
      z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(bytes.data()));
      z.avail_in = static_cast<uInt>(bytes.size());
      z.next_out = reinterpret_cast<Bytef*>(out.data());
      z.avail_out = static_cast<uInt>(out.size());
      if (deflate(&z, Z_FINISH) != Z_STREAM_END) {
        std::abort();
      }
      out.resize(z.total_out);
      deflateEnd(&z);
      break;
    }
    case 1: {  // bzip2
      unsigned size = static_cast<unsigned>(bytes.size() + bytes.size() / 100 + 600);
      out.resize(size);
      // An empty input may have no pointer at all, which bzip2 refuses.
      char none = 0;
      char* source = bytes.empty() ? &none : const_cast<char*>(bytes.data());
      if (BZ2_bzBuffToBuffCompress(out.data(), &size, source,
                                   static_cast<unsigned>(bytes.size()), 1, 0, 0) != BZ_OK) {
        std::abort();
      }
      out.resize(size);
      break;
    }
    case 2: {  // xz, with a CRC-64 check
      out.resize(lzma_stream_buffer_bound(bytes.size()));
      std::size_t used = 0;
      if (lzma_easy_buffer_encode(1, LZMA_CHECK_CRC64, nullptr,
                                  reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size(),
                                  reinterpret_cast<std::uint8_t*>(out.data()), &used,
                                  out.size()) != LZMA_OK) {
        std::abort();
      }
      out.resize(used);
      break;
    }
    default: {  // zstd, with a checksum
      ZSTD_CCtx* cctx = ZSTD_createCCtx();
      (void)ZSTD_CCtx_setParameter(cctx, ZSTD_c_checksumFlag, 1);
      out.resize(ZSTD_compressBound(bytes.size()));
      const std::size_t size = ZSTD_compress2(cctx, out.data(), out.size(), bytes.data(), bytes.size());
      ZSTD_freeCCtx(cctx);
      if (ZSTD_isError(size) != 0) {
        std::abort();
      }
      out.resize(size);
      break;
    }
  }
  return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  Walk(bytes);
  // Compressed inputs stay small: this is about the streams, not the sizes.
  constexpr std::size_t kMostCompressed = std::size_t{1} << 16;
  if (size > kMostCompressed) {
    return 0;
  }
  const std::uint64_t h = Hash(bytes);
  std::string stream = Compress(bytes, static_cast<unsigned>(h % 4));
  const std::size_t at = static_cast<std::size_t>((h >> 8) % stream.size());
  switch ((h >> 40) % 3) {
    case 0:  // a byte changed: a header, the data, or a check
      stream[at] = static_cast<char>(stream[at] ^ static_cast<char>(1 + (h >> 48) % 255));
      break;
    case 1:  // cut short
      stream.resize(at);
      break;
    default:  // whole, followed by whatever the input begins with
      stream += bytes.substr(0, (h >> 48) % 16);
      break;
  }
  Walk(stream);
  return 0;
}
