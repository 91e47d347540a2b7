// The main form as the user meets it: at start, through its keys from every
// view, and through the open-log and version commands.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCoreApplication>
#include <QFontInfo>
#include <QTabWidget>
#include <QTest>

#include <filesystem>
#include <memory>
#include <string>
#include <stdexcept>

#include "app/result_tables.hpp"
#include "form_fixture.hpp"
#include "support/case_name.hpp"

namespace zunkaro::testing {
namespace {

namespace fs = std::filesystem;

const fs::path kWorkedExample = ZUNKARO_FIXTURES "/worked-example.log";
const fs::path kSample = ZUNKARO_SAMPLES "/sample.log";

// The open log files of this process.
bool IsOpen(const fs::path& file) {
  for (const auto& fd : fs::directory_iterator("/proc/self/fd")) {
    std::error_code error;
    if (fs::read_symlink(fd.path(), error) == file) {
      return true;
    }
  }
  return false;
}

using MainFormTest = FormTest;

TEST_F(MainFormTest, StartsEmptyWithItsCaptionPlaceAndFonts) {
  EXPECT_EQ(form->Caption(), Q("Zunkaro"));
  EXPECT_EQ(form->Memo1->Lines().Count(), 0U);
  EXPECT_EQ(form->MessageCount, 0);
  EXPECT_EQ(form->UserCount, 0);
  // The designed place; larger for the ranking (placement_test).
  EXPECT_EQ(form->Bounds().topLeft(), QPoint(220, 112));

  // The report is a tab of the client area, after the ranking shown first, and keeps both scroll bars.
  EXPECT_TRUE(form->centralWidget()->isAncestorOf(form->Memo1));
  EXPECT_EQ(form->Tabs1->currentWidget(), form->Ranking1);
  EXPECT_EQ(form->Memo1->horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);
  EXPECT_EQ(form->Memo1->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);

  // "ＭＳ Ｐゴシック" and "ＭＳ ゴシック" are found as the IPA faces, 12 pixels high.
  const QFontInfo formFont(form->font());
  EXPECT_EQ(formFont.family(), Q("IPAPGothic"));
  EXPECT_EQ(formFont.pixelSize(), 12);
  const QFontInfo viewFont(form->Memo1->font());
  EXPECT_EQ(viewFont.family(), Q("IPAGothic"));
  EXPECT_EQ(viewFont.pixelSize(), 12);
  EXPECT_FALSE(viewFont.bold());
  EXPECT_FALSE(viewFont.italic());
}

TEST_F(MainFormTest, QtIsGivenNoCommandLine) {
  // The program's arguments never reach Qt: its own options are not taken.
  EXPECT_EQ(QCoreApplication::arguments(), QStringList{Q("zunkaro")});
}

// The keys work wherever the focus is in the window: Ctrl+O opens, Ctrl+S
// saves the report shown from every view's tab, Ctrl+E exports once there
// is a report to export; the greyed help items do nothing.
TEST_F(MainFormTest, TheKeysWorkFromEveryView) {
  form->show();
  form->activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(form.get()));
  const auto press = [&](Qt::Key key) {
    QWidget* focus = QApplication::focusWidget();
    QTest::keyClick(focus != nullptr ? focus : form.get(), key, Qt::ControlModifier);
  };
  press(Qt::Key_E);
  EXPECT_TRUE(user.Dialogs.empty());
  form->KC1->trigger();
  form->KK1->trigger();
  EXPECT_TRUE(user.Dialogs.empty());
  EXPECT_TRUE(user.Messages.empty());

  user.WillChoose(kWorkedExample);
  press(Qt::Key_O);
  ASSERT_EQ(user.Dialogs.size(), 1U);
  EXPECT_EQ(user.Dialogs[0].Kind, ui::FileDialogKind::kOpen);
  ASSERT_EQ(ViewLines(), ReportOf(kWorkedExample));

