// The messages kept: their text and title by the rule, on logs built here,
// the store's bound, its date range and what --unique leaves out.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "core/log_tally.hpp"
#include "log/header_line.hpp"
#include "log/line_analysis.hpp"
#include "messages/fold.hpp"
#include "messages/message_text.hpp"
#include "messages/query.hpp"
#include "support/log_builder.hpp"

namespace zunkaro {
namespace {

using testing::LogBuilder;
using testing::Sjis;
using testing::SjisText;
using testing::TempFile;

[[nodiscard]] LogTally Kept(const std::string& bytes, const HistoryPlan& plan = {}) {
  const TempFile file(bytes);
  return TallyLog(LogInput::File(file.path()), plan, KeepMessages::kNo, KeepText::kYes);
}

TEST(MessageStore, TextAndTitleByTheRule) {
  const std::string longLine = std::string(300, 'x') + "  ";  // read as 255 bytes and the rest
  LogBuilder log;
  log.Raw("outside\n")
      .ShortHeader(12, "ABC00001", "テスト", "はじめまして")
      .Raw("Hello   \r\n")                 // CR and trailing spaces dropped
      .Body("")                            // an empty line inside stays
      .Raw(" indented\n")                  // leading spaces stay
      .Raw(longLine + "\n")
      .Body("")
      .Body("   ")                         // trailing empty lines go
      .Separator()
      .Body("after the separator")
      .LongHeader(1234, "XYZ00002", "ハンドル", "題  ")
      .Body("last")
      .Raw("no line feed at the end   ");
  const LogTally tally = Kept(log.Bytes());
  ASSERT_TRUE(tally.Store);
  const MessageStore& store = *tally.Store;
  ASSERT_EQ(store.Size(), 2U);
  EXPECT_EQ(store.Title(0), Sjis("はじめまして"));
  EXPECT_EQ(store.Text(0), "Hello\n\n indented\n" + std::string(300, 'x'));
  EXPECT_EQ(store.Title(1), Sjis("題"));
  EXPECT_EQ(store.Text(1), "last\nno line feed at the end");
  EXPECT_EQ(store.Record(0).Number, 12);
  EXPECT_EQ(store.Record(1).Number, 1234);
}

TEST(MessageStore, EmptyBodiesAndHeadersBackToBack) {
  LogBuilder log;
  log.ShortHeader(1, "ABC00001", "a", "one").Separator().ShortHeader(2, "ABC00001", "a", "two");
  log.Body("").Body("");
  const LogTally tally = Kept(log.Bytes());
  ASSERT_EQ(tally.Store->Size(), 2U);
  EXPECT_EQ(tally.Store->Text(0), "");
  EXPECT_EQ(tally.Store->Text(1), "");
}

TEST(MessageStore, KeepsOnlyTheRange) {
  LogBuilder log;
  log.ShortHeader(1, "ABC00001", "a", "old", {.Year = 96}).Body("old text");
  log.ShortHeader(2, "ABC00001", "a", "new", {.Year = 98}).Body("new text");
  log.ShortHeader(3, "ABC00001", "a", "none", {.Year = 98, .Month = 13}).Body("no date");
  HistoryPlan plan;
  plan.Range.Since = RealDate{1997, 1, 1};
  const LogTally tally = Kept(log.Bytes(), plan);
  ASSERT_EQ(tally.Store->Size(), 1U);
  EXPECT_EQ(tally.Store->Text(0), "new text");
  EXPECT_EQ(tally.Store->Slot(0), 1U);
  EXPECT_EQ(Kept(log.Bytes()).Store->Size(), 3U);
}

TEST(MessageStore, WithoutLeavesOutBySlot) {
  LogBuilder log;
  for (int n = 1; n <= 4; ++n) {
    log.ShortHeader(n, "ABC00001", "a", std::string("t").append(std::to_string(n))).Body(std::string("ＴＥＸＴ").append(std::to_string(n)));
  }
  const LogTally tally = Kept(log.Bytes());
  const MessageStore kept = tally.Store->Without({false, true, false, true});
  ASSERT_EQ(kept.Size(), 2U);
  EXPECT_EQ(kept.Text(1), Sjis("ＴＥＸＴ3"));
  std::string scratch;
  EXPECT_EQ(FoldedToUtf8(kept.Folded(1, scratch).Text), "text3");
  EXPECT_EQ(kept.Title(0), "t1");
  EXPECT_EQ(kept.Slot(1), 2U);
}

// Each message's header line written back from what the store keeps, in
// either form: the log's own line, without its line end and fill.
TEST(MessageStore, WritesEachHeaderBackAsTheLogHasIt) {
  const std::string bytes = testing::ReadFileBytes(std::filesystem::path(ZUNKARO_FIXTURES) / "worked-example.log");
  std::vector<std::string> headers;
  std::size_t start = 0;
  while (start < bytes.size()) {
    const std::size_t end = std::min(bytes.find('\n', start), bytes.size());
    std::string line = bytes.substr(start, end - start);
    std::erase(line, '\r');
    if (ClassifyLine(line) == LineKind::lkShortHeader || ClassifyLine(line) == LineKind::lkLongHeader) {
      headers.push_back(std::string(KeptTitle(line)));
    }
    start = end + 1;
  }
  const LogTally tally = Kept(bytes);
  const MessageStore& store = *tally.Store;
  ASSERT_EQ(store.Size(), headers.size());
  ASSERT_GE(headers.size(), 6U);
  for (std::size_t i = 0; i < store.Size(); ++i) {
    const std::string written = HeaderLine(store.Record(i), store.Shape(i), store.Title(i));
    EXPECT_EQ(KeptTitle(written), headers[i]) << i;
  }
  EXPECT_FALSE(store.Shape(0).Long);
  EXPECT_EQ(store.Shape(0).Second, 120);
  EXPECT_TRUE(store.Shape(store.Size() - 1).Long);
}

// The columns of each form, with names shorter and longer than their fields.
TEST(HeaderLine, LaysOutEachForm) {
  const struct {
    std::int32_t Number;
    HeaderShape Shape;
    std::string_view Handle;
    std::string_view Title;
    std::string_view Line;
  } cases[] = {
      {12, {.Long = false, .Second = 15}, "Taro", "Hi", "012/015   ABC00001  Taro              Hi"},
      {1234, {.Long = true, .Second = 1240}, "Taro", "Hi", "01234/01240 ABC00001  Taro             Hi"},
      {7, {.Long = false, .Second = 9}, "0123456789abcdefXY", "", "007/009   ABC00001  0123456789abcdefXY  "},
      {5, {.Long = true, .Second = 6}, "", "t", "00005/00006 ABC00001                   t"},
  };
  for (const auto& c : cases) {
    const std::string line = HeaderLine(c.Number, c.Shape, "ABC00001", c.Handle, c.Title);
    EXPECT_EQ(line, c.Line);
    if (c.Handle.size() <= kHandleBytes) {
      EXPECT_EQ(ClassifyLine(line + "\n"), c.Shape.Long ? LineKind::lkLongHeader : LineKind::lkShortHeader) << line;
      EXPECT_EQ(ShapeOf(line), c.Shape) << line;
    }
  }
}

// At most 2.5 times the Shift-JIS bytes of the messages and 32 bytes a
// message, folded copy included, whatever the messages hold: text in kanji,
// in ASCII and mixed, and what folds to more bytes than it has (half-width
// kana, lone voiced marks, "㍍"), to other bytes (full-width and upper-case
// letters), in long messages and in short ones.
TEST(MessageStore, StaysWithinItsBound) {
  const auto times = [](std::string_view unit, int n) {
    std::string s;
    for (int i = 0; i < n; ++i) s += unit;
    return s;
  };
  const struct {
    std::string Title;
    std::string Body;
    int Lines;
  } cases[] = {
      {"Re: 題名のある話題", "漢字かな交じりの文です。", 2},
      {"Re: 題名のある話題", "Plain ASCII Text.", 2},
      {"Re: 題名のある話題", "ＡＢＣ全角と Mixed かな", 2},
      {times("ｶﾀｶﾅ", 50), times("ｱｲｳｴｵｶｷｸｹｺｻｼｽｾｿ", 16), 40},   // half-width kana, long
      {"ｱ", "ｶ", 1},                                              // and short
      {"", times("ｶﾞ", 100), 10},                                  // voiced: as many bytes folded
      {"", times("ﾞﾟ", 120), 20},                                  // marks with nothing to join
      {"", times("㍍㌫", 60), 20},                                 // five kana each
      {times("ＡＢＣ", 30), times("ＡＢＣＤＥＦＧＨＩＪ", 12), 30},  // full-width letters
      {times("ABC", 60), times("ABCDEFGHIJ", 24), 30},             // upper case
      {"A", "B", 1},
      {"", "", 0},
  };
  for (const auto& c : cases) {
    LogBuilder log;
    for (int n = 0; n < 500; ++n) {
      log.ShortHeader(n, "ABC00001", "h", c.Title);
      for (int line = 0; line < c.Lines; ++line) log.Body(c.Body);
    }
    const LogTally tally = Kept(log.Bytes());
    ASSERT_EQ(tally.Store->Size(), 500U);
    const double bound = 2.5 * static_cast<double>(log.Bytes().size()) + 32.0 * 500;
    EXPECT_LE(static_cast<double>(tally.Store->Bytes()), bound) << testing::Utf8(Sjis(c.Body));
    // Kept or folded when asked, the same folded bytes.
    std::string scratch, title, text;
    const MessageStore::FoldedParts folded = tally.Store->Folded(7, scratch);
    AppendFolded(tally.Store->Title(7), title);
    AppendFolded(tally.Store->Text(7), text);
    EXPECT_EQ(folded.Title, title);
    EXPECT_EQ(folded.Text, text);
  }
}

// A message whose folded copy is not kept is found as any other: in its
// text and in its title.
TEST(MessageStore, FindsWhatItFoldsWhenAsked) {
  LogBuilder log;
  std::string kana;
  for (int i = 0; i < 200; ++i) kana += "ｱ";
  log.ShortHeader(1, "ABC00001", "h", "ﾓﾃﾞﾑ").Body(kana);
  log.ShortHeader(2, "ABC00001", "h", "modem").Body("plain");
  const LogTally tally = Kept(log.Bytes());
  ASSERT_EQ(tally.Store->Size(), 2U);
  EXPECT_FALSE(tally.Store->FoldedKept(0));
  const auto finds = [&](const char* utf8) {
    const Query query = std::get<Query>(ParseQuery(utf8));
    std::vector<std::size_t> found;
    std::string scratch;
    for (std::size_t i = 0; i < tally.Store->Size(); ++i) {
      const MessageStore::FoldedParts folded = tally.Store->Folded(i, scratch);
      if (query.Matches(folded.Title, folded.Text)) found.push_back(i);
    }
    return found;
  };
  EXPECT_EQ(finds("アア"), (std::vector<std::size_t>{0}));
  EXPECT_EQ(finds("モデム"), (std::vector<std::size_t>{0}));
  EXPECT_EQ(finds("ｱ ﾃﾞ"), (std::vector<std::size_t>{0}));
  EXPECT_EQ(finds("MODEM"), (std::vector<std::size_t>{1}));
}

}  // namespace
}  // namespace zunkaro
