// The table-driven converters against glibc iconv, character by character
// over all of Unicode and all of EUC-JP; the bounds of every lookup; and the
// word-at-a-time ASCII runs against their plain form.
#include <gtest/gtest.h>
#include <iconv.h>

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "encoding/ascii_run.hpp"
#include "encoding/cp932_tables.hpp"
#include "encoding/euc_jp.hpp"
#include "encoding/transcoder.hpp"
#include "encoding/utf8.hpp"

namespace zunkaro {
namespace {

constexpr std::string_view kGetaBytes = "\x81\xac";

// What iconv makes of one whole character, or none where it refuses it.
class Iconv {
 public:
  Iconv(const char* to, const char* from) : cd_(iconv_open(to, from)) {
    if (cd_ == reinterpret_cast<iconv_t>(static_cast<std::intptr_t>(-1))) ADD_FAILURE() << "no iconv " << from;
  }
  ~Iconv() { iconv_close(cd_); }
  Iconv(const Iconv&) = delete;
  Iconv& operator=(const Iconv&) = delete;

  std::optional<std::string> operator()(const std::string& in) {
    std::array<char, 16> buffer{};
    char* from = const_cast<char*>(in.data());
    std::size_t fromLeft = in.size();
    char* to = buffer.data();
    std::size_t toLeft = buffer.size();
    iconv(cd_, nullptr, nullptr, nullptr, nullptr);
    if (iconv(cd_, &from, &fromLeft, &to, &toLeft) == static_cast<std::size_t>(-1) || fromLeft != 0) {
      return std::nullopt;
    }
    return std::string(buffer.data(), static_cast<std::size_t>(to - buffer.data()));
  }

