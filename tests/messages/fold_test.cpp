// Folding against its definition: the text decoded by code page 932, then
// NFKC, then full case folding, each step taken literally by utf8proc on
// the whole text; and matches only where a character begins.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "encoding/shift_jis.hpp"
#include "messages/byte_pairs.hpp"
#include "messages/fold.hpp"
#include "support/log_builder.hpp"

namespace zunkaro {
namespace {

using testing::Sjis;

[[nodiscard]] std::string Folded(std::string_view sjis) {
  std::string out;
  AppendFolded(sjis, out);
  return out;
}

// The definition, the slow way, as folded bytes.
[[nodiscard]] std::string Literal(std::string_view sjis) {
  ShiftJisDecoder decoder;
  return EncodeFolded(*FoldUtf8(decoder.ToUtf8(sjis)));
}

TEST(Fold, KnownCases) {
  struct Case {
    std::string Sjis;
    std::string Utf8;  // the folded text
  };
  const std::vector<Case> cases = {
      {Sjis("ｶﾞ"), "ガ"},
      {Sjis("ガ"), "ガ"},
      {Sjis("ﾊﾟｿｺﾝ"), "パソコン"},
      {Sjis("ｳﾞｧｲｵﾘﾝ"), "ヴァイオリン"},
      {Sjis("か") + "\xde", "が"},             // a full-width kana and a half-width mark
      {Sjis("ＡＢＣｘｙｚ０１２"), "abcxyz012"},
      {"MoDeM 1997", "modem 1997"},
      {Sjis("ΣΑΔ"), "σαδ"},
      {Sjis("ДЖ"), "дж"},
      {Sjis("㍉①Ⅹ㍻"), "ミリ1x平成"},
      {Sjis("㌢") + "\xde", "センヂ"},             // the mark joins the last of several
      {Sjis("　｡"), " 。"},
      {Sjis("漢字とかな"), "漢字とかな"},
      {"\xde", "\xe3\x82\x99"},                 // a mark alone: the combining mark
      {"\x81", "\xef\xbf\xbd"},                 // a lead byte without its second
      {"a\x01z", "a\xef\xbf\xbdz"},            // a control byte: U+FFFD, as shown
      {"one\ntwo\xde", "one\ntwo\xe3\x82\x99"},  // a line feed stays, and joins nothing
  };
  for (const Case& c : cases) {
    EXPECT_EQ(FoldedToUtf8(Folded(c.Sjis)), c.Utf8) << testing::Utf8(c.Sjis);
  }
  EXPECT_EQ(*FoldUtf8("Straße ｶﾞ"), "strasse ガ");  // full case folding: ß is ss
  EXPECT_EQ(*FoldUtf8("ﬁ"), "fi");
  EXPECT_FALSE(FoldUtf8("\xff"));
}

// Random texts of the characters that fold with their neighbours or to
// several, against the definition applied to the whole text.
TEST(Fold, EqualsTheDefinitionOnRandomText) {
  const std::vector<std::string> pieces = {
      "a", "Z", " ", "\"", "@", Sjis("ｶ"), "\xde", "\xdf", Sjis("ﾊ"), Sjis("か"), Sjis("ト"),
      Sjis("´"), Sjis("¨"), Sjis("゛"), Sjis("゜"), Sjis("㌢"), Sjis("Ａ"), Sjis("ｧ"), Sjis("漢"),
      Sjis("Σ"), "\x81", "\x85\x40", "\x01", "\xfd", "\xa0", Sjis("①"), Sjis("￢"), Sjis("ヽ"),
      Sjis("ゝ")};
  std::mt19937 random(29);
  std::uniform_int_distribution<std::size_t> pick(0, pieces.size() - 1);
  std::uniform_int_distribution<int> length(0, 24);
  for (int round = 0; round < 3000; ++round) {
    std::string text;
    for (int n = length(random); n > 0; --n) text += pieces[pick(random)];
    ASSERT_EQ(Folded(text), Literal(text)) << testing::Utf8(text);
  }
}

// Every form of the search for bytes answers as the plain one, wherever
// the term stands (across the 16-byte steps, at the very end), half stands,
// or stands twice, from any place on.
TEST(FindBytes, EveryFormAgreesWithThePlainOne) {
  std::mt19937 random(5);
  const std::string kBytes = "\x8e\x9a\x8e\x8e\x9a\x9a" "a ";
  for (const std::string& term : {std::string("\x8e\x9a"), std::string("\x8e\x9a" "a\x8e")}) {
    for (int round = 0; round < 10000; ++round) {
      std::string text(std::uniform_int_distribution<std::size_t>(0, 70)(random), 'x');
      for (char& c : text) {
        if (random() % 4 == 0) c = kBytes[random() % kBytes.size()];
      }
      const std::size_t from = std::uniform_int_distribution<std::size_t>(0, text.size())(random);
      const std::size_t plain = detail::FindBytesByteByByte(text, term, from);
      EXPECT_EQ(plain, text.find(term, from));
#if defined(__SSE2__)
      ASSERT_EQ(detail::FindBytesSse2(text, term, from), plain) << "round " << round;
#endif
    }
  }
}

}  // namespace
}  // namespace zunkaro
