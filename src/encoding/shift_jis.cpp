#include "encoding/shift_jis.hpp"

#include <iconv.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <cstdint>
#include <stdexcept>

#include "encoding/byte_ranges.hpp"
#include "encoding/utf8.hpp"

namespace zunkaro {
namespace {

using namespace bytes;

// Byte ranges of code page 932 beyond those of every encoding.
constexpr unsigned char kControlLast = 0x1F;  // 0x00..0x1F: C0 controls
constexpr unsigned char kDelete = 0x7F;       // and DEL, never passed on

constexpr char32_t kKanaBase = 0xFF61;        // U+FF61 is 0xA1
constexpr std::string_view kReplacement = "\xef\xbf\xbd";  // U+FFFD, one per byte
// A double-byte character takes at most 3 UTF-8 bytes.
constexpr std::size_t kUtf8BytesPerPair = 3;

void AppendKana(std::string& out, unsigned char b) {
  AppendCodePoint(out, kKanaBase + (b - kSjisKanaFirst));
}

[[nodiscard]] iconv_t Handle(void* h) noexcept { return static_cast<iconv_t>(h); }

}  // namespace

ShiftJisDecoder::ShiftJisDecoder() = default;

ShiftJisDecoder::~ShiftJisDecoder() {
  if (iconv_ != nullptr) {
    iconv_close(Handle(iconv_));
  }
}

void* ShiftJisDecoder::Converter() {
  if (iconv_ == nullptr) {
    void* const opened = iconv_open("UTF-8", "CP932");
    if (opened == reinterpret_cast<void*>(static_cast<std::intptr_t>(-1))) {
      throw std::runtime_error(std::string("cannot decode Shift-JIS: ") + std::strerror(errno));
    }
    iconv_ = opened;
  }
  return iconv_;
}

std::string ShiftJisDecoder::ToUtf8(std::string_view sjis) {
  std::string out;
  AppendUtf8(sjis, out);
  return out;
}

void ShiftJisDecoder::AppendUtf8(std::string_view sjis, std::string& out) {
  out.reserve(out.size() + sjis.size() + sjis.size() / 2);
  const auto at = [&sjis](std::size_t k) { return static_cast<unsigned char>(sjis[k]); };
  std::size_t i = 0;
  while (i < sjis.size()) {
    const unsigned char b = at(i);
    if (b <= kControlLast || b == kDelete) {
      // A control byte: a mark, never the byte.
      out += kReplacement;
      ++i;
    } else if (b < kDelete) {
      // A run of printable ASCII: the same in both, copied at once.
      std::size_t end = i + 1;
      while (end < sjis.size() && at(end) > kControlLast && at(end) < kDelete) {
        ++end;
      }
      out.append(sjis.data() + i, end - i);
      i = end;
    } else if (IsSjisKana(b)) {
      // Half-width katakana: one byte, one character.
      AppendKana(out, b);
      ++i;
    } else if (i + 1 < sjis.size() && IsSjisLead(b) && IsSjisTrail(at(i + 1))) {
      // A run of well-formed pairs goes through the converter at once.
      std::size_t end = i;
      while (end + 1 < sjis.size() && IsSjisLead(at(end)) && IsSjisTrail(at(end + 1))) {
        end += 2;
      }
      char* in = const_cast<char*>(sjis.data() + i);
      std::size_t inLeft = end - i;
      const std::size_t start = out.size();
      out.resize(start + (inLeft / 2) * kUtf8BytesPerPair);
      char* to = out.data() + start;
      std::size_t toLeft = out.size() - start;
      const iconv_t converter = Handle(Converter());
      iconv(converter, nullptr, nullptr, nullptr, nullptr);
      const std::size_t done = iconv(converter, &in, &inLeft, &to, &toLeft);
      out.resize(static_cast<std::size_t>(to - out.data()));
      i = static_cast<std::size_t>(in - sjis.data());
      if (done == static_cast<std::size_t>(-1)) {
        // A pair with no character: a mark for each of its bytes, so the
        // columns stay where they were.
        out += kReplacement;
        out += kReplacement;
        i += 2;
      }
    } else {
      // A byte that begins no character, or a first byte without its second.
      out += kReplacement;
      ++i;
    }
  }
}

const ShiftJisTable& ShiftJisTable::Get() {
  static const ShiftJisTable table;
  return table;
}

ShiftJisTable::ShiftJisTable() : pairs_(std::size_t{1} << 16) {
  ShiftJisDecoder decoder;
  const auto keep = [&decoder](std::string_view sjis, Utf8& utf8) {
    const std::string text = decoder.ToUtf8(sjis);
    utf8[0] = static_cast<char>(text.size());
    std::copy(text.begin(), text.end(), utf8.begin() + 1);
  };
  for (unsigned b = 0x80; b <= 0xFF; ++b) {
    const char c = static_cast<char>(b);
    keep(std::string_view(&c, 1), singles_[b]);
    if (!bytes::IsSjisLead(static_cast<unsigned char>(b))) continue;
    for (unsigned t = 0; t <= 0xFF; ++t) {
      if (!bytes::IsSjisTrail(static_cast<unsigned char>(t))) continue;
      const std::array<char, 2> pair = {c, static_cast<char>(t)};
      keep(std::string_view(pair.data(), 2), pairs_[b << 8 | t]);
    }
  }
}

void ShiftJisTable::AppendUtf8(std::string_view sjis, bool keepControls, std::string& out) const {
  out.reserve(out.size() + sjis.size() * 3 / 2);
  const auto at = [&sjis](std::size_t k) { return static_cast<unsigned char>(sjis[k]); };
  std::size_t i = 0;
  while (i < sjis.size()) {
    const unsigned char b = at(i);
    if (b < 0x80) {
      // ASCII, or a control byte: itself, or marked as the decoder marks it.
      if (keepControls || (b > kControlLast && b != kDelete)) {
        out += static_cast<char>(b);
      } else {
        out += kReplacement;
      }
      ++i;
    } else if (i + 1 < sjis.size() && bytes::IsSjisLead(b) && bytes::IsSjisTrail(at(i + 1))) {
      // A pair.
      const Utf8& pair = pairs_[static_cast<std::size_t>(b) << 8 | at(i + 1)];
      out.append(pair.data() + 1, static_cast<unsigned char>(pair[0]));
      i += 2;
    } else {
      // A half-width katakana, or a byte that is no character alone.
      const Utf8& single = singles_[b];
      out.append(single.data() + 1, static_cast<unsigned char>(single[0]));
      ++i;
    }
  }
}

}  // namespace zunkaro
