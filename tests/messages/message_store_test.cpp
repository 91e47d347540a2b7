// The messages kept: their text and title by the rule, on logs built here,
// the store's bound, its date range and what --unique leaves out.
#include <gtest/gtest.h>

#include <string>

#include "core/log_tally.hpp"
#include "messages/fold.hpp"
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
  EXPECT_EQ(FoldedToUtf8(kept.FoldedText(1)), "text3");
  EXPECT_EQ(kept.Title(0), "t1");
  EXPECT_EQ(kept.Slot(1), 2U);
}

// At most 2.5 times the Shift-JIS bytes of the messages and 32 bytes a
// message, folded copy included, for text in kanji, in ASCII and mixed.
TEST(MessageStore, StaysWithinItsBound) {
  for (const std::string& body : {std::string("漢字かな交じりの文です。"), std::string("Plain ASCII Text."),
                                 std::string("ＡＢＣ全角と Mixed かな")}) {
    LogBuilder log;
    for (int n = 0; n < 2000; ++n) {
      log.LongHeader(n, "ABC00001", "ハンドル", "Re: 題名のある話題").Body(body).Body(body).Separator();
    }
    const LogTally tally = Kept(log.Bytes());
    const double bound = 2.5 * static_cast<double>(log.Bytes().size()) + 32.0 * 2000;
    EXPECT_LE(static_cast<double>(tally.Store->Bytes()), bound) << testing::Utf8(Sjis(body));
  }
}

}  // namespace
}  // namespace zunkaro
