// What a desktop user meets beyond the menu's four commands: several logs
// as one report, drops, keys, the recent logs and the window's settings,
// the export and the status line.
#include <gtest/gtest.h>

#include <QDropEvent>
#include <QLabel>
#include <QMenu>
#include <QMessageBox>
#include <QMimeData>
#include <QScreen>
#include <QSignalSpy>
#include <QTest>
#include <QToolButton>
#include <QUrl>
#include <QWheelEvent>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "app/export_file.hpp"
#include "cli/report_command.hpp"
#include "app/window_settings.hpp"
#include "core/log_tally.hpp"
#include "run/run.hpp"
#include "ui/progress_dialog.hpp"
#include "export/result_view.hpp"
#include "export/write_report.hpp"
#include "form_fixture.hpp"
#include "support/case_name.hpp"
#include "support/made_archives.hpp"
#include "ui/error.hpp"

namespace zunkaro::testing {
namespace {

namespace fs = std::filesystem;

const fs::path kWorkedExample = ZUNKARO_FIXTURES "/worked-example.log";
const fs::path kSample = ZUNKARO_SAMPLES "/sample.log";

// A log of `posts` messages by `id`, each of `chars` characters.
std::string LogBy(const char* id, const char* handle, int posts, int chars) {
  LogBuilder log;
  for (int i = 0; i < posts; ++i) {
    log.LongHeader(i + 1, id, handle, "t").BodyOfChars(chars).Separator();
  }
  return log.Bytes();
}

// The merged report of `logs` as the core's archive tally gives it, which
// `zunkaro-report --merge` prints.
std::vector<std::string> MergedReportOf(const std::vector<fs::path>& logs) {
  ForumTally merged;
  for (const fs::path& log : logs) {
    merged.Append(PlainTallyOf(log));
  }
  merged.Rank();
  StringLines lines;
  WriteReport(merged.Report(), lines);
  return lines.lines();
}

class DesktopTest : public FormTest {
 protected:
  DesktopTest()
      : a_(LogBy("AAA00001", "alpha", 2, 10), "a.log"),
        b_(LogBy("BBB00002", "beta", 3, 40) + LogBy("AAA00001", "alpha2", 1, 5), "b.log") {}

  [[nodiscard]] std::vector<fs::path> Two() const { return {a_.path(), b_.path()}; }

  // Drops `data` on the form, as a file manager would, and lets the event
  // loop open what was dropped.
  void Drop(const QMimeData& data) {
    form->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(form.get()));
    const QPoint at = form->rect().center();
    QDragEnterEvent enter(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(form.get(), &enter);
    QDropEvent drop(QPointF(at), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(form.get(), &drop);
    dropTaken = drop.isAccepted();
    QCoreApplication::processEvents();
  }

  // Presses `key` with Ctrl in the shown, active window, on the tab shown.
  void CtrlKey(Qt::Key key) {
    form->show();
    form->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(form.get()));
    QTest::keyClick(form->Tabs1->currentWidget(), key, Qt::ControlModifier);
  }

  // The open command on `logs`, its errors in the error box.
  void OpenAll(const std::vector<fs::path>& logs) {
    App().Guard([this, &logs] { form->OpenLogs(logs); });
  }

  [[nodiscard]] QString Status() const { return form->StatusText1->text(); }

