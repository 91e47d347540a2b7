// A word in the messages: whether a message holds it is whether the word
// rule finds it among its words, and the bytes marked are those the rule
// read as the word, in any width or case; and the page's words per year
// and on its cards are the command's tables.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <regex>
#include <string>
#include <vector>

#include "cli/command_run.hpp"
#include "messages/message_store.hpp"
#include "support/log_builder.hpp"
#include "words/word_spans.hpp"

namespace zunkaro {
namespace {

using testing::RunCommand;
using testing::Sjis;
using testing::TempFile;

// The Shift-JIS text `sjis` with each span of `spans` in brackets.
std::string Bracketed(std::string_view sjis, const std::vector<words::Span>& spans) {
  std::string out;
  std::size_t at = 0;
  for (const words::Span& span : spans) {
    out.append(sjis.substr(at, span.Begin - at)).append("[");
    out.append(sjis.substr(span.Begin, span.End - span.Begin)).append("]");
    at = span.End;
  }
  return out.append(sjis.substr(at));
}

TEST(WordBytesTest, MarksWhatTheRuleReadsAsTheWordAndNothingElse) {
  const struct {
    const char* Text;  // UTF-8
    const char* Word;
    const char* Marked;
  } cases[] = {
      {"モデムの速度", "モデム", "[モデム]の速度"},
      {"モデムモデム", "モデム", "モデムモデム"},                // a longer run is another word
      {"新しいﾓﾃﾞﾑだ ﾓﾃﾞﾑ", "モデム", "新しい[ﾓﾃﾞﾑ]だ [ﾓﾃﾞﾑ]"},  // half-width, folded
      {"my MODEM, ｍｏｄｅｍ; modems", "modem", "my [MODEM], [ｍｏｄｅｍ]; modems"},
      {"(笑)と笑う 笑笑", "笑笑", "(笑)と笑う [笑笑]"},             // a mark is no word
      {"(^o^)ok okay", "ok", "(^o^)[ok] okay"},
      {"", "モデム", ""},
  };
  for (const auto& c : cases) {
    const std::string sjis = Sjis(c.Text);
    EXPECT_EQ(testing::Utf8(Bracketed(sjis, words::WordBytes(sjis, c.Word))), c.Marked) << c.Text;
  }
}

TEST(WordBytesTest, AMessageHoldsAWordWhenItsWordsDoAndItCounts) {
  MessageStore store;
  MessageRecord counted;
  counted.UserId = {'A', 'A', 'A', '0', '0', '0', '0', '1'};
  MessageRecord deleted = counted;
  deleted.Flags = mfPosterDeleted;
  store.Add(counted, 0, "t", Sjis("モデムモデム\nﾓﾃﾞﾑ"));
  store.Add(counted, 1, Sjis("モデム"), Sjis("モデムモデム"));
  store.Add(deleted, 2, "t", Sjis("モデム"));
  words::MessageReader reader;
  EXPECT_TRUE(words::HoldsWord(store, 0, "モデム", reader));
  EXPECT_TRUE(words::HoldsWord(store, 0, "モデムモデム", reader));
  EXPECT_FALSE(words::HoldsWord(store, 0, "デム", reader));
  EXPECT_FALSE(words::HoldsWord(store, 1, "モデム", reader));  // in its title only
  EXPECT_FALSE(words::HoldsWord(store, 2, "モデム", reader));  // deleted: not counted
}

// Two years of a forum where "modem" is said by a user whose handle is
// Modem, and the rest of the words by others.
std::string Forum() {
  testing::LogBuilder log;
  log.LongHeader(1, "AAA00001", "Alpha", "t", {96, 3, 10, 21, 0}).Body("モデムの速度 モデム 速度 (^^;").Separator();
  log.LongHeader(2, "BBB00002", "Modem", "t", {96, 4, 2, 12, 0}).Body("modem modem 回線 (笑)").Separator();
  log.LongHeader(3, "AAA00001", "Alpha", "t", {97, 1, 5, 8, 0}).Body("回線が速い 回線 (^^; (^_^)").Separator();
  log.LongHeader(4, "CCC00003", "Gamma", "t", {97, 3, 3, 22, 0}).Body("速度 modem ﾓﾃﾞﾑ").Separator();
  return log.Bytes();
}

// What the page's year table shows of each year, top to bottom: "word 3回".
std::vector<std::vector<std::string>> YearColumns(const std::string& page) {
  std::vector<std::vector<std::string>> columns;
  const std::size_t table = page.find("<table class=\"words\">");
  if (table == std::string::npos) return columns;
  const std::string body = page.substr(table, page.find("</table>", table) - table);
  const std::regex row("<tr><th scope=\"row\">[^<]*</th>(.*?)</tr>");
  const std::regex cell("<td>(?:<span class=\"counted\">([^<]*)</span>)?</td>");
  for (auto r = std::sregex_iterator(body.begin(), body.end(), row); r != std::sregex_iterator(); ++r) {
    const std::string cells = (*r)[1];
    std::size_t column = 0;
    for (auto c = std::sregex_iterator(cells.begin(), cells.end(), cell); c != std::sregex_iterator(); ++c, ++column) {
      if (columns.size() <= column) columns.resize(column + 1);
      if ((*c)[1].length() != 0) columns[column].push_back((*c)[1]);
    }
  }
  return columns;
}

// Each card's line that starts with `label`, after it; empty when it has none.
std::vector<std::string> CardLines(const std::string& page, const std::string& label) {
  std::vector<std::string> lines;
  const std::string start = "<div class=\"card\">";
  for (std::size_t at = page.find(start); at != std::string::npos; at = page.find(start, at + 1)) {
    const std::size_t end = page.find(start, at + 1);
    const std::string card = page.substr(at, end == std::string::npos ? std::string::npos : end - at);
    const std::size_t from = card.find("<p class=\"note\">" + label);
    lines.push_back(from == std::string::npos
                        ? std::string()
                        : std::regex_replace(card.substr(from + 16 + label.size(),
                                                         card.find("</p>", from) - from - 16 - label.size()),
                                             std::regex("</?span[^>]*>"), ""));
  }
  return lines;
}

std::vector<nlohmann::json> JsonLines(const std::string& out) {
  std::vector<nlohmann::json> lines;
  std::size_t at = 0;
  while (at < out.size()) {
    const std::size_t end = out.find('\n', at);
    lines.push_back(nlohmann::json::parse(out.substr(at, end - at)));
    at = end == std::string::npos ? out.size() : end + 1;
  }
  return lines;
}

TEST(PageWordsTest, TheYearsAndTheCardsShowTheCommandsWords) {
  const TempFile log(Forum(), "forum.log");
  for (const std::vector<std::string>& extra : {std::vector<std::string>{}, {"--pseudonymize=key"}}) {
    const auto run = [&](std::vector<std::string> args) {
      args.insert(args.end(), extra.begin(), extra.end());
      args.push_back(log.path().string());
      const testing::CommandResult result = RunCommand(args);
      EXPECT_EQ(result.Status, 0) << result.Err;
      return result.Out;
    };
    const std::string page = run({"--format=html"});
    // The years: --table=words --by=year --top=20.
    std::vector<std::vector<std::string>> years;
    std::string period;
    for (const nlohmann::json& row : JsonLines(run({"--table=words", "--by=year", "--top=20", "--format=json"}))) {
      if (row["period"] != period) years.emplace_back();
      period = row["period"];
      years.back().push_back(row["word"].get<std::string>() + " " + std::to_string(row["count"].get<int>()) + "回");
    }
    ASSERT_EQ(years.size(), 2U);
    EXPECT_EQ(YearColumns(page), years);
    // The cards: --table=user-words, in the order of the ranking.
    std::vector<std::string> own;
    for (const nlohmann::json& user : JsonLines(run({"--table=user-words", "--format=json"}))) {
      std::string line;
      for (const nlohmann::json& word : user["words"]) {
        line += (line.empty() ? "" : "、") + word["word"].get<std::string>() + " " +
                std::to_string(word["count"].get<int>()) + "回";
      }
      own.push_back(line);
    }
    EXPECT_EQ(CardLines(page, "よく使う言葉: "), own);
    // Alpha's faces, the most used first.
    EXPECT_EQ(CardLines(page, "よく使う顔文字: ").front(), "^^; 2回、(^_^) 1回");
    // Modem's handle, folded, is a word on no pseudonymous page.
    EXPECT_EQ(page.find(">modem ") == std::string::npos,
              !extra.empty());
    EXPECT_EQ(page.find("モデムの"), std::string::npos);  // and the page holds no message text
  }
}

}  // namespace
}  // namespace zunkaro
