// The word rule and the face rule on the cases that tell them apart.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "encoding/shift_jis.hpp"
#include "encoding/transcoder.hpp"
#include "messages/fold.hpp"
#include "words/word_tally.hpp"
#include "words/word_text.hpp"

namespace zunkaro::words {
namespace {

// UTF-8 as the Shift-JIS a log holds.
std::string Sjis(std::string_view utf8) {
  Transcoder transcoder(Encoding::kUtf8, true);
  std::string out;
  (void)transcoder.Convert(utf8, true, out);
  return out;
}

std::string Joined(const std::vector<std::string_view>& pieces) {
  std::string text;
  for (const std::string_view piece : pieces) text.append(text.empty() ? "" : "|").append(piece);
  return text;
}

std::string FacesOf(const MessageReader& reader) {
  std::string text;
  for (const Face& face : reader.Faces()) {
    text.append(text.empty() ? "" : "|").append(face.Text).append(face.Kind == FaceKind::kMark ? "@" : "");
  }
  return text;
}

struct Case {
  const char* Text;   // UTF-8, written to the log as Shift-JIS
  const char* Faces;  // each as written, "@" after a mark, "|" between
  const char* Words;
};

class WordCases : public testing::TestWithParam<Case> {};

TEST_P(WordCases, ReadAsTheRulesSay) {
  const Case& c = GetParam();
  MessageReader reader;
  reader.Read(Sjis(c.Text));
  EXPECT_EQ(FacesOf(reader), c.Faces) << c.Text;
  std::vector<std::string_view> words(reader.Words().begin(), reader.Words().end());
  EXPECT_EQ(Joined(words), c.Words) << c.Text;
}

INSTANTIATE_TEST_SUITE_P(
    Rules, WordCases,
    testing::Values(
        // Runs of one class; hiragana and punctuation separate them.
        Case{"今日はパソコン通信でHello世界", "", "今日|パソコン|通信|hello|世界"},
        Case{"東京都々", "", "東京都々"},
        Case{"ヶ月と一ヶ月", "", "ヶ月|一ヶ月"},
        // Digits alone and ー alone are no words; mixed they are.
        Case{"1997年 PC98 ーー ー", "", "pc98"},
        Case{"2000 ABC", "", "abc"},
        // NFKC: half-width katakana and full-width letters fold.
        Case{"ﾊﾟｿｺﾝ ＡＢＣ１", "", "パソコン|abc1"},
        // One character is no word.
        Case{"a 字 ア", "", ""},
        // Marks and faces, each a space for the words.
        Case{"そうだね(笑)", "(笑)@", ""},
        Case{"本当(爆)ですか", "(爆)@", "本当"},
        Case{"m(_ _)m 失礼", "m(_ _)m", "失礼"},
        Case{"ヽ(´ー`)ノ", "ヽ( ́ー`)ノ", ""},
        Case{"すみません(^^;", "^^;", ""},
        Case{"どうも^_^ね", "^_^", ""},
        Case{";_;", ";_;", ""},
        Case{"(^_^)v", "(^_^)", ""},
        Case{"(^o^)/ (T_T) (^^)ゞ", "(^o^)/|(T_T)|(^^)ゞ", ""},
        // Not faces: letters, kanji, hiragana, empty or blank brackets, a
        // line end within, more than twelve characters, one eye.
        Case{"(abc) (あ) () (  ) (^\n^) ^_ --", "", "abc"},
        // Thirteen within brackets are none; the bare face within is one.
        Case{"(^_____________^)", "^_____________^", ""},
        // A bracket never closed, then a face.
        Case{"(((((^_^", "^_^", ""},
        // A face's letters are lower-cased only as words.
        Case{"HELLO(^o^)World", "(^o^)", "hello|world"}));

TEST(Words, LongRunsAreCutIntoPiecesOf64) {
  std::string kanji;
  for (int i = 0; i < 200; ++i) kanji += "漢";
  MessageReader reader;
  reader.Read(Sjis(kanji));
  ASSERT_EQ(reader.Words().size(), 4U);  // 64, 64, 64, 8
  EXPECT_EQ(reader.Words()[0].size(), 64U * 3);
  EXPECT_EQ(reader.Words()[3].size(), 8U * 3);
  // A 65th character alone is no word.
  reader.Read(std::string(65, 'a'));
  ASSERT_EQ(reader.Words().size(), 1U);
  EXPECT_EQ(reader.Words()[0].size(), 64U);
}

TEST(Faces, TenThousandOpeningBracketsAreNone) {
  MessageReader reader;
  reader.Read(std::string(10000, '(') + "^^");
  EXPECT_EQ(FacesOf(reader), "^^");
  EXPECT_TRUE(reader.Words().empty());
}

TEST(Words, BytesThatAreNoCharacterSeparateWords) {
  MessageReader reader;
  reader.Read(std::string("ab\x81") + std::string(1, '\0') + "cd\x7f" + "ef\xa0gh");
  std::vector<std::string_view> words(reader.Words().begin(), reader.Words().end());
  EXPECT_EQ(Joined(words), "ab|cd|ef|gh");
}

// The fold by tables is the definition: the text decoded by code page 932
// and folded by NFKC as a whole, for every character, alone, after a
// letter, and followed by half-width marks.
TEST(Words, FoldIsNfkcOfTheDecodedText) {
  ShiftJisDecoder decoder;
  const auto check = [&](const std::string& sjis) {
    std::u32string folded;
    FoldedCodePoints(sjis, folded);
    std::string utf8;
    AppendUtf8(folded, utf8);
    ASSERT_EQ(utf8, *NfkcUtf8(decoder.ToUtf8(sjis))) << testing::PrintToString(sjis);
  };
  for (unsigned lead = 0; lead <= 0xFF; ++lead) {
    for (unsigned trail = 0x40; trail <= 0xFF; trail += lead >= 0x81 ? 1 : 0x100) {
      std::string unit(1, static_cast<char>(lead));
      if (lead >= 0x81) unit += static_cast<char>(trail);
      if (unit[0] == '\n') continue;
      check("a" + unit + "b");
      if (trail % 16 == 0 || lead < 0x81) check(unit + "\xde" + unit + "\xdf\xde");
    }
  }
}

TEST(LogLikelihood, IsTheFormula) {
  // a = 10, b = 5, c = 100, d = 900.
  const double e1 = 100.0 * 15 / 1000;
  const double e2 = 900.0 * 15 / 1000;
  EXPECT_DOUBLE_EQ(LogLikelihood(10, 5, 100, 900), 2 * (10 * std::log(10 / e1) + 5 * std::log(5 / e2)));
  // A term with a count of 0 is 0.
  EXPECT_DOUBLE_EQ(LogLikelihood(4, 0, 10, 30), 2 * 4 * std::log(4 / (10.0 * 4 / 40)));
}

}  // namespace
}  // namespace zunkaro::words
