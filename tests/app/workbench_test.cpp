// What people keep and how the window meets it: logs and archives in one
// row of the open dialog, remembered; a folder opened; a first window wide
// enough for the report; names proposed for a save and an export; the page
// offered to the browser; and the core's reasons in Japanese.
#include <gtest/gtest.h>

#include <QApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QScrollBar>
#include <QTest>
#include <QTimer>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "app/proposed_name.hpp"
#include "app/window_words.hpp"
#include "form_fixture.hpp"
#include "run/reading_summary.hpp"
#include "support/case_name.hpp"
#include "support/made_archives.hpp"
#include "ui/fonts.hpp"

namespace zunkaro::testing {
namespace {

namespace fs = std::filesystem;

// Both paths come from build-time macros; the tree folder and the made archives are expected to
// give exactly ReportOf(kSample), as the open tests below compare.
const fs::path kWorkedExample = ZUNKARO_FIXTURES "/worked-example.log";
const fs::path kSample = ZUNKARO_SAMPLES "/sample.log";

// Character cells the report's widest line needs; with cells 8 pixels wide, the text must have at
// least 74 * 8 = 592 pixels of room.
constexpr int kReportColumns = 74;
// Index of the open dialog's filter row that takes both logs and archives; a dialog with no usable
// stored row starts on it.
constexpr std::size_t kLogsAndArchivesRow = 3;

class WorkbenchTest : public FormTest {
 protected:
  // dir_ lends only its folder; settings_ is the path of a zunkaro.ini inside it, handed to
  // UseSettings by the tests that need remembered choices.
  WorkbenchTest() : dir_("", "unused"), settings_(ui::FromPath(dir_.dir() / "zunkaro.ini")) {}

  // The text of the only error box shown.
  [[nodiscard]] QString OnlyError() const {
    // Records a failure unless exactly one message was shown; with none it returns an empty text,
    // so the caller's comparison fails instead of indexing an empty list, and with several it
    // still returns the first.
    EXPECT_EQ(user.Messages.size(), 1U);
    if (user.Messages.empty()) {
      return {};
    }
    EXPECT_EQ(user.Messages[0].Kind, ui::MessageKind::kError);
    return user.Messages[0].Text;
  }