  TempFile a_;
  TempFile b_;
  bool dropTaken = false;
};

TEST_F(DesktopTest, SeveralLogsChosenTogetherShowOneMergedReport) {
  user.WillChooseSeveral(Two());
  form->KO1->trigger();
  ASSERT_EQ(user.Dialogs.size(), 1U);
  EXPECT_TRUE(user.Dialogs[0].Several);

  EXPECT_EQ(ViewLines(), MergedReportOf(Two()));
  EXPECT_NE(ViewLines(), ReportOf(a_.path()));
  EXPECT_EQ(form->Caption(), Q("Zunkaro - a.log + b.log"));
  EXPECT_EQ(form->OpenLogsShown(), Two());
  EXPECT_EQ(user.Readings, 1);  // read on the worker, with progress
  EXPECT_TRUE(user.Messages.empty());
  // 6 messages by 2 users over 2 logs, all in Shift-JIS.
  EXPECT_EQ(Status(), Q("shift-jis  発言 6 (集計 6, 発言者削除 0, SYSOP削除 0)  ﾕｰｻﾞｰ 2  ﾛｸﾞ 2"));
}

TEST_F(DesktopTest, LogsHaveNoMessageLimit) {
  // One log of more than 65000 messages is shown, alone and merged.
  const TempFile big(LogOfUsers(65001), "big.log");
  Open(big.path());
  EXPECT_TRUE(user.Messages.empty());
  EXPECT_EQ(ViewLines(), MergedReportOf({big.path()}));
  EXPECT_EQ(form->MessageCount, 65001);
  EXPECT_EQ(form->Caption(), Q("Zunkaro - ") + ui::FromPath(big.path()));

  OpenAll({big.path(), a_.path()});
  EXPECT_EQ(ViewLines(), MergedReportOf({big.path(), a_.path()}));
  EXPECT_EQ(form->Summary().Counts.All, 65003);
}

TEST_F(DesktopTest, ManyLogsAreNamedInShort) {
  EXPECT_EQ(ShortNameOf({"/x/a.log"}), "a.log");
  EXPECT_EQ(ShortNameOf({"/x/a.log", "/y/b.log", "c.log"}), "a.log + b.log + c.log");
  EXPECT_EQ(ShortNameOf({"/x/f1.log", "f2.log", "f3.log", "/z/f4.log"}), "4 logs: f1.log \u2026 f4.log");
}

TEST_F(DesktopTest, ALogThatCannotBeReadIsLeftOutAndNamed) {
  const fs::path missing = a_.dir() / "missing.log";
  OpenAll({a_.path(), missing, b_.path()});
  EXPECT_EQ(ViewLines(), MergedReportOf(Two()));
  ASSERT_EQ(user.Messages.size(), 1U);
  EXPECT_EQ(user.Messages[0].Kind, ui::MessageKind::kError);
  EXPECT_EQ(user.Messages[0].Text, ui::FromPath(missing) + Q(": ﾌｧｲﾙまたはﾌｫﾙﾀﾞがありません."));
  EXPECT_EQ(Status().contains(Q("ﾛｸﾞ 2")), true);
}

// One line for each of hundreds of logs that cannot be read: the box shows
// the first 20 and how many more, the whole behind its details button, and
// stays on the screen with its button. 20 lines stay whole.
TEST_F(DesktopTest, AnErrorOfManyLinesKeepsItsBoxOnTheScreen) {
  std::vector<fs::path> missing;
  QStringList lines;
  for (int i = 0; i < 500; ++i) {
    missing.push_back(a_.dir() / ("missing" + std::to_string(i) + ".log"));
    lines << ui::FromPath(missing.back()) + Q(": ﾌｧｲﾙまたはﾌｫﾙﾀﾞがありません");
  }
  OpenAll(missing);
  ASSERT_EQ(user.Messages.size(), 1U);
  const ui::MessageRequest& error = user.Messages[0];
  EXPECT_EQ(error.Kind, ui::MessageKind::kError);
  EXPECT_EQ(error.Text, QStringList(lines.mid(0, 20)).join(QLatin1Char('\n')) + Q("\n…ほか 480 件"));
  EXPECT_EQ(error.DetailedText, lines.join(QLatin1Char('\n')) + Q("."));

  const std::unique_ptr<QMessageBox> box = ui::MessageBoxOf(error);
  box->show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(box.get()));
  const QRect screen = box->screen()->availableGeometry();
  EXPECT_LE(box->frameGeometry().height(), screen.height());
  EXPECT_EQ(box->detailedText(), error.DetailedText);
  const QAbstractButton* ok = box->button(QMessageBox::Ok);
  ASSERT_NE(ok, nullptr);
  EXPECT_TRUE(screen.contains(QRect(ok->mapToGlobal(QPoint(0, 0)), ok->size()))) << ok->mapToGlobal(QPoint(0, 0)).y();

