// Detection and conversion, differentially: a Shift-JIS log converted to
// UTF-8, EUC-JP and ISO-2022-JP by encoders independent of ours (iconv, and
// JIS codes computed here from a table-free inverse), and read back, gives
// the same message records as the log itself, both with the encoding
// forced and found. Where detection keeps Shift-JIS for a converted log, it
// must say that it was a close call, or the bytes must be the same.
//
// Every form of reading (a character at a time, by words, by vectors)
// converts the raw bytes, in each encoding, whole and in pieces, to the
// same bytes, substitutions and errors.
//
// Near-ties: the log and its conversions, changed in one or two bytes
// (the noise of a modem line: a byte no encoding allows, a lead byte cut
// off, a stray escape), are read in one pass exactly as the two-pass
// reference of the tests reads them, from a file and from a pipe: the same
// records, the same encoding found, the same notes.
#include <iconv.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "memory_file.hpp"
#include "support/analyse_log.hpp"
#include "support/read_forms.hpp"
#include "support/two_pass.hpp"

namespace {

using zunkaro::Encoding;


std::optional<std::string> Iconv(const char* to, const char* from, const std::string& in) {
  const iconv_t cd = iconv_open(to, from);
  if (cd == reinterpret_cast<iconv_t>(static_cast<std::intptr_t>(-1))) std::abort();
  std::string out(in.size() * 4 + 16, '\0');
  char* src = const_cast<char*>(in.data());
  std::size_t srcLeft = in.size();
  char* dst = out.data();
  std::size_t dstLeft = out.size();
  const std::size_t done = iconv(cd, &src, &srcLeft, &dst, &dstLeft);
  iconv_close(cd);
  if (done == static_cast<std::size_t>(-1)) return std::nullopt;
  out.resize(out.size() - dstLeft);
  return out;
}

// ISO-2022-JP by the inverse of the Shift-JIS arithmetic: none for text
// with an escape byte or a character outside JIS rows 1..94.
std::optional<std::string> ToIso2022Jp(const std::string& sjis) {
  enum { kAscii, kKana, kDouble } mode = kAscii;
  std::string out;
  const auto set = [&](int next, const char* escape) {
    if (mode != next) out += escape;
    mode = static_cast<decltype(mode)>(next);
  };
  for (std::size_t i = 0; i < sjis.size(); ++i) {
    const auto b = static_cast<unsigned char>(sjis[i]);
    if (b == 0x1B || b == 0x0E || b == 0x0F) return std::nullopt;
    if (b < 0x80) {
      set(kAscii, "\x1b(B");
      out += static_cast<char>(b);
    } else if (b >= 0xA1 && b <= 0xDF) {
      set(kKana, "\x1b(I");
      out += static_cast<char>(b - 0x80);
    } else if (i + 1 < sjis.size() && ((b >= 0x81 && b <= 0x9F) || (b >= 0xE0 && b <= 0xEF))) {
      const auto t = static_cast<unsigned char>(sjis[++i]);
      const unsigned row2 = (b <= 0x9F ? b - 0x70u : b - 0xB0u) * 2u;  // row pair, as first byte + 1
      unsigned first = 0;
      unsigned second = 0;
      if (t >= 0x9F) {
        first = row2;
        second = t - 0x7Eu;
      } else {
        first = row2 - 1u;
        second = t - (t >= 0x80 ? 0x20u : 0x1Fu);
      }
      set(kDouble, "\x1b$B");
      out += static_cast<char>(first);
      out += static_cast<char>(second);
    } else {
      return std::nullopt;
    }
  }
  set(kAscii, "\x1b(B");
  return out;
}

std::vector<zunkaro::MessageRecord> Records(const std::string& bytes, std::optional<Encoding> forced,
                                            zunkaro::InputNotes* notes = nullptr) {
  const MemoryFile file(bytes);
  zunkaro::LogInput input = zunkaro::LogInput::File(file.Path());
  input.Forced = forced;
  zunkaro::testing::Analysed analysed = zunkaro::testing::AnalyseLog(input);
  if (notes != nullptr) *notes = std::move(analysed.Input);
  return std::move(analysed.Records);
}

// `base` changed in one or two bytes, at places and to bytes that `seed`
// chooses: replaced, inserted or removed.
std::string NearTie(std::string base, std::uint64_t seed) {
  static constexpr unsigned char kNoise[] = {0x80, 0xA0, 0xFD, 0xFE, 0xFF, 0x0D, 0x0A, 0x3C, 0x8E,
                                             0x8F, 0xCF, 0xF4, 0xF7, 0xE3, 0xA4, 0x1B, 0x24, 0x42};
  const auto next = [&seed] {
    seed = seed * 6364136223846793005ULL + 1442695040888963407ULL;  // Knuth's MMIX generator
    return seed >> 33;
  };
  const std::size_t changes = 1 + next() % 2;
  for (std::size_t i = 0; i < changes && !base.empty(); ++i) {
    const std::size_t at = next() % base.size();
    const char noise = static_cast<char>(kNoise[next() % sizeof kNoise]);
    switch (next() % 3) {
      case 0:
        base[at] = noise;
        break;
      case 1:
        base.insert(at, 1, noise);
        break;
      default:
        base.erase(at, 1);
        break;
    }
  }
  return base;
}

void ExpectFormsAgree(const std::string& bytes, std::uint64_t seed) {
  std::vector<std::size_t> cuts;
  for (std::size_t at = seed % 97; at < bytes.size(); at += 1 + (seed >> 8) % 61) cuts.push_back(at);
  for (const Encoding from : {Encoding::kUtf8, Encoding::kEucJp, Encoding::kIso2022Jp}) {
    for (const bool lenient : {false, true}) {
      for (const auto& pieces : {std::vector<std::size_t>{}, cuts}) {
        using zunkaro::ReadBy;
        using zunkaro::testing::ConvertInPieces;
        const auto plain = ConvertInPieces(bytes, pieces, from, lenient, ReadBy::kCharacter);
        for (const ReadBy form : {ReadBy::kWords, ReadBy::kVectors}) {
          if (ConvertInPieces(bytes, pieces, from, lenient, form) != plain) std::abort();
        }
      }
    }
  }
}

void ExpectOnePassAsTwoPass(const std::string& bytes) {
  const zunkaro::testing::Read reference = zunkaro::testing::TwoPass(bytes);
  if (zunkaro::testing::OnePass(bytes) != reference) std::abort();
  if (zunkaro::testing::OnePass(bytes, zunkaro::testing::PipeCalls()) != reference) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string input(reinterpret_cast<const char*>(data), size);
  std::uint64_t seed = 0;
  for (const char c : input) seed = seed * 131 + static_cast<unsigned char>(c);
  ExpectFormsAgree(input, seed);
  // Text that code page 932 holds, in the form it takes after a trip
  // through Unicode (duplicates folded), so that every route carries it.
  const std::optional<std::string> utf8 = Iconv("UTF-8", "CP932", input);
  if (!utf8) return 0;
  const std::optional<std::string> sjis = Iconv("CP932", "UTF-8", *utf8);
  if (!sjis) std::abort();
  const auto expected = Records(*sjis, Encoding::kShiftJis);

  struct Route {
    Encoding Gives;
    std::optional<std::string> Bytes;
  };
  const Route routes[] = {
      {Encoding::kUtf8, utf8},
      {Encoding::kUtf8, "\xef\xbb\xbf" + *utf8},
      {Encoding::kEucJp, Iconv("EUC-JP-MS", "CP932", *sjis)},
      {Encoding::kIso2022Jp, ToIso2022Jp(*sjis)},
  };
  ExpectOnePassAsTwoPass(NearTie(*sjis, seed));
  for (const Route& route : routes) {
    if (!route.Bytes) continue;
    ExpectOnePassAsTwoPass(NearTie(*route.Bytes, ++seed));
    if (Records(*route.Bytes, route.Gives) != expected) std::abort();
    zunkaro::InputNotes notes;
    const auto found = Records(*route.Bytes, std::nullopt, &notes);
    if (notes.Found == route.Gives) {
      if (found != expected) std::abort();
    } else if (*route.Bytes != *sjis &&
               !(notes.Found == Encoding::kShiftJis && notes.CloseCall)) {
      // Bytes that the route changed are read in its encoding, or kept as
      // Shift-JIS on a close call. Bytes it left as they were (ASCII with an
      // escape sequence, say) may be read in any encoding that takes them.
      std::abort();
    }
  }
  return 0;
}