  TempFile dir_;
  QString settings_;
};

TEST_F(WorkbenchTest, TheOpenDialogStartsOnLogsAndArchivesAndKeepsTheRowChosen) {
  form->UseSettings(settings_);  // none yet
  // Each WillChoose or WillCancel answers the next dialog: the archive is opened through the
  // default row, then kSample with row 0 chosen, then a cancel, whose dialog shows the remembered
  // row 0.
  user.WillChoose(MadeArchives() / "forum.tar.gz");
  form->KO1->trigger();
  EXPECT_EQ(ViewLines(), ReportOf(kSample));
  user.WillChoose(kSample, 0);
  form->KO1->trigger();
  user.WillCancel();
  form->KO1->trigger();
  ASSERT_EQ(user.Dialogs.size(), 3U);
  EXPECT_EQ(user.Dialogs[0].FilterIndex, kLogsAndArchivesRow);  // at the first showing
  EXPECT_EQ(user.Dialogs[1].FilterIndex, kLogsAndArchivesRow);
  EXPECT_EQ(user.Dialogs[2].FilterIndex, 0U);  // the row the user chose

  // The next run, before anything is opened: a cancel keeps the row too.
  auto again = std::make_unique<TForm1>(App());
  // A second form on the same settings file stands for the next run: it cancels before opening
  // anything, yet its dialog starts on row 0, read back from that file.
  again->UseSettings(settings_);
  user.WillCancel();
  again->KO1->trigger();
  ASSERT_EQ(user.Dialogs.size(), 4U);
  EXPECT_EQ(user.Dialogs[3].FilterIndex, 0U);
}

TEST_F(WorkbenchTest, ARowThatIsNoneIsNoSetting) {
  fs::create_directories(dir_.dir());
  // A stored index of 99 names no filter row, so it is treated as absent and the dialog falls back
  // to kLogsAndArchivesRow.
  std::ofstream(ui::ToPath(settings_)) << "[open]\nfilter=99\n";
  form->UseSettings(settings_);
  user.WillCancel();
  form->KO1->trigger();
  ASSERT_EQ(user.Dialogs.size(), 1U);
  EXPECT_EQ(user.Dialogs[0].FilterIndex, kLogsAndArchivesRow);
}

TEST_F(WorkbenchTest, AFolderOpensAsTheCommandReadsIt) {
  user.WillChoose(MadeArchives() / "tree");
  form->KD1->trigger();
  ASSERT_EQ(user.Dialogs.size(), 1U);
  EXPECT_EQ(user.Dialogs[0].Kind, ui::FileDialogKind::kFolder);
  EXPECT_EQ(user.Dialogs[0].Title, Q("ﾌｫﾙﾀﾞを開く"));
  EXPECT_TRUE(user.Dialogs[0].Filters.empty());
  EXPECT_EQ(ViewLines(), ReportOf(kSample));
  EXPECT_EQ(form->Caption(), Q("Zunkaro - tree"));
  EXPECT_TRUE(user.Messages.empty());

  // Offered again; a cancel changes nothing.
  user.WillCancel();
  form->KD1->trigger();
  ASSERT_EQ(user.Dialogs.size(), 2U);
  // The second folder dialog starts on the folder opened before, and the cancel leaves the report
  // as it was.
  EXPECT_EQ(user.Dialogs[1].FileName, MadeArchives() / "tree");
  EXPECT_EQ(ViewLines(), ReportOf(kSample));
}

TEST_F(WorkbenchTest, CtrlShiftOOpensAFolder) {
  form->show();
  form->activateWindow();
  // The key is sent only once the window is active, so that the shortcut reaches the form; the
  // cancel then answers the one folder dialog it opens.
  ASSERT_TRUE(QTest::qWaitForWindowActive(form.get()));
  user.WillCancel();
  QTest::keyClick(form->Memo1, Qt::Key_O, Qt::ControlModifier | Qt::ShiftModifier);
  ASSERT_EQ(user.Dialogs.size(), 1U);
  EXPECT_EQ(user.Dialogs[0].Kind, ui::FileDialogKind::kFolder);
}

// The room the view's text has: its viewport less the margins.
int TextRoom(const ui::TextView& view) { return view.viewport()->width() - 4; }

TEST_F(WorkbenchTest, TheFirstWindowShowsTheReportsColumnsWhole) {
  Open(kSample);
  form->Tabs1->setCurrentWidget(form->Memo1);
  form->show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(form.get()));
  // Measured only after the window is exposed, when layout has given the view its real viewport
  // width.
  EXPECT_GE(TextRoom(*form->Memo1), kReportColumns * form->Memo1->CellWidth());
  EXPECT_EQ(form->Memo1->horizontalScrollBar()->maximum(), 0);  // nothing to scroll to
}

TEST_F(WorkbenchTest, AWiderFontWidensTheWindowButASavedPlaceWins) {
  // A face whose cells are wider than those the form was designed for (and
  // the window still under nine tenths of the test's screen, 800 wide).
  form->Memo1->setFont(ui::MakeFont("\x82l\x82r \x83S\x83V\x83\x62\x83N", 18));
  form->Tabs1->setCurrentWidget(form->Memo1);
  // needed is the view width for 74 cells in the larger face; the assertion makes sure the form
  // starts too narrow, so WidenToInner has work to do.
  const int needed = form->Memo1->WidthFor(kReportColumns);
  ASSERT_GT(needed, form->Bounds().width());
  form->WidenToInner(needed);
  form->show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(form.get()));
  // Room of at least 74 cells but under 75 shows the window is widened to fit the report and no
  // more; with 12-pixel cells, that is 888 to 899 pixels.
  EXPECT_GE(TextRoom(*form->Memo1), kReportColumns * form->Memo1->CellWidth());
  EXPECT_LT(TextRoom(*form->Memo1), (kReportColumns + 1) * form->Memo1->CellWidth());
  form->close();

  auto placed = std::make_unique<TForm1>(App());
  // Bounds set before showing stand for a saved place and are kept as given, though 300 pixels is
  // narrower than the report needs.
  placed->SetBounds(30, 40, 300, 200);
  placed->show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(placed.get()));
  EXPECT_EQ(placed->Bounds(), QRect(30, 40, 300, 200));
}