  lines = lines.mid(0, 20);
  App().Guard([&lines] { throw ui::Error(lines.join(QLatin1Char('\n')).toStdString()); });
  ASSERT_EQ(user.Messages.size(), 2U);
  EXPECT_EQ(user.Messages[1].Text, lines.join(QLatin1Char('\n')) + Q("."));
  EXPECT_EQ(user.Messages[1].DetailedText, QString());
}

TEST_F(DesktopTest, ACancelledReadingLeavesTheReportAndCaption) {
  Open(kWorkedExample);
  const std::vector<std::string> before = ViewLines();
  const QString caption = form->Caption();
  const QString status = Status();

  user.WillCancelReading();
  const int readings = user.Readings;
  OpenAll(Two());
  EXPECT_EQ(user.Readings, readings + 1);
  EXPECT_EQ(ViewLines(), before);
  EXPECT_EQ(form->Caption(), caption);
  EXPECT_EQ(Status(), status);
  EXPECT_EQ(form->OpenLogsShown(), std::vector<fs::path>{kWorkedExample});
  EXPECT_TRUE(user.Messages.empty());
}

// A pipe whose writer never comes holds the reading in open(2), where no
// cancel reaches it: the window comes back within a second or so all the
// same, with the report and the caption as they were.
TEST_F(DesktopTest, ACancelReachesAReadingThatWaits) {
  Open(kWorkedExample);
  const std::vector<std::string> before = ViewLines();
  const QString caption = form->Caption();
  const fs::path pipe = a_.dir() / "pipe.log";
  ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);

  std::thread canceller;
  App().SetProgressResponder([&canceller](ui::WorkWatch& watch) {
    // The user cancels once the reading has begun to wait.
    canceller = std::thread([&watch] {
      std::this_thread::sleep_for(std::chrono::milliseconds(300));
      watch.Cancel();
    });
  });
  const auto start = std::chrono::steady_clock::now();
  OpenAll({pipe});
  const auto waited = std::chrono::steady_clock::now() - start;
  canceller.join();
  EXPECT_LT(waited, std::chrono::seconds(5));
  EXPECT_EQ(ViewLines(), before);
  EXPECT_EQ(form->Caption(), caption);
  EXPECT_TRUE(user.Messages.empty());

  // The writer comes at last, and the reading left behind ends.
  const int writer = ::open(pipe.c_str(), O_WRONLY);
  ASSERT_GE(writer, 0);
  ::close(writer);
}

TEST_F(DesktopTest, DroppedFilesOpenAsTheOpenCommandWould) {
  QMimeData one;
  one.setUrls({QUrl::fromLocalFile(ui::FromPath(kWorkedExample))});
  Drop(one);
  EXPECT_TRUE(dropTaken);
  EXPECT_EQ(ViewLines(), ReportOf(kWorkedExample));
  EXPECT_EQ(form->Caption(), Q("Zunkaro - ") + ui::FromPath(kWorkedExample));
  EXPECT_EQ(form->OpenDialog1->FileName(), kWorkedExample);

  QMimeData two;
  two.setUrls({QUrl::fromLocalFile(ui::FromPath(a_.path())), QUrl(Q("https://example.com/x.log")),
               QUrl::fromLocalFile(ui::FromPath(b_.path()))});
  Drop(two);
  EXPECT_EQ(ViewLines(), MergedReportOf(Two()));  // the web address is not a file: left out
}

