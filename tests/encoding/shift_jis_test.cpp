/*
 * Holds ShiftJisDecoder's UTF-8 output to named cases: ASCII passes as is, pairs and half-width
 * katakana become their characters, and control bytes, cut-off leads and unassigned pairs become
 * U+FFFD marks. It then holds ShiftJisTable's AppendUtf8 to the decoder over every byte, every
 * pair, and one text of all bytes.
 */
#include "encoding/shift_jis.hpp"

#include <gtest/gtest.h>

#include "support/case_name.hpp"

namespace zunkaro {
namespace {

// Name is what PrintTo prints for the case. Sjis is the input; Utf8 is the expected output.
struct DecodeCase {
  const char* Name;
  friend void PrintTo(const DecodeCase& c, std::ostream* os) { *os << c.Name; }
  std::string Sjis;
  std::string Utf8;
};

class ShiftJisDecoderTest : public ::testing::TestWithParam<DecodeCase> {};

TEST_P(ShiftJisDecoderTest, Decodes) {
  ShiftJisDecoder decoder;
  EXPECT_EQ(decoder.ToUtf8(GetParam().Sjis), GetParam().Utf8);
}

// The UTF-8 form of U+FFFD, the replacement character.
const std::string kMark = "\xef\xbf\xbd";

INSTANTIATE_TEST_SUITE_P(
    Texts, ShiftJisDecoderTest,
    ::testing::Values(
        DecodeCase{"Ascii", "User-ID 12 (x)", "User-ID 12 (x)"},
        DecodeCase{"BackslashAndTilde", "\\~", "\\~"},
        DecodeCase{"Kanji", "\x94\xad\x8c\xbe\x8e\xd2", "発言者"},
        DecodeCase{"SecondByteInAsciiRange", "\x83\x6e\x83\x5c", "ハソ"},
        DecodeCase{"HalfWidthKatakana", "\xa1\xb1\xdf", "｡ｱﾟ"},
        DecodeCase{"MixedWithFullWidthSpace", "a\x81\x40" "b", "a　b"},
        DecodeCase{"ControlBytesBecomeMarks", std::string("\x1b[2J\0\x7f", 6),
                   kMark + "[2J" + kMark + kMark},
        DecodeCase{"LoneLeadAtEnd", "ab\x82", "ab" + kMark},
        DecodeCase{"LeadBeforeControl", "\x82\n", kMark + kMark},
        DecodeCase{"UnassignedPairKeepsTwoColumns", "\x85\x40x", kMark + kMark + "x"},
        DecodeCase{"BytesThatBeginNothing", "\x80\xa0\xfd\xff", kMark + kMark + kMark + kMark},
        DecodeCase{"Empty", "", ""}),
    testing::CaseName{});

// The tables give what the decoder gives: every byte and every pair
// alone, and a text of them together with its control bytes kept or
// marked.
TEST(ShiftJisTableTest, GivesWhatTheDecoderGives) {
  const ShiftJisTable& table = ShiftJisTable::Get();
  ShiftJisDecoder decoder;
  // Appends the table's output to a fresh string, so each call is compared alone.
  const auto tabled = [&table](std::string_view sjis, bool keepControls) {
    std::string out;
    table.AppendUtf8(sjis, keepControls, out);
    return out;
  };
  std::string all;
  // Each of the 256 bytes alone, then paired with every trail from 0x40 to 0xFF: 256 × 192 = 49152
  // pairs.
  for (unsigned b = 0; b <= 0xFF; ++b) {
    const std::string one(1, static_cast<char>(b));
    ASSERT_EQ(tabled(one, false), decoder.ToUtf8(one)) << b;
    for (unsigned t = 0x40; t <= 0xFF; ++t) {
      const std::string pair = {static_cast<char>(b), static_cast<char>(t)};
      ASSERT_EQ(tabled(pair, false), decoder.ToUtf8(pair)) << b << " " << t;
    }
    // Collects all 256 bytes in order, so the last check runs the table over leads, trails and
    // controls meeting in one text.
    all += one;
  }
  EXPECT_EQ(tabled(all, false), decoder.ToUtf8(all));
  // With keepControls set, 0x01, the line feed and 0x7F pass through unmarked, while the pair 82
  // A0 still becomes its three UTF-8 bytes.
  EXPECT_EQ(tabled("a\x01\n\x7f\x82\xa0", true), "a\x01\n\x7f\xe3\x81\x82");
}

}  // namespace
}  // namespace zunkaro