// One case of ProposedFile: the logs opened, the period name (empty for all periods), the
// extension asked for, and the path expected, which is empty when nothing is proposed; PrintTo
// gives each case its name in test output.
struct NameCase {
  std::string Name;
  std::vector<fs::path> Logs;
  std::string Period;
  const char* Extension;
  fs::path Proposed;
  friend void PrintTo(const NameCase& c, std::ostream* out) { *out << c.Name; }
};

class ProposedNameTest : public ::testing::TestWithParam<NameCase> {};

TEST_P(ProposedNameTest, FromTheLogAndThePeriod) {
  EXPECT_EQ(ProposedFile(GetParam().Logs, GetParam().Period, GetParam().Extension), GetParam().Proposed);
}

// Traced: A.LOG.GZ loses both .gz and .log whatever their case, leaving A.txt; 1997.12.log loses
// only .log; notes.doc keeps .doc, which is no log's extension; .log would leave nothing, so it is
// kept whole; with several logs the name is the first log's folder, x, placed inside it.
INSTANTIATE_TEST_SUITE_P(
    Names, ProposedNameTest,
    ::testing::Values(
        NameCase{"Log", {"/f/会議室ログ.log"}, "", ".txt", "/f/会議室ログ.txt"},
        NameCase{"LogOfAPeriod", {"/f/会議室ログ.log"}, "1996", ".txt", "/f/会議室ログ_1996.txt"},
        NameCase{"Tarball", {"/f/forum.tar.gz"}, "", ".html", "/f/forum.html"},
        NameCase{"CompressedLogInCapitals", {"/f/A.LOG.GZ"}, "", ".txt", "/f/A.txt"},
        NameCase{"DotsThatAreNoExtension", {"/f/1997.12.log"}, "", ".csv", "/f/1997.12.csv"},
        NameCase{"OtherExtensionKept", {"/f/notes.doc"}, "", ".txt", "/f/notes.doc.txt"},
        NameCase{"NothingLeft", {"/f/.log"}, "", ".txt", "/f/.log.txt"},
        NameCase{"SeveralAfterTheFirstsFolder", {"/f/x/a.log", "/g/b.log"}, "", ".txt", "/f/x/x.txt"},
        NameCase{"None", {}, "", ".txt", ""}),
    CaseName{});

TEST_F(WorkbenchTest, SaveAndExportProposeNamesBesideTheLog) {
  const TempFile log(ReadFileBytes(kWorkedExample), "会議室ログ.log");
  Open(log.path());
  user.WillCancel();
  form->KS1->trigger();
  user.WillCancel();
  form->KE1->trigger();
  // The dialog at index 0 was recorded before the save was triggered, so the save's proposal is at
  // 1 and the export's at 2, both beside the log under its name.
  ASSERT_EQ(user.Dialogs.size(), 3U);
  EXPECT_EQ(user.Dialogs[1].FileName, log.dir() / "会議室ログ.txt");
  EXPECT_EQ(user.Dialogs[2].FileName, log.dir() / "会議室ログ.html");

  // A folder's report is proposed beside it, never among its logs.
  user.WillChoose(MadeArchives() / "tree");
  form->KD1->trigger();
  user.WillCancel();
  form->KS1->trigger();
  // For a folder, the report takes the folder's own name plus .txt and lies in the folder's
  // parent.
  EXPECT_EQ(user.Dialogs.back().FileName, MadeArchives() / "tree.txt");
}