TEST_F(DesktopTest, FoldersAndArchivesShowTheMergedReportOfTheirLogs) {
  // The sample log cut in three, in a folder, a ZIP of LZH files and a
  // tarball, and compressed whole: each gives the sample's report.
  const std::vector<std::string> sample = ReportOf(kSample);
  user.WillChoose(MadeArchives() / "years.zip");
  form->KO1->trigger();
  EXPECT_EQ(ViewLines(), sample);
  EXPECT_EQ(form->Caption(), Q("Zunkaro - years.zip"));
  EXPECT_TRUE(Status().endsWith(Q("ﾛｸﾞ 3")));

  QMimeData folder;
  folder.setUrls({QUrl::fromLocalFile(ui::FromPath(MadeArchives() / "tree"))});
  Drop(folder);
  EXPECT_EQ(ViewLines(), sample);
  EXPECT_EQ(form->Caption(), Q("Zunkaro - tree"));

  for (const char* name : {"forum.tar.gz", "sample.log.gz"}) {
    OpenAll({MadeArchives() / name});
    EXPECT_EQ(ViewLines(), sample) << name;
  }
  EXPECT_EQ(user.Readings, 4);  // each on the worker, with progress
  EXPECT_TRUE(user.Messages.empty());
}

TEST_F(DesktopTest, AFolderWithoutLogsIsNamedAndTheReportStays) {
  Open(kWorkedExample);
  const fs::path empty = a_.dir() / "empty";
  fs::create_directory(empty);
  Open(empty);
  ASSERT_EQ(user.Messages.size(), 1U);
  EXPECT_EQ(user.Messages[0].Kind, ui::MessageKind::kError);
  EXPECT_EQ(user.Messages[0].Text, ui::FromPath(empty) + Q(": このﾌｫﾙﾀﾞにはﾛｸﾞも書庫もありません."));
  EXPECT_EQ(ViewLines(), ReportOf(kWorkedExample));
  EXPECT_EQ(form->Caption(), Q("Zunkaro - ") + ui::FromPath(kWorkedExample));
}

TEST_F(DesktopTest, DropsOfTextOrWebAddressesAreIgnored) {
  Open(kWorkedExample);
  const std::vector<std::string> before = ViewLines();
  QMimeData text;
  text.setText(ui::FromPath(a_.path()));
  Drop(text);
  EXPECT_FALSE(dropTaken);
  QMimeData web;
  web.setUrls({QUrl(Q("https://example.com/a.log"))});
  Drop(web);
  EXPECT_FALSE(dropTaken);
  EXPECT_EQ(ViewLines(), before);
  EXPECT_TRUE(user.Messages.empty());
}

TEST_F(DesktopTest, KeysRunTheCommands) {
  user.WillCancel();
  CtrlKey(Qt::Key_O);
  ASSERT_EQ(user.Dialogs.size(), 1U);
  EXPECT_EQ(user.Dialogs[0].Kind, ui::FileDialogKind::kOpen);

  CtrlKey(Qt::Key_E);  // nothing to export yet: greyed, no dialog
  EXPECT_EQ(user.Dialogs.size(), 1U);

  Open(kWorkedExample);
  user.WillCancel();
  CtrlKey(Qt::Key_S);
  user.WillCancel();
  CtrlKey(Qt::Key_E);
  ASSERT_EQ(user.Dialogs.size(), 4U);
  EXPECT_EQ(user.Dialogs[2].Title, Q("集計結果をﾌｧｲﾙに保存"));
  EXPECT_EQ(user.Dialogs[3].Title, Q("集計結果をｴｸｽﾎﾟｰﾄ"));

  // Ctrl+S saves the report from every tab, the report's or not.
  for (int tab = 0; tab < form->Tabs1->count(); ++tab) {
    SCOPED_TRACE(form->Tabs1->tabText(tab).toStdString());
    form->Tabs1->setCurrentIndex(tab);
    user.WillCancel();
    CtrlKey(Qt::Key_S);
    ASSERT_EQ(user.Dialogs.size(), 5U + static_cast<std::size_t>(tab));
    EXPECT_EQ(user.Dialogs.back().Title, Q("集計結果をﾌｧｲﾙに保存"));
  }
}