 private:
  iconv_t cd_;
};

std::string Utf8Of(char32_t c) {
  std::string s;
  AppendCodePoint(s, c);
  return s;
}

// Converts each text alone after `first` with one transcoder, and holds the
// result to iconv's: the same bytes, or 〓 and one substitution where iconv
// has no form.
void ExpectSameAsIconv(Encoding from, const char* iconvName, const std::vector<std::string>& texts) {
  Iconv reference("CP932", iconvName);
  Transcoder transcoder(from, false);
  std::string out;
  (void)transcoder.Convert("a", false, out);  // past a byte-order mark
  std::uint64_t substituted = 0;
  int mismatches = 0;
  for (const std::string& text : texts) {
    out.clear();
    ASSERT_EQ(transcoder.Convert(text, false, out), text.size());
    const std::optional<std::string> expected = reference(text);
    substituted += expected ? 0U : 1U;
    if (out != expected.value_or(std::string(kGetaBytes)) && ++mismatches < 10) {
      ADD_FAILURE() << "differs from iconv at " << testing::PrintToString(text);
    }
  }
  EXPECT_EQ(mismatches, 0);
  EXPECT_EQ(transcoder.Substituted().Count, substituted);
}

TEST(TablesTest, EveryUnicodeScalarValueAsIconvConvertsIt) {
  std::vector<std::string> texts;
  for (char32_t c = 0; c <= bytes::kLastScalar; ++c) {
    if (c < bytes::kFirstSurrogate || c > bytes::kLastSurrogate) texts.push_back(Utf8Of(c));
  }
  ExpectSameAsIconv(Encoding::kUtf8, "UTF-8", texts);
}

TEST(TablesTest, EveryEucJpCodeAsIconvConvertsIt) {
  std::vector<std::string> texts;
  for (unsigned b = 0; b <= bytes::kAsciiLast; ++b) texts.emplace_back(1, static_cast<char>(b));
  for (unsigned first = bytes::kEucFirst; first <= bytes::kEucLast; ++first) {
    texts.push_back({static_cast<char>(bytes::kEucSingleShift2), static_cast<char>(first)});
    for (unsigned second = bytes::kEucFirst; second <= bytes::kEucLast; ++second) {
      texts.push_back({static_cast<char>(first), static_cast<char>(second)});
      texts.push_back({static_cast<char>(bytes::kEucSingleShift3), static_cast<char>(first),
                       static_cast<char>(second)});
    }
  }
  // After SS2 only A1..DF is a katakana.
  std::erase_if(texts, [](const std::string& t) { return EucJpAt(t).Is != Shape::kValid; });
  ExpectSameAsIconv(Encoding::kEucJp, "EUC-JP-MS", texts);
}

// Every sequence of up to four bytes drawn from the edges of every range:
// what the grammar calls a whole character indexes the tables within their
// bounds (no surrogate, nothing above U+10FFFF), and the transcoder reads
// no byte past its input (held in a buffer of exactly its size, for the
// address sanitizer), refusing or converting it.
TEST(TablesTest, NoLookupOutsideTheTablesOrTheInput) {
  constexpr std::array<unsigned char, 22> kEdges{0x00, 0x0A, 0x1B, 0x21, 0x7E, 0x7F, 0x80, 0x8E,
                                                 0x8F, 0x90, 0x9F, 0xA0, 0xA1, 0xBF, 0xC0, 0xC2,
                                                 0xDF, 0xE0, 0xED, 0xF0, 0xF4, 0xFF};
  std::string text;
  const auto each = [&](auto&& self, std::size_t length) -> void {
    if (text.size() == length) {
      const Sequence utf8 = Utf8At(text);
      if (utf8.Is == Shape::kValid) {
        ASSERT_LE(utf8.Code, bytes::kLastScalar);
        ASSERT_FALSE(utf8.Code >= bytes::kFirstSurrogate && utf8.Code <= bytes::kLastSurrogate);
        ASSERT_LT(utf8.Code / cp932::kBlockSize, cp932::kUnicodeBlockCount);
      }
      const Sequence euc = EucJpAt(text);
      if (euc.Is == Shape::kValid && euc.Length > 1) {
        const auto at = [&text](std::size_t i) { return static_cast<unsigned char>(text[i]); };
        ASSERT_GE(at(euc.Length - 1), bytes::kEucFirst);
        if (at(0) == bytes::kEucSingleShift2) {
          ASSERT_LT(at(1) - bytes::kEucFirst, cp932::kRowCells);
        } else {
          ASSERT_GE(at(euc.Length - 2), bytes::kEucFirst);
          ASSERT_LT(cp932::CellOf(at(euc.Length - 2), at(euc.Length - 1)), cp932::kCells);
        }
      }
      for (const Encoding from : {Encoding::kUtf8, Encoding::kEucJp, Encoding::kIso2022Jp}) {
        const auto exact = std::make_unique<char[]>(text.size());
        std::memcpy(exact.get(), text.data(), text.size());
        for (const bool lenient : {false, true}) {
          Transcoder transcoder(from, lenient);
          std::string out;
          try {
            (void)transcoder.Convert(std::string_view(exact.get(), text.size()), true, out);
          } catch (const EncodingError&) {
          }
        }
      }
      return;
    }
    for (const unsigned char b : kEdges) {
      text.push_back(static_cast<char>(b));
      self(self, length);
      text.pop_back();
    }
  };
  for (std::size_t length = 1; length <= 4; ++length) each(each, length);
}

// The three-byte check that runs read at a fixed stride says of every
// sequence of three bytes what Utf8At says: whole exactly when Utf8At
// finds a valid character of three bytes, with its code.
TEST(TablesTest, ThreeByteCheckIsUtf8AtsGrammar) {
  std::uint64_t whole = 0;
  for (std::uint32_t bits = 0; bits < (1U << 24); ++bits) {
    const std::array<char, 3> b{static_cast<char>(bits >> 16), static_cast<char>(bits >> 8), static_cast<char>(bits)};
    const Utf8Three three = Utf8ThreeOf(static_cast<unsigned char>(b[0]), static_cast<unsigned char>(b[1]),
                                        static_cast<unsigned char>(b[2]));
    const Sequence s = Utf8At(std::string_view(b.data(), b.size()));
    const bool valid = s.Is == Shape::kValid && s.Length == 3;
    if (three.Whole != valid || (valid && three.Code != s.Code)) {
      FAIL() << "at " << testing::PrintToString(std::string(b.data(), b.size()));
    }
    whole += valid ? 1U : 0U;
  }
  // U+0800..U+FFFF less the 2048 surrogates.
  EXPECT_EQ(whole, 0x10000U - 0x800U - 0x800U);
}

// The flat table of the basic plane holds what FromUnicode gives, and no
// character of it is dropped (a run writes a code for each).
TEST(TablesTest, BasicPlaneIsTheBlocksFlat) {
  for (char32_t c = bytes::kAsciiLast + 1; c < cp932::kBasicPlaneSize; ++c) {
    if (c >= bytes::kFirstSurrogate && c <= bytes::kLastSurrogate) continue;
    ASSERT_EQ(cp932::kBasicPlane[c], cp932::FromUnicode(c)) << "U+" << std::hex << static_cast<std::uint32_t>(c);
    ASSERT_NE(cp932::kBasicPlane[c], cp932::kDropped);
  }
  EXPECT_EQ(cp932::kBasicPlane[0], cp932::kNoForm);
}

TEST(AsciiRunTest, WordsAgreeWithBytes) {
  std::mt19937 random(17);
  const std::string kBytes = std::string("a\n\x1b\x7f ") + "\x80\xff";
  for (int round = 0; round < 20000; ++round) {
    std::string text(std::uniform_int_distribution<std::size_t>(0, 40)(random), 'x');
    for (char& c : text) {
      // Mostly plain ASCII, so that runs are long.
      const std::size_t pick = std::uniform_int_distribution<std::size_t>(0, 60)(random);
      c = pick < kBytes.size() ? kBytes[pick] : 'x';
    }
    for (const RunEnds ends : {RunEnds::kAboveAscii, RunEnds::kAboveAsciiOrEscape}) {
      const AsciiRun fast = AsciiRunOf(text, ends);
      const AsciiRun plain = AsciiRunByteByByte(text, ends);
      ASSERT_EQ(fast.Length, plain.Length) << testing::PrintToString(text);
      ASSERT_EQ(fast.LineFeeds, plain.LineFeeds) << testing::PrintToString(text);
    }
  }
}

}  // namespace
}  // namespace zunkaro