TEST_F(WorkbenchTest, ThePageExportedIsOfferedToTheBrowser) {
  Open(kWorkedExample);
  // The page's name holds markup characters, and the question must show them in the path as they
  // are.
  const fs::path page = dir_.dir() / "<b>page<i>.html";
  fs::create_directories(dir_.dir());
  user.WillAnswer(true);
  user.WillChoose(page, 0);
  form->KE1->trigger();
  ASSERT_EQ(user.Questions.size(), 1U);
  EXPECT_EQ(user.Questions[0].Kind, ui::MessageKind::kQuestion);
  EXPECT_EQ(user.Questions[0].Text, Q("HTML ﾍﾟｰｼﾞをﾌﾞﾗｳｻﾞで開きますか?\n") + ui::FromPath(page));
  ASSERT_EQ(user.OpenedUrls.size(), 1U);
  EXPECT_EQ(user.OpenedUrls[0], QUrl::fromLocalFile(ui::FromPath(page)));

  // Refused this time, the HTML export asks but opens nothing; the CSV export, chosen by filter
  // row 1, asks nothing, so the counts end at two questions and one URL.
  user.WillAnswer(false);
  user.WillChoose(page, 0);
  form->KE1->trigger();
  user.WillChoose(dir_.dir() / "figures.csv", 1);
  form->KE1->trigger();
  EXPECT_EQ(user.Questions.size(), 2U);  // none for the CSV file
  EXPECT_EQ(user.OpenedUrls.size(), 1U);
  EXPECT_TRUE(user.Messages.empty());
}

TEST_F(WorkbenchTest, TheQuestionShowsAHostileNameAsPlainText) {
  // The real box: no one answers it in the user's place.
  App().SetQuestionResponder({});
  App().SetMessageResponder({});
  const QString text = Q("<b>bold</b>\n<img src=x>");
  bool seen = false;
  // The zero-delay timer fires inside the box's modal loop; it checks that the text stays literal
  // under plain-text format and clicks No, which is why Ask returns false, and seen proves the
  // check ran.
  QTimer::singleShot(0, [&seen] {
    auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
    ASSERT_NE(box, nullptr);
    seen = true;
    EXPECT_EQ(box->textFormat(), Qt::PlainText);
    EXPECT_EQ(box->text(), Q("<b>bold</b>\n<img src=x>"));
    box->button(QMessageBox::No)->click();
  });
  EXPECT_FALSE(App().Ask(text));
  EXPECT_TRUE(seen);
}

TEST_F(WorkbenchTest, ADamagedArchiveAndItsMemberAreNamedInJapanese) {
  App().Guard([this] { form->OpenLogs({MadeArchives() / "cut.zip"}); });
  const QString cut = ui::FromPath(MadeArchives() / "cut.zip");
  // The box holds two lines, the member's reason and then the archive's; startsWith leaves free
  // whatever follows the known words.
  const QStringList lines = OnlyError().split(QLatin1Char('\n'));
  ASSERT_EQ(lines.size(), 2);
  // A member is named as the archive's path, a colon, then the member's path inside it, before the
  // reason.
  EXPECT_TRUE(lines[0].startsWith(cut + Q(":1997/12月.log: 最後まで読めません: "))) << lines[0].toStdString();
  EXPECT_TRUE(lines[1].startsWith(cut + Q(": 書庫が壊れているか、途中で切れています: 途中で切れています")))
      << lines[1].toStdString();
}

// A folder that holds no log says so, and names what it passed over,
// rather than an empty box.
TEST_F(WorkbenchTest, AFolderWithoutALogIsNamedInJapanese) {
  App().Guard([this] { form->OpenLogs({MadeArchives() / "notes"}); });
  EXPECT_EQ(OnlyError(), ui::FromPath(MadeArchives() / "notes") +
                             Q(": このﾌｫﾙﾀﾞにはﾛｸﾞも書庫もありません(読まなかったﾌｧｲﾙ 1 件: readme.md)."));
}

TEST_F(WorkbenchTest, AnUnsupportedMethodIsNamedInJapanese) {
  App().Guard([this] { form->OpenLogs({MadeArchives() / "lh1.lzh"}); });
  EXPECT_EQ(OnlyError(), ui::FromPath(MadeArchives() / "lh1.lzh") +
                             Q(":old.log: 最後まで読めません: 対応していない圧縮方式です(lzh -lh1-)."));
}

struct ReasonCase {
  std::string Name;
  std::string English;
  std::string Japanese;
  friend void PrintTo(const ReasonCase& c, std::ostream* out) { *out << c.Name; }
};

class JapaneseReasonTest : public ::testing::TestWithParam<ReasonCase> {};