TEST_F(DesktopTest, CtrlQExitsAtOnce) {
  EXPECT_EXIT(
      {
        CtrlKey(Qt::Key_Q);
        std::exit(3);  // not reached
      },
      ::testing::ExitedWithCode(0), "");
}

TEST_F(DesktopTest, ZoomKeysAndCtrlWheelKeepTheColumns) {
  Open(kWorkedExample);
  const int cell = form->Memo1->CellWidth();
  CtrlKey(Qt::Key_Plus);
  CtrlKey(Qt::Key_Equal);
  EXPECT_EQ(form->Memo1->Zoom(), 2);
  EXPECT_EQ(QFontInfo(form->Memo1->font()).pixelSize(), 16);
  EXPECT_GT(form->Memo1->CellWidth(), cell);
  // A full-width character still takes two cells: the columns line up.
  const QFontMetrics metrics(form->Memo1->font());
  EXPECT_EQ(metrics.horizontalAdvance(Q("集")), 2 * form->Memo1->CellWidth());

  CtrlKey(Qt::Key_Minus);
  EXPECT_EQ(form->Memo1->Zoom(), 1);
  CtrlKey(Qt::Key_0);
  EXPECT_EQ(form->Memo1->Zoom(), 0);
  EXPECT_EQ(form->Memo1->CellWidth(), cell);

  const QPointF at(10, 10);
  QWheelEvent up(at, at, QPoint(), QPoint(0, 120), Qt::NoButton, Qt::ControlModifier,
                 Qt::NoScrollPhase, false);
  QCoreApplication::sendEvent(form->Memo1->viewport(), &up);
  EXPECT_EQ(form->Memo1->Zoom(), 1);
  QWheelEvent scroll(at, at, QPoint(), QPoint(0, -120), Qt::NoButton, Qt::NoModifier,
                     Qt::NoScrollPhase, false);
  QCoreApplication::sendEvent(form->Memo1->viewport(), &scroll);
  EXPECT_EQ(form->Memo1->Zoom(), 1);  // the wheel alone scrolls

  for (int i = 0; i < 40; ++i) {
    form->Memo1->ZoomBy(-1);
  }
  EXPECT_EQ(form->Memo1->Zoom(), ui::TextView::kZoomOut);
}

TEST_F(DesktopTest, StatusLineCountsDeletionsAndListsNearMisses) {
  // The worked example with its first header mangled by a tab, and a log of
  // a SYSOP deletion and a message deleted by its poster.
  std::string mangled = ReadFileBytes(kWorkedExample);
  const std::size_t gap = mangled.find("   AAA00001");
  ASSERT_NE(gap, std::string::npos);
  mangled.replace(gap, 3, " \t");
  const TempFile nearMiss(mangled, "near.log");
  Open(nearMiss.path());
  EXPECT_TRUE(form->NearMiss1->isVisibleTo(form.get()));
  EXPECT_EQ(form->NearMiss1->text(), Q("見出しに似た行 1"));
  form->NearMiss1->click();
  ASSERT_EQ(user.Messages.size(), 1U);
  EXPECT_EQ(user.Messages[0].Details, Q("3 行目\n"));

  Open(kSample);
  EXPECT_FALSE(form->NearMiss1->isVisibleTo(form.get()));
  const ReadingSummary& found = form->Summary();
  EXPECT_EQ(found.Counts.All, form->MessageCount);
  EXPECT_GT(found.Counts.SysopDeleted, 0);
  EXPECT_EQ(Status(), Q("shift-jis  発言 %1 (集計 %2, 発言者削除 %3, SYSOP削除 %4)  ﾕｰｻﾞｰ %5")
                          .arg(found.Counts.All)
                          .arg(found.Counts.Counted())
                          .arg(found.Counts.PosterDeleted)
                          .arg(found.Counts.SysopDeleted)
                          .arg(form->UserCount));

  // Merged, each line is named by its log.
  OpenAll({nearMiss.path(), kSample});
  form->NearMiss1->click();
  ASSERT_EQ(user.Messages.size(), 2U);
  EXPECT_EQ(user.Messages[1].Details,
            ui::FromPath(nearMiss.path()) + Q(": 3 行目\n"));
}

