#include "encoding/transcoder.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
#include <random>
#include <string>
#include <tuple>

#include "encoding/detector.hpp"
#include "support/case_name.hpp"
#include "support/log_builder.hpp"
#include "support/read_forms.hpp"

namespace zunkaro {
namespace {

using testing::ConvertInPieces;
using testing::Sjis;

struct JisCase {
  const char* Name;
  unsigned char First;
  unsigned char Second;
  std::uint16_t ShiftJis;
  friend void PrintTo(const JisCase& c, std::ostream* os) { *os << c.Name; }
};

class JisToShiftJisTest : public ::testing::TestWithParam<JisCase> {};

TEST_P(JisToShiftJisTest, Converts) {
  EXPECT_EQ(JisToShiftJis(GetParam().First, GetParam().Second), GetParam().ShiftJis);
}

// The corners of the arithmetic: odd and even rows, both sides of the gap
// at 0x7F, the first and last rows, and the NEC rows.
INSTANTIATE_TEST_SUITE_P(
    Codes, JisToShiftJisTest,
    ::testing::Values(JisCase{"FullWidthSpace", 0x21, 0x21, 0x8140},
                      JisCase{"OddRowBeforeTheGap", 0x21, 0x5F, 0x817E},
                      JisCase{"OddRowAfterTheGap", 0x21, 0x60, 0x8180},
                      JisCase{"OddRowLast", 0x21, 0x7E, 0x819E},
                      JisCase{"EvenRowFirst", 0x24, 0x21, 0x829F},
                      JisCase{"Hiragana", 0x24, 0x22, 0x82A0},
                      JisCase{"NecRow13", 0x2D, 0x21, 0x8740},
                      JisCase{"LastRowOfTheLowerFirstBytes", 0x5E, 0x7E, 0x9FFC},
                      JisCase{"FirstRowOfTheUpperFirstBytes", 0x5F, 0x21, 0xE040},
                      JisCase{"NecSelectedIbm", 0x79, 0x21, 0xED40},
                      JisCase{"LastCell", 0x7E, 0x7E, 0xEFFC}),
    testing::CaseName{});

// Converted in pieces of any size, a text gives the same bytes, the same
// substitutions, as converted whole.
TEST(TranscoderTest, PiecesGiveWhatTheWholeGives) {
  const std::string text = Sjis("日付 : 97/03/15 ①ｱｲｳ～＼\n");
  const struct {
    Encoding From;
    std::string Bytes;
  } kTexts[] = {
      {Encoding::kUtf8, "\xef\xbb\xbf\xe6\x97\xa5\xe4\xbb\x98 : 97/03/15 \xe2\x91\xa0\xef\xbd\xb1"
                        "\xef\xbd\xb2\xef\xbd\xb3\xe3\x80\x9c\xef\xbc\xbc\n\xc3\xa9\n"},
      {Encoding::kEucJp, "\xc6\xfc\xc9\xd5 : 97/03/15 \xad\xa1\x8e\xb1\x8e\xb2\x8e\xb3\xa1\xc1"
                         "\xa1\xc0\n\xa9\xa1\n"},
      {Encoding::kIso2022Jp, "\x1b$BF|IU\x1b(B : 97/03/15 \x1b$B-!\x1b(I123\x1b$B!A!@\x1b(B\n"
                             "\x1b$(Q)!\x1b(B\n"},
  };
  for (const auto& t : kTexts) {
    SCOPED_TRACE(EncodingName(t.From));
    std::string whole;
    Transcoder all(t.From, false);
    ASSERT_EQ(all.Convert(t.Bytes, true, whole), t.Bytes.size());
    EXPECT_EQ(whole, text + "\x81\xac\n");
    EXPECT_EQ(all.Substituted().Count, 1u);
    EXPECT_EQ(all.Substituted().Lines, (std::vector<std::int64_t>{2}));
    for (std::size_t piece = 1; piece <= 4; ++piece) {
      Transcoder inPieces(t.From, false);
      std::string out;
      std::string pending;
      for (std::size_t at = 0; at < t.Bytes.size(); at += piece) {
        pending += t.Bytes.substr(at, piece);
        const bool last = at + piece >= t.Bytes.size();
        pending.erase(0, inPieces.Convert(pending, last, out));
      }
      EXPECT_EQ(out, whole) << "pieces of " << piece;
      EXPECT_EQ(inPieces.Substituted(), all.Substituted());
    }
  }
}

// Every form of reading (words on any machine, vectors where the processor
// has them) gives what the plain form gives, a character at a time: the
// same bytes, substitutions and errors (with their line and byte offset),
// on random texts of runs of ASCII and of characters of every length, with
// characters that have no form, cut short, or are no characters at all,
// whole and cut into pieces anywhere (a run cut across a piece, a
// character cut at the end).
TEST(TranscoderTest, EveryFormReadsAsThePlainOne) {
  struct Pieces {
    Encoding From;
    std::vector<std::string> Common;  // most of a text
    std::vector<std::string> Rare;    // now and then
  };
  const Pieces kPieces[] = {
      {Encoding::kUtf8,
       {"a", "0123456789abcdefghij", "\n", " ", "\xe3\x81\x82", "\xe6\x97\xa5\xe6\x9c\xac",
        "\xef\xbd\xb1" /* half-width katakana: one byte */, "\xe3\x80\x9c", "\xef\xbc\x8d"},
       {"\xc3\xa9", "\xe0\xb8\x81" /* Thai: no form */, "\xf0\x9f\x98\x80", "\xf3\xa0\x80\x81" /* dropped */,
        "\xed\xa0\x80" /* a surrogate */, "\xe0\x80\x80" /* overlong */, "\xe3\x81", "\xe3", "\x80", "\xff",
        "\xef\xbb\xbf", "\r\n"}},
      {Encoding::kEucJp,
       {"a", "0123456789abcdefghij", "\n", " ", "\xa4\xa2", "\xc6\xfc\xcb\xdc", "\x8e\xb1", "\xa1\xc1",
        "\xad\xa1" /* NEC row 13 */},
       {"\x8f\xa2\xaf", "\xa9\xa1" /* no form */, "\xa4", "\x8e", "\x8f\xa2", "\xa4\x41", "\x80", "\xff",
        "\r\n"}},
      {Encoding::kIso2022Jp,
       {"a", "0123456789abcdefghij", "\n", "\x1b$BF|K\\\x1b(B", "\x1b$B$\"$\"$\"$\"$\"$\"$\"$\"$\"\x1b(B",
        "\x1b$B", "F|", "$\"", "\x1b(B", "\x1b(I1", "\x1b$B-!"},
       {"\x1b$(Q)!", "\x1b$(D\"/", "\x1b$B)!" /* no form */, "\x1b", "\x1b$", "\x80", "\x1b(J", "\x1b&@",
        "\x1b$BF", "\r\n"}},
  };
  std::mt19937 random(23);
  const auto pick = [&random](std::size_t n) { return std::uniform_int_distribution<std::size_t>(0, n - 1)(random); };
  for (const Pieces& p : kPieces) {
    SCOPED_TRACE(EncodingName(p.From));
    for (int round = 0; round < 4000; ++round) {
      std::string text;
      const std::size_t pieces = pick(60);
      const bool clean = round % 3 == 0;  // no rare piece: runs that go on to the end
      for (std::size_t i = 0; i < pieces; ++i) {
        const bool rare = !clean && pick(12) == 0;
        const auto& from = rare ? p.Rare : p.Common;
        // Runs of one piece, as a line of kana is.
        const std::string& piece = from[pick(from.size())];
        for (std::size_t n = 1 + (pick(3) == 0 ? pick(12) : 0); n > 0; --n) text += piece;
      }
      std::vector<std::size_t> cuts;
      if (round % 2 == 1 && !text.empty()) {
        for (std::size_t at = pick(text.size()); at < text.size(); at += 1 + pick(40)) cuts.push_back(at);
        std::sort(cuts.begin(), cuts.end());
        cuts.erase(std::unique(cuts.begin(), cuts.end()), cuts.end());
      }
      for (const bool lenient : {false, true}) {
        const testing::Converted plain = ConvertInPieces(text, cuts, p.From, lenient, ReadBy::kCharacter);
        for (const ReadBy form : {ReadBy::kWords, ReadBy::kVectors}) {
          ASSERT_EQ(ConvertInPieces(text, cuts, p.From, lenient, form), plain)
              << "form " << static_cast<int>(form) << " lenient " << lenient << " of "
              << ::testing::PrintToString(text);
        }
      }
    }
  }
}

TEST(TranscoderTest, BothWaveDashesComeBack) {
  // 〜 as U+301C (SHIFT_JIS, nkf) and as U+FF5E (CP932), and the other signs
  // whose Unicode forms differ between converters.
  Transcoder utf8(Encoding::kUtf8, false);
  std::string out;
  const std::string jis = "\xe3\x80\x9c\xe2\x88\x92\xc2\xac\xe2\x80\x96\xc2\xa2\xc2\xa3";
  const std::string microsoft = "\xef\xbd\x9e\xef\xbc\x8d\xef\xbf\xa2\xe2\x88\xa5\xef\xbf\xa0\xef\xbf\xa1";
  (void)utf8.Convert(jis + microsoft, true, out);
  EXPECT_EQ(out, Sjis("～－¬‖￠￡～－¬‖￠￡"));
  EXPECT_EQ(utf8.Substituted().Count, 0u);
}

// A Shift-JIS log rules the others out within its first bytes beyond
// ASCII, so that detection stops there.
TEST(EncodingDetectorTest, ShiftJisIsSettledAtItsFirstKanji) {
  EncodingDetector detector;
  detector.Feed("001/001   ABC00001  Taro              Hi\n");
  EXPECT_FALSE(detector.OnlyShiftJis());
  detector.Feed(Sjis("日付"));
  EXPECT_TRUE(detector.OnlyShiftJis());
  EXPECT_EQ(detector.Of(EncodingDetector::kUtf8).LineFeedsBefore, 1u);
  EXPECT_EQ(detector.Decide().Found, Encoding::kShiftJis);
}

// On text of long ASCII runs between characters of every encoding and
// escape sequences, whole or cut anywhere, Feed passes over the runs and
// decides exactly as feeding each byte does, evidence and offsets alike.
TEST(EncodingDetectorTest, FeedAgreesWithFeedingEachByte) {
  std::mt19937 random(9);
  const std::string kPieces[] = {
      std::string(40, 'a') + "\n", "0123456789abcdefgh", "\n", Sjis("日本語"), "\xe6\x97\xa5",
      "\xa4\xa2", "\x8e\xb1", "\x1b$B", "$B", "\x1b(B", "\x1b(I", "\x1b", "\x80", "\xef\xbb\xbf",
      // UTF-8 that no Shift-JIS text holds, then characters of every length,
      // cut short, broken off and overlong.
      "\xe3\x80\x80", "\xc3\xa9", "\xf0\x9f\x98\x80", "\xe3\x80", "\xe3\x41", "\xc0\xaf"};
  const auto pick = [&random](std::size_t n) {
    return std::uniform_int_distribution<std::size_t>(0, n - 1)(random);
  };
  for (int round = 0; round < 3000; ++round) {
    std::string text;
    const std::size_t pieces = 1 + pick(12);
    for (std::size_t i = 0; i < pieces; ++i) {
      // Mostly ASCII, as a log between its characters is.
      text += kPieces[pick(3) != 0 ? pick(2) : pick(std::size(kPieces))];
      if (round % 2 == 0 && i == 0) {
        text += "\xe3\x80\x80";  // UTF-8 alone is left in from here
      }
    }
    EncodingDetector plain;
    plain.FeedByteByByte(text);
    EncodingDetector fast;
    for (std::size_t at = 0; at < text.size();) {
      const std::size_t n = 1 + pick(text.size() - at);
      fast.Feed(std::string_view(text).substr(at, n));
      at += n;
    }
    ASSERT_EQ(fast.BytesSeen(), plain.BytesSeen());
    ASSERT_EQ(fast.SawLineFeed(), plain.SawLineFeed());
    for (const auto c : {EncodingDetector::kUtf8, EncodingDetector::kEucJp,
                         EncodingDetector::kIso2022Jp}) {
      const auto& a = fast.Of(c);
      const auto& b = plain.Of(c);
      ASSERT_EQ(std::tie(a.RuledOut, a.RuledOutAt, a.LineFeedsBefore, a.Characters, a.Japanese),
                std::tie(b.RuledOut, b.RuledOutAt, b.LineFeedsBefore, b.Characters, b.Japanese))
          << "candidate " << c << " of " << testing::Utf8(text);
    }
    const Detection a = fast.Decide();
    const Detection b = plain.Decide();
    ASSERT_EQ(std::tie(a.Found, a.CloseCall, a.Why), std::tie(b.Found, b.CloseCall, b.Why));
  }
}

}  // namespace
}  // namespace zunkaro