TEST_P(JapaneseReasonTest, InOneTable) {
  // JapaneseReason maps English reasons through one table: groups such as counts, file lists and
  // line numbers carry over, "and 2 more" becomes a Japanese count, MemberCrc drops the CRC
  // values, and text that no entry matches stays in English, whole or after a known head.
  EXPECT_EQ(JapaneseReason(GetParam().English), GetParam().Japanese);
}

INSTANTIATE_TEST_SUITE_P(
    Reasons, JapaneseReasonTest,
    ::testing::Values(
        ReasonCase{"SystemWords", "Permission denied", "ｱｸｾｽが許可されていません"},
        ReasonCase{"ReadError", "read error: Input/output error", "読み込みｴﾗｰ: 入出力ｴﾗｰです"},
        ReasonCase{"Encrypted", "encrypted; extract it first", "暗号化されています。先に展開してください"},
        ReasonCase{"FolderWithoutALog", "no log or archive in this folder (2 files passed over: a.md, 'b c.md')",
                   "このﾌｫﾙﾀﾞにはﾛｸﾞも書庫もありません(読まなかったﾌｧｲﾙ 2 件: a.md, 'b c.md')"},
        ReasonCase{"FolderWithoutALogOfMany",
                   "no log or archive in this folder (5 files passed over: a.md, b.md, c.md and 2 more)",
                   "このﾌｫﾙﾀﾞにはﾛｸﾞも書庫もありません(読まなかったﾌｧｲﾙ 5 件: a.md, b.md, c.md ほか 2 件)"},
        ReasonCase{"Nested", "an archive nested deeper than 4 levels, not read",
                   "4 段より深く入れ子になった書庫です。読みません"},
        ReasonCase{"Compressed", "gzip data: CRC mismatch", "gzip のﾃﾞｰﾀ: CRC が合いません"},
        ReasonCase{"Followed", "followed by bytes that are no bzip2 data (bzip2 data damaged: no bzip2 stream header)",
                   "bzip2 のﾃﾞｰﾀの後に、bzip2 でないﾊﾞｲﾄが続いています(bzip2 のﾃﾞｰﾀが壊れています: ｽﾄﾘｰﾑの頭がありません)"},
        ReasonCase{"Encoding", "invalid UTF-8 at line 12, byte offset 345",
                   "UTF-8 として正しくありません(12 行目、先頭から 345 ﾊﾞｲﾄ目)"},
        ReasonCase{"MemberCrc", "cannot be read to its end: ZIP bad CRC: 0x252912b1 should be 0x1",
                   "最後まで読めません: CRC が合いません"},
        // A group's own "%2" stays text; words no table knows stay as they are.
        ReasonCase{"PercentInAGroup", "gzip data damaged: 50%2 odd", "gzip のﾃﾞｰﾀが壊れています: 50%2 odd"},
        ReasonCase{"Unknown", "something new", "something new"},
        ReasonCase{"UnknownAfterAHead", "damaged or cut short: Odd thing",
                   "書庫が壊れているか、途中で切れています: Odd thing"}),
    CaseName{});

TEST(JapaneseWordsTest, CloseCallsAndNearMisses) {
  EXPECT_EQ(JapaneseCloseCall("the bytes are valid EUC-JP too, but only 10% two-byte characters would be kana"),
            "文字ｺｰﾄﾞの判定は僅差でした。EUC-JP としても読めますが、Shift-JIS として読みました");
  EXPECT_EQ(JapaneseCloseCall("the bytes are valid UTF-8 too, but only 5% characters beyond ASCII"),
            "文字ｺｰﾄﾞの判定は僅差でした。UTF-8 としても読めますが、Shift-JIS として読みました");
  ReadingSummary summary;
  summary.NearMisses = {{"a.log", 3}, {"<b>.log", 40}};
  summary.NearMissCount = 7;
  // NearMisses lists two of seven, so the last line counts the other 7 - 2 = 5; passing false
  // drops the file name from each line.
  EXPECT_EQ(JapaneseNearMissListing(summary, true),
            (std::vector<std::string>{"a.log: 3 行目", "<b>.log: 40 行目", "ほかに 5 行"}));
  EXPECT_EQ(JapaneseNearMissListing(summary, false)[0], "3 行目");
}

}  // namespace
}  // namespace zunkaro::testing