// Settings in a file of the test's own.
class SettingsTest : public DesktopTest {
 protected:
  SettingsTest() : dir_("", "unused"), file_(ui::FromPath(dir_.dir() / "Zunkaro" / "zunkaro.ini")) {}

  TempFile dir_;
  QString file_;
};

TEST_F(SettingsTest, RecentLogsPlaceAndZoomComeBack) {
  form->UseSettings(file_);
  EXPECT_FALSE(form->KR1->isEnabled());
  Open(kWorkedExample);
  OpenAll(Two());
  form->Memo1->SetZoom(3);
  form->SetBounds(40, 50, 600, 400);
  SaveSettings(file_, form->CurrentSettings());

  auto again = std::make_unique<TForm1>(App());
  again->UseSettings(file_);
  EXPECT_EQ(again->Bounds(), QRect(40, 50, 600, 400));
  EXPECT_EQ(again->Memo1->Zoom(), 3);
  ASSERT_TRUE(again->KR1->isEnabled());
  const QList<QAction*> items = again->KR1->Submenu()->actions();
  ASSERT_EQ(items.size(), 2);
  EXPECT_EQ(items[0]->text(), Q("&1 a.log + b.log"));
  EXPECT_EQ(items[1]->text(), Q("&2 ") + ui::FromPath(kWorkedExample));

  // Each is opened by the open command's road, and becomes the latest.
  items[1]->trigger();
  EXPECT_EQ(again->Caption(), Q("Zunkaro - ") + ui::FromPath(kWorkedExample));
  EXPECT_EQ(again->OpenDialog1->FileName(), kWorkedExample);
  QCoreApplication::processEvents();
  EXPECT_EQ(again->KR1->Submenu()->actions()[0]->text(), Q("&1 ") + ui::FromPath(kWorkedExample));

  // An "&" in a name shows as itself.
  const TempFile amp(ReadFileBytes(kWorkedExample), "R&D.log");
  again->OpenLogs({amp.path()});
  QCoreApplication::processEvents();
  EXPECT_EQ(again->KR1->Submenu()->actions()[0]->text(),
            Q("&1 ") + ui::FromPath(amp.path()).replace(Q("&"), Q("&&")));

  // Nothing but the place, the zoom and the logs is stored: never the report.
  const std::string stored = ReadFileBytes(ui::ToPath(file_));
  EXPECT_EQ(stored.find("KTA"), std::string::npos);
  EXPECT_EQ(stored.find("alpha"), std::string::npos);
}

TEST_F(SettingsTest, TheLastEightLogsAreKept) {
  WindowSettings settings;
  for (int i = 0; i < 10; ++i) {
    settings.AddRecent({fs::path("/logs") / (std::to_string(i) + ".log")});
  }
  settings.AddRecent({"/logs/5.log"});
  ASSERT_EQ(settings.Recent.size(), WindowSettings::kMostRecent);
  EXPECT_EQ(settings.Recent[0], RecentEntry{"/logs/5.log"});
  EXPECT_EQ(settings.Recent[1], RecentEntry{"/logs/9.log"});
  EXPECT_EQ(settings.Recent[7], RecentEntry{"/logs/2.log"});
  SaveSettings(file_, settings);
  EXPECT_EQ(LoadSettings(file_).Recent, settings.Recent);
}

