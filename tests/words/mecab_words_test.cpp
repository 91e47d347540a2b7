// MecabSplitter against the mecab command's own reading of the same text,
// with the same dictionary, filtered here by a literal reading of the rule.
#include "words/mecab_words.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace zunkaro::words {
namespace {

using Words = std::vector<std::string>;

Words SplitAll(MecabSplitter& splitter, std::string_view text) {
  Words words;
  splitter.Split(text, [&](std::string_view word) { words.emplace_back(word); });
  return words;
}

std::vector<std::string> Fields(const std::string& csv) {
  std::vector<std::string> fields;
  std::stringstream in(csv);
  for (std::string field; std::getline(in, field, ',');) fields.push_back(field);
  return fields;
}

// The words of `text` by the rule, from the mecab command's output
// (surface, a tab, the feature CSV; EOS after each line).
Words MecabCommandWords(const std::string& text) {
  const auto dir = std::filesystem::path(::testing::TempDir()) / "mecab_words_test";
  std::filesystem::create_directories(dir);
  const auto input = dir / "input.txt";
  std::ofstream(input, std::ios::binary) << text;
  const std::string command = std::string(ZUNKARO_MECAB_PROGRAM) + " -r /dev/null -d '" +
                              ZUNKARO_MECAB_DICDIR + "' < '" + input.string() + "'";
  std::FILE* pipe = ::popen(command.c_str(), "r");
  EXPECT_NE(pipe, nullptr) << command;
  std::string output;
  std::array<char, 4096> buffer{};
  for (std::size_t n; pipe != nullptr && (n = std::fread(buffer.data(), 1, buffer.size(), pipe)) > 0;) {
    output.append(buffer.data(), n);
  }
  EXPECT_EQ(pipe != nullptr ? ::pclose(pipe) : -1, 0) << command;

  Words words;
  std::stringstream lines(output);
  for (std::string line; std::getline(lines, line);) {
    const auto tab = line.find('\t');
    if (tab == std::string::npos) continue;  // EOS
    const std::string surface = line.substr(0, tab);
    const auto f = Fields(line.substr(tab + 1));
    const bool noun = f[0] == "名詞" && f[1] != "数" && f[1] != "非自立" && f[1] != "代名詞" &&
                      f[1] != "接尾";
    const bool verbOrAdjective = (f[0] == "動詞" || f[0] == "形容詞") && f[1] != "非自立";
    if (!noun && !verbOrAdjective) continue;
    words.push_back(f.size() > 6 && f[6] != "*" ? f[6] : surface);
  }
  return words;
}

class MecabWordsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!MecabBuilt()) GTEST_SKIP() << "this build has no MeCab";
  }
};

TEST(MecabWordsWithout, SayWhatToInstall) {
  if (MecabBuilt()) GTEST_SKIP() << "this build has MeCab";
  try {
    MecabSplitter splitter;
    FAIL() << "a splitter was made without MeCab";
  } catch (const MecabError& e) {
    EXPECT_THAT(e.what(), ::testing::HasSubstr("install libmecab-dev and mecab-ipadic-utf8"));
  }
}

// Texts as the splitter gets them: NFKC-folded (so ASCII letters and digits,
// not full-width ones), faces replaced by spaces.
const std::array<const char*, 7> kTexts{
    "1995年の冬、28.8kのモデムを買って、夜11時を待ってから草の根BBSにつないだ。",
    "テレホーダイの時間になると回線が混んで、なかなかつながらなかったのを覚えている。\n"
    "ログを取るのに時間がかかるので、オフラインで読んでから返事を書いていました。",
    "雑談会議室に初めて書き込みます   よろしくお願いします   \n"
    "昨日のオフ会は楽しかったです     また行きたいな",
    "PC-98からNiftyServeとasahi-netにつないでいます。Windows 95はまだ重くて使えません。",
    "これはあれですね。私も彼もそこへ行ったのですが、誰もいなかった。",
    "寒いのでストーブをつけた。面白い話を聞いて、みんなで笑ってしまった。美しく咲いている。",
    "See you! 2400bpsから9600bps、14400bpsへ。1996/03/31 23:59 ok",
};

TEST_F(MecabWordsTest, CountsTheWordsTheMecabCommandFinds) {
  if (std::string_view(ZUNKARO_MECAB_PROGRAM).ends_with("NOTFOUND")) {
    GTEST_SKIP() << "no mecab command (Debian's mecab package)";
  }
  MecabSplitter splitter;
  for (const char* text : kTexts) {
    const Words words = SplitAll(splitter, text);
    EXPECT_EQ(words, MecabCommandWords(text)) << text;
    EXPECT_FALSE(words.empty()) << text;
  }
}

TEST_F(MecabWordsTest, TakesBaseFormsAndLeavesOutWhatTheRuleLeavesOut) {
  MecabSplitter splitter;
  // 読ん → 読む, 楽しかっ → 楽しい; いる (非自立 verb), 私 (代名詞), 3 and
  // 人 (数, 接尾), こと (非自立 noun) and particles are not counted.
  EXPECT_THAT(SplitAll(splitter, "私は3人でログを読んでいることが楽しかった"),
              ::testing::ElementsAre("ログ", "読む", "楽しい"));
  EXPECT_THAT(SplitAll(splitter, ""), ::testing::IsEmpty());
  EXPECT_THAT(SplitAll(splitter, "   \n\n  "), ::testing::IsEmpty());
}

TEST_F(MecabWordsTest, ANulOrAByteNotUtf8EndsALine) {
  MecabSplitter splitter;
  const std::string lines = "モデムを買った\n掲示板を読む";
  for (const char breaker : {'\0', '\xFF', '\x80'}) {
    std::string text = lines;
    text[text.find('\n')] = breaker;
    EXPECT_EQ(SplitAll(splitter, text), SplitAll(splitter, lines)) << static_cast<int>(breaker);
  }
  // A character cut short at the end: the rest is read.
  EXPECT_EQ(SplitAll(splitter, "掲示板を読む\xE3\x81"), SplitAll(splitter, "掲示板を読む"));
}

TEST_F(MecabWordsTest, LongLinesAreCutAtASentenceEnd) {
  MecabSplitter splitter;
  std::string oneLine;
  std::string lines;
  while (oneLine.size() < 200 * 1024) {
    oneLine += "深夜にモデムで掲示板を読んだ。";
    lines += "深夜にモデムで掲示板を読んだ。\n";
  }
  const Words words = SplitAll(splitter, oneLine);
  EXPECT_EQ(words, SplitAll(splitter, lines));
  // No space and no 。 at all: cut anyway, between characters.
  std::string unbroken;
  while (unbroken.size() < 200 * 1024) unbroken += "掲示板";
  EXPECT_GT(SplitAll(splitter, unbroken).size(), 1000U);
}

TEST_F(MecabWordsTest, SplittersOnThreadsReadAlike) {
  Words expected;
  {
    MecabSplitter splitter;
    for (const char* text : kTexts) {
      const Words words = SplitAll(splitter, text);
      expected.insert(expected.end(), words.begin(), words.end());
    }
  }
  std::array<Words, 2> seen;
  std::vector<std::thread> threads;
  for (Words& words : seen) {
    threads.emplace_back([&words] {
      MecabSplitter splitter;
      for (int round = 0; round < 20; ++round) {
        words.clear();
        for (const char* text : kTexts) {
          splitter.Split(text, [&](std::string_view word) { words.emplace_back(word); });
        }
      }
    });
  }
  for (std::thread& t : threads) t.join();
  for (const Words& words : seen) EXPECT_EQ(words, expected);
}

}  // namespace
}  // namespace zunkaro::words
