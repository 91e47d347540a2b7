/*
 * Checks query parsing and matching. ParseQuery turns a UTF-8 string into either a Query, whose
 * Terms are folded text, or a QueryError with a reason; tables of cases pin down both outcomes.
 * Matches is tested on folded title and body text, where every term must appear in one or the
 * other. MayMatch is a look at the raw Shift-JIS bytes before folding, and it is checked against
 * Matches over random texts so that it never turns away a real match. The last test shows that a
 * term is found only where a character of the folded text begins, including inside escaped code
 * points.
 */
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "messages/fold.hpp"
#include "messages/query.hpp"
#include "support/log_builder.hpp"

namespace zunkaro {
namespace {

using testing::Sjis;

// Folds Shift-JIS bytes into the form that Query compares against, and wraps the out-parameter of
// AppendFolded so a case can pass the result inline.
[[nodiscard]] std::string FoldedSjis(std::string_view sjis) {
  std::string out;
  AppendFolded(sjis, out);
  return out;
}

TEST(Query, Terms) {
  struct Case {
    std::string Query;
    std::vector<std::string> Terms;  // folded, as UTF-8
  };
  // Each case pairs a raw query with its folded terms, turned back into UTF-8 so they read
  // plainly. Case and width fold (ﾓﾃﾞﾑ becomes モデム, ＰＣ becomes pc), runs of spaces split terms, a
  // quoted phrase stays one term with its inner space, a quote inside a word joins the word to the
  // quoted part, and exactly 255 bytes is still accepted.
  const std::vector<Case> cases = {
      {"modem", {"modem"}},
      {"  MoDeM   1997 ", {"modem", "1997"}},
      {"ﾓﾃﾞﾑ\xe3\x80\x80" "ＰＣ", {"モデム", "pc"}},  // an ideographic space separates
      {"\"hello world\" x", {"hello world", "x"}},
      {"say\"s it\"", {"says it"}},
      {"字", {"字"}},
      {std::string(255, 'a'), {std::string(255, 'a')}},
  };
  for (const Case& c : cases) {
    const auto parsed = ParseQuery(c.Query);
    // This is ASSERT rather than EXPECT because std::get<Query> below would throw on a QueryError;
    // the message prints the parser's reason.
    ASSERT_TRUE(std::holds_alternative<Query>(parsed)) << c.Query << ": " << std::get<QueryError>(parsed).Reason;
    std::vector<std::string> terms;
    for (const std::string& term : std::get<Query>(parsed).Terms) terms.push_back(FoldedToUtf8(term));
    EXPECT_EQ(terms, c.Terms) << c.Query;
  }
}

TEST(Query, Errors) {
  struct Case {
    std::string Query;
    std::string Reason;
  };
  // The 255-byte limit applies to a term after quotes have joined it. The last long case builds
  // one quoted term of 200 + 1 + 60 = 261 bytes, so it fails even though each word alone is short.
  const std::vector<Case> cases = {
      {"", "the query is empty"},
      {"   ", "the query holds only spaces"},
      {"\xe3\x80\x80", "the query holds only spaces"},
      {"\"\"", "the query holds an empty term (\"\")"},
      {"a \"\" b", "the query holds an empty term (\"\")"},
      {"\"open", "the query has a double quote without its closing one"},
      {"a \"b\" \"c", "the query has a double quote without its closing one"},
      {std::string(256, 'a'), "a term of the query is longer than 255 bytes"},
      {"x \"" + std::string(200, 'a') + " " + std::string(60, 'b') + "\"", "a term of the query is longer than 255 bytes"},
      {"\xff", "the query is not UTF-8"},
  };
  for (const Case& c : cases) {
    const auto parsed = ParseQuery(c.Query);
    ASSERT_TRUE(std::holds_alternative<QueryError>(parsed)) << c.Query;
    EXPECT_EQ(std::get<QueryError>(parsed).Reason, c.Reason) << c.Query;
  }
}

TEST(Query, EveryTermInTitleOrText) {
  // Matches takes text that is already folded, so the lambda folds each literal the same way the
  // parser folds the query; MODEM and １９９７ then meet the terms modem and 1997.
  const Query query = std::get<Query>(ParseQuery("modem 1997"));
  const auto folded = [](std::string_view utf8) { return *FoldedOfUtf8(utf8); };
  EXPECT_TRUE(query.Matches(folded("MODEM"), folded("in １９９７")));
  EXPECT_TRUE(query.Matches("", folded("modem 1997")));
  EXPECT_FALSE(query.Matches(folded("modem"), folded("1996")));
  // AnyIn is satisfied here by 1997 alone, although modem is absent.
  EXPECT_TRUE(query.AnyIn(folded("1997 only")));
}

// The look at the bytes before folding never turns away a text that
// matches: random texts and terms of characters that fold into others.
TEST(Query, MayMatchWheneverItMatches) {
  // The pieces mix characters that fold into other characters (half-width and full-width kana and
  // letters, circled and squared symbols) with lone bytes, a plain kanji, a space and a control
  // byte. Random concatenations therefore produce folds that span the boundaries between pieces.
  const std::vector<std::string> pieces = {"a", "P", "p", "1", Sjis("ｶ"), "\xde", "\xdf", Sjis("か"),
                                           Sjis("ガ"), Sjis("が"), Sjis("Ａ"), Sjis("ｐ"), Sjis("①"), Sjis("㌔"),
                                           Sjis("㎏"), Sjis("字"), Sjis("ﾊ"), Sjis("パ"), " ", "\x01"};
  // The fixed seed makes all 4000 rounds repeat exactly, so a failure can be replayed.
  std::mt19937 random(7);
  std::uniform_int_distribution<std::size_t> pick(0, pieces.size() - 1);
  std::uniform_int_distribution<int> length(1, 12);
  int matched = 0;
  for (int round = 0; round < 4000; ++round) {
    std::string text;
    for (int n = length(random); n > 0; --n) text += pieces[pick(random)];
    std::string term;
    // A term is one to three pieces long (length % 3 + 1). A term that does not parse, such as one
    // made only of the space piece, is skipped.
    for (int n = length(random) % 3 + 1; n > 0; --n) term += pieces[pick(random)];
    const auto parsed = ParseQuery(testing::Utf8(term));
    if (!std::holds_alternative<Query>(parsed)) continue;
    const Query& query = std::get<Query>(parsed);
    // Matches sees the folded text and MayMatch sees the raw bytes. Only rounds that match are
    // checked, because MayMatch may pass texts that then fail.
    if (query.Matches("", FoldedSjis(text))) {
      ++matched;
      ASSERT_TRUE(query.MayMatch("", text)) << testing::Utf8(text) << " / " << testing::Utf8(term);
    }
  }
  // This guards against the loop passing vacuously when too few random texts happen to match.
  EXPECT_GT(matched, 100);
  // And it does turn texts away.
  EXPECT_FALSE(std::get<Query>(ParseQuery("字")).MayMatch(Sjis("題"), Sjis("本文です")));
}

TEST(Query, MatchesOnlyWhereACharacterBegins) {
  // ァ is 0x83 0x40, and ＠ folds to @, 0x40.
  const auto query = std::get<Query>(ParseQuery("＠"));
  // The second byte of ァ is 0x40, the same as the folded @. It must not count as a match; a real @
  // after it, or a full-width ＠ in the title, is found.
  EXPECT_FALSE(query.Matches("", FoldedSjis(Sjis("ァ"))));
  EXPECT_TRUE(query.Matches("", FoldedSjis(Sjis("ァ@"))));
  EXPECT_TRUE(query.Matches(FoldedSjis(Sjis("ァ＠")), ""));
  // An escaped code point's bytes are no character either.
  const std::string escaped = FoldedSjis("\x01");
  ASSERT_EQ(escaped.size(), 4U);
  // The one byte at offset 1 of the four-byte escape must not be found inside that escape, so npos
  // is expected.
  EXPECT_EQ(FindFolded(escaped + "x", escaped.substr(1, 1)), std::string_view::npos);
}

}  // namespace
}  // namespace zunkaro