struct DamageCase {
  std::string Name;
  std::string Bytes;  // the settings file; "DIR" makes it a directory
  friend void PrintTo(const DamageCase& c, std::ostream* out) { *out << c.Name; }
};

class DamagedSettingsTest : public SettingsTest, public ::testing::WithParamInterface<DamageCase> {};

TEST_P(DamagedSettingsTest, StartAsIfThereWereNone) {
  const fs::path file = ui::ToPath(file_);
  fs::create_directories(file.parent_path());
  if (GetParam().Bytes == "DIR") {
    fs::create_directories(file);
  } else {
    std::ofstream(file, std::ios::binary) << GetParam().Bytes;
  }
  form->UseSettings(file_);
  EXPECT_EQ(form->Bounds(), TForm1(App()).Bounds());  // as a window without settings
  EXPECT_EQ(form->Memo1->Zoom(), 0);
  EXPECT_FALSE(form->KR1->isEnabled());
  Open(kWorkedExample);  // and the window runs on
  EXPECT_EQ(ViewLines(), ReportOf(kWorkedExample));
  EXPECT_TRUE(user.Messages.empty());
}

INSTANTIATE_TEST_SUITE_P(
    Files, DamagedSettingsTest,
    ::testing::Values(
        DamageCase{"Binary", std::string("\x00\xff\xfe[\x01\x02=\n\x80\x81", 10)},
        DamageCase{"WrongTypes", "[window]\ngeometry=big\n[view]\nzoom=@ByteArray(x)\n[recent]\nsize=-3\n"},
        DamageCase{"OutOfRange", "[window]\ngeometry=@Rect(0 0 -5 -5)\n[view]\nzoom=999\n"
                                 "[recent]\nsize=2\n1\\logs=\n2\\logs=@Invalid()\n"},
        DamageCase{"ADirectory", "DIR"}),
    CaseName{});

struct ChoiceCase {
  std::string Name;
  fs::path Chosen;
  std::size_t Row;
  ExportTarget Expected;
  friend void PrintTo(const ChoiceCase& c, std::ostream* out) { *out << c.Name; }
};

class ExportChoiceTest : public ::testing::TestWithParam<ChoiceCase> {};

TEST_P(ExportChoiceTest, ByTheRowOrTheExtensionTyped) {
  EXPECT_EQ(ChooseExport(GetParam().Chosen, GetParam().Row), GetParam().Expected);
}

INSTANTIATE_TEST_SUITE_P(
    Names, ExportChoiceTest,
    ::testing::Values(
        ChoiceCase{"HtmlRowAddsItsExtension", "/o/r", 0, {ExportFormat::kHtml, "/o/r.html"}},
        ChoiceCase{"ExcelRow", "/o/r", 1, {ExportFormat::kCsvExcel, "/o/r.csv"}},
        ChoiceCase{"Utf8Row", "/o/r", 2, {ExportFormat::kCsvUtf8, "/o/r.csv"}},
        ChoiceCase{"JsonRow", "/o/r", 3, {ExportFormat::kJsonLines, "/o/r.jsonl"}},
        ChoiceCase{"TypedJsonUnderHtml", "/o/r.JSON", 0, {ExportFormat::kJsonLines, "/o/r.JSON"}},
        ChoiceCase{"TypedHtmUnderCsv", "/o/r.htm", 2, {ExportFormat::kHtml, "/o/r.htm"}},
        ChoiceCase{"TypedCsvKeepsUtf8Row", "/o/r.csv", 2, {ExportFormat::kCsvUtf8, "/o/r.csv"}},
        ChoiceCase{"TypedCsvElseForExcel", "/o/r.csv", 3, {ExportFormat::kCsvExcel, "/o/r.csv"}},
        ChoiceCase{"OtherExtensionKeptInRowFormat", "/o/r.txt", 3, {ExportFormat::kJsonLines, "/o/r.txt"}}),
    CaseName{});