  const TempFile scratch("");
  ASSERT_FALSE(form->Views().empty());
  int tab = 0;
  for (const std::unique_ptr<ResultPane>& view : form->Views()) {
    SCOPED_TRACE(form->Tabs1->tabText(tab).toStdString());
    form->Tabs1->setCurrentWidget(&view->Page());
    view->Page().setFocus();
    const fs::path saved = scratch.dir() / ("report" + std::to_string(tab++) + ".txt");
    user.WillChoose(saved);
    press(Qt::Key_S);
    EXPECT_EQ(user.Dialogs.back().Kind, ui::FileDialogKind::kSave);
    EXPECT_EQ(ReadFileBytes(saved), AsFile(ReportOf(kWorkedExample)));
  }
  user.WillCancel();
  const std::size_t dialogs = user.Dialogs.size();
  press(Qt::Key_E);
  ASSERT_EQ(user.Dialogs.size(), dialogs + 1);
  EXPECT_EQ(user.Dialogs.back().Title, Q("集計結果をｴｸｽﾎﾟｰﾄ"));
}

TEST_F(MainFormTest, OpenShowsTheReportUnderTheLogsCaption) {
  Open(kWorkedExample);
  EXPECT_EQ(form->Caption(), Q("Zunkaro - ") + ui::FromPath(kWorkedExample));
  EXPECT_EQ(ViewLines(), ReportOf(kWorkedExample));
  EXPECT_TRUE(user.Messages.empty());
  EXPECT_FALSE(IsOpen(kWorkedExample));
}

TEST_F(MainFormTest, CancelKeepsCaptionReportAndResults) {
  Open(kWorkedExample);
  const std::vector<std::string> report = ViewLines();
  const std::int64_t users = form->UserCount;
  user.WillCancel();
  form->KO1->trigger();
  EXPECT_EQ(form->Caption(), Q("Zunkaro - ") + ui::FromPath(kWorkedExample));
  EXPECT_EQ(ViewLines(), report);
  EXPECT_EQ(form->UserCount, users);
}

TEST_F(MainFormTest, EachLogGivesItsOwnReportAlone) {
  Open(kWorkedExample);
  Open(kSample);
  EXPECT_EQ(ViewLines(), ReportOf(kSample));
  EXPECT_EQ(form->Caption(), Q("Zunkaro - ") + ui::FromPath(kSample));
  Open(kSample);
  EXPECT_EQ(ViewLines(), ReportOf(kSample));
  Open(kWorkedExample);
  EXPECT_EQ(ViewLines(), ReportOf(kWorkedExample));
}

TEST_F(MainFormTest, LogWithoutMessagesSaysSoOnceAfterClosingIt) {
  Open(kWorkedExample);
  const TempFile log("no header here\n \b\nnor here\n");
  user.WhileMessageShown = [&](const ui::MessageRequest&) {
    EXPECT_FALSE(IsOpen(log.path())) << "the log is still open";
    EXPECT_EQ(form->Caption(), Q("Zunkaro - ") + ui::FromPath(log.path()));
  };
  Open(log.path());
  ASSERT_EQ(user.Messages.size(), 1U);
  EXPECT_EQ(user.Messages[0].Kind, ui::MessageKind::kPlain);
  EXPECT_EQ(user.Messages[0].Caption, Q("Zunkaro"));
  EXPECT_EQ(user.Messages[0].Text, Q("Cannot find messages."));
  EXPECT_EQ(form->Memo1->Lines().Count(), 0U);
  EXPECT_EQ(form->MessageCount, 0);
  EXPECT_EQ(form->UserCount, 0);
}

TEST_F(MainFormTest, LastChosenPathAndRowOfferedAgain) {
  user.WillChoose(kWorkedExample, 2);
  form->KO1->trigger();
  user.WillCancel();
  form->KO1->trigger();
  user.WillCancel();
  form->KO1->trigger();
  ASSERT_EQ(user.Dialogs.size(), 3U);
  for (std::size_t i : {1U, 2U}) {
    EXPECT_EQ(user.Dialogs[i].FileName, kWorkedExample);
    EXPECT_EQ(user.Dialogs[i].FilterIndex, 2U);
  }
}

// What the core refuses reaches the user in the error box, and the program
// runs on; what the command did before stays done.
struct ReadErrorCase {
  std::string Name;
  std::function<fs::path(const fs::path& emptyDirectory)> Log;
  std::string Reason;

  friend void PrintTo(const ReadErrorCase& c, std::ostream* out) { *out << c.Name; }
};

class ReadErrorTest : public FormTest, public ::testing::WithParamInterface<ReadErrorCase> {};

TEST_P(ReadErrorTest, ShownWithPathAndReason) {
  const TempFile scratch("");
  const fs::path log = GetParam().Log(scratch.dir() / "empty");
  Open(kWorkedExample);
  Open(log);

  ASSERT_EQ(user.Messages.size(), 1U);
  EXPECT_EQ(user.Messages[0].Kind, ui::MessageKind::kError);
  EXPECT_EQ(user.Messages[0].Caption, Q("Zunkaro"));
  const QString text = user.Messages[0].Text;
  EXPECT_TRUE(text.startsWith(ui::FromPath(log) + Q(": "))) << text.toStdString();
  EXPECT_TRUE(text.contains(QString::fromStdString(GetParam().Reason))) << text.toStdString();
  EXPECT_TRUE(text.endsWith(Q("."))) << text.toStdString();
  // The caption and the cleared view came before the reading.
  EXPECT_EQ(form->Caption(), Q("Zunkaro - ") + ui::FromPath(log));
  EXPECT_EQ(form->Memo1->Lines().Count(), 0U);

  Open(kSample);
  EXPECT_EQ(ViewLines(), ReportOf(kSample));
}

INSTANTIATE_TEST_SUITE_P(
    Logs, ReadErrorTest,
    ::testing::Values(
        ReadErrorCase{"Missing", [](const fs::path& dir) { return dir / "missing.log"; },
                      "ﾌｧｲﾙまたはﾌｫﾙﾀﾞがありません"},
        ReadErrorCase{"Device", [](const fs::path&) { return fs::path("/dev/zero"); },
                      "装置です。ﾛｸﾞﾌｧｲﾙではありません"}),
    CaseName{});

TEST_F(MainFormTest, VersionMessage) {
  form->KA1->trigger();
  ASSERT_EQ(user.Messages.size(), 1U);
  EXPECT_EQ(user.Messages[0].Kind, ui::MessageKind::kPlain);
  EXPECT_EQ(user.Messages[0].Caption, Q("Zunkaro"));
  const QStringList lines = user.Messages[0].Text.split(QLatin1Char('\n'));
  ASSERT_EQ(lines.size(), 2);
  EXPECT_EQ(lines[0], Q("Zunkaro Version 0.30β2"));
  EXPECT_FALSE(lines[1].isEmpty());
  EXPECT_FALSE(lines[1].contains(QChar(0xFFFD)));
}

TEST(ApplicationTest, StartUpFailureShownInErrorBoxAndExitCodeStillZero) {
  FakeUser user;
  const int code = App().Run([](ui::Application&) { throw std::runtime_error("no memory for the form"); });
  EXPECT_EQ(code, 0);
  ASSERT_EQ(user.Messages.size(), 1U);
  EXPECT_EQ(user.Messages[0].Kind, ui::MessageKind::kError);
  EXPECT_EQ(user.Messages[0].Caption, Q("Zunkaro"));
  EXPECT_EQ(user.Messages[0].Text, Q("no memory for the form."));
}

}  // namespace
}  // namespace zunkaro::testing