// The dialog's rows name each form's extensions as the format table has
// them, the usual one first.
TEST(ExportFilterTest, RowsNameTheirFormsExtensions) {
  EXPECT_EQ(ExportFilter(),
            "HTML \xcd\xdf\xb0\xbc\xde(*.html)|*.html;*.htm|"  // HTML ﾍﾟｰｼﾞ
            "CSV Excel\x97p \xbc\xcc\xc4JIS(*.csv)|*.csv|"      // CSV Excel用 ｼﾌﾄJIS
            "CSV UTF-8(*.csv)|*.csv|"
            "JSON Lines(*.jsonl)|*.jsonl;*.json");
}

// What `zunkaro-report ARGS...` writes on standard output.
std::string CommandOutput(std::vector<std::string> args) {
  std::vector<const char*> argv;
  for (const std::string& arg : args) {
    argv.push_back(arg.c_str());
  }
  std::FILE* out = std::tmpfile();
  std::FILE* err = std::tmpfile();
  (void)RunReportCommand(argv, out, err);
  std::fclose(err);
  return Drain(out);
}

TEST_F(DesktopTest, ExportWritesWhatTheCommandWrites) {
  Open(kSample);
  const fs::path dir = a_.dir();
  const std::string log = kSample.string();
  struct Case {
    const char* Typed;
    std::size_t Row;
    const char* Written;
    std::vector<std::string> Args;
  };
  for (const Case& c : {Case{"page", 0, "page.html", {"--format=html", log}},
                        Case{"excel", 1, "excel.csv", {"--format=csv", "--sjis", log}},
                        Case{"plain.csv", 2, "plain.csv", {"--format=csv", log}},
                        Case{"lines", 3, "lines.jsonl", {"--format=json", log}}}) {
    user.WillChoose(dir / c.Typed, c.Row);
    form->KE1->trigger();
    EXPECT_EQ(ReadFileBytes(dir / c.Written), CommandOutput(c.Args)) << c.Written;
  }
  EXPECT_TRUE(user.Messages.empty());
}

TEST_F(DesktopTest, ExportOfMergedLogsNamesThemInShort) {
  const fs::path dir = a_.dir();

  OpenAll(Two());
  user.WillChoose(dir / "merged.jsonl");
  form->KE1->trigger();
  const std::string json = ReadFileBytes(dir / "merged.jsonl");
  EXPECT_NE(json.find("\"log\":\"a.log + b.log\""), std::string::npos) << json;
  EXPECT_NE(json.find("\"posts\":6"), std::string::npos) << json;
  user.WillChoose(dir / "merged.html");
  form->KE1->trigger();
  EXPECT_NE(ReadFileBytes(dir / "merged.html").find("a.log + b.log"), std::string::npos);
  EXPECT_TRUE(user.Messages.empty());
}

TEST_F(DesktopTest, ExportNeverOverwritesTheOpenLogNorLeavesAHalfFile) {
  OpenAll(Two());
  const std::string log = ReadFileBytes(b_.path());
  user.WillChoose(b_.path(), 0);
  form->KE1->trigger();
  EXPECT_EQ(ReadFileBytes(b_.path()), log);
  ASSERT_EQ(user.Messages.size(), 1U);
  EXPECT_EQ(user.Messages[0].Text,
            Q("ﾌｧｲﾙ ") + ui::FromPath(b_.path()) + Q(" を作成できません: 開いているﾛｸﾞです."));

  const fs::path nowhere = a_.dir() / "no such dir" / "x.html";
  user.WillChoose(nowhere);
  form->KE1->trigger();
  ASSERT_EQ(user.Messages.size(), 2U);
  EXPECT_EQ(user.Messages[1].Text,
            Q("ﾌｧｲﾙ ") + ui::FromPath(nowhere) + Q(" を作成できません: ﾌｧｲﾙまたはﾌｫﾙﾀﾞがありません."));
}

}  // namespace
}  // namespace zunkaro::testing
