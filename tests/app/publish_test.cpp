// Publishing from the window: the page exported with a title and the key
// of the pseudonyms is the command's page of the same inputs and options,
// byte for byte; the key is asked for, kept for the run and never written
// to the settings; and the views shown under pseudonyms name nobody.
#include <gtest/gtest.h>

#include <QAbstractItemModel>
#include <QComboBox>
#include <QLabel>
#include <QTableView>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "app/history_view.hpp"
#include "app/person_view.hpp"
#include "app/result_tables.hpp"
#include "cli/command_run.hpp"
#include "export/pseudonyms.hpp"
#include "form_fixture.hpp"
#include "support/case_name.hpp"
#include "support/made_archives.hpp"

namespace zunkaro::testing {
namespace {

namespace fs = std::filesystem;

const fs::path kSample = ZUNKARO_SAMPLES "/sample.log";

// A page's title and key, as typed in the window and given to the command.
const QString kTitle = QStringLiteral("Forum <&> \u30ed\u30b0");
const QString kKey = QStringLiteral("test-key-\u9375");

// One year of a forum, each of its posters with a handle of their own.
std::string YearOf(int year, int posters) {
  LogBuilder log;
  const char* handles[] = {"<b>bold</b>", "=1+2", "Gamma", "&amp;"};
  int number = 0;
  for (int month = 1; month <= 12; month += 5) {
    for (int who = 0; who < posters; ++who) {
      char id[16];
      std::snprintf(id, sizeof id, "%c%c%c%05d", 'A' + who, 'A' + who, 'A' + who, who + 1);
      log.LongHeader(++number, id, handles[who % 4], "Re: t", {year % 100, month, 3 + who, 21, 5})
          .BodyOfChars(10 + 7 * who + month)
          .Separator();
    }
  }
  return log.Bytes();
}

// A folder of three yearly logs.
class YearsFolder {
 public:
  YearsFolder() : first_(YearOf(1996, 2), "1996.log") {
    for (const int year : {1997, 1998}) {
      std::ofstream(first_.dir() / (std::to_string(year) + ".log"), std::ios::binary) << YearOf(year, 4);
    }
  }
  [[nodiscard]] const fs::path& Path() const { return first_.dir(); }

 private:
  TempFile first_;
};

struct PageCase {
  std::string Name;
  std::vector<fs::path> (*Opened)();  // as the window opens them
  bool Merged = true;                 // the command's --merge: anything but one log
};

class PublishTest : public FormTest {
 protected:
  PublishTest() : scratch_("", "unused") {}

  // Opens `logs` as the window does, its errors in the error box.
  void OpenAll(const std::vector<fs::path>& logs) {
    App().Guard([this, &logs] { form->OpenLogs(logs); });
  }

  // Exports the page with `title` and `key` typed in its dialog: the
  // bytes written.
  [[nodiscard]] std::string ExportPage(const QString& title, const QString& key) {
    const fs::path page = scratch_.dir() / "page.html";
    fs::remove(page);
    user.WillChoose(page, 0);
    user.WillFill({title, key});
    form->KE1->trigger();
    return fs::exists(page) ? ReadFileBytes(page) : std::string();
  }

  // What `zunkaro-report ARGS... INPUTS...` writes, with nothing on
  // standard error.
  [[nodiscard]] static std::string Command(std::vector<std::string> args, const std::vector<fs::path>& inputs) {
    for (const fs::path& input : inputs) args.push_back(input.string());
    const CommandResult run = RunCommand(args);
    EXPECT_EQ(run.Err, "");
    return run.Out;
  }

  [[nodiscard]] static std::vector<std::string> PageOptions() {
    return {"--format=html", "--title=" + kTitle.toStdString(), "--pseudonymize=" + kKey.toStdString()};
  }

  TempFile scratch_;
};

class PageTest : public PublishTest, public ::testing::WithParamInterface<PageCase> {};

// The window's page is the command's for the same inputs and options, byte
// for byte: an archive's members are its logs, a folder's files, and the
// years and months of a forum of three years are those of the command.
TEST_P(PageTest, IsTheCommandsPage) {
  const PageCase& c = GetParam();
  const std::vector<fs::path> opened = c.Opened();
  OpenAll(opened);
  ASSERT_TRUE(user.Messages.empty()) << user.Messages.front().Text.toStdString();
  const std::string page = ExportPage(kTitle, kKey);
  std::vector<std::string> args = PageOptions();
  if (c.Merged) args.insert(args.begin(), "--merge");
  EXPECT_EQ(page, Command(args, opened));
  // The page's dialog asked for the title and the key, the key hidden.
  ASSERT_EQ(user.FieldDialogs.size(), 1U);
  ASSERT_EQ(user.FieldDialogs[0].Fields.size(), 2U);
  EXPECT_FALSE(user.FieldDialogs[0].Fields[0].Secret);
  EXPECT_TRUE(user.FieldDialogs[0].Fields[1].Secret);
}

const YearsFolder& Years() {
  static const YearsFolder years;
  return years;
}

INSTANTIATE_TEST_SUITE_P(
    Inputs, PageTest,
    ::testing::Values(
        PageCase{"Tarball", [] { return std::vector<fs::path>{MadeArchives() / "forum.tar.gz"}; }, true},
        PageCase{"ZipOfLzh", [] { return std::vector<fs::path>{MadeArchives() / "years.zip"}; }, true},
        PageCase{"FolderOfThreeYears", [] { return std::vector<fs::path>{Years().Path()}; }, true},
        PageCase{"TwoLogs",
                 [] { return std::vector<fs::path>{Years().Path() / "1997.log", Years().Path() / "1996.log"}; },
                 true},
        PageCase{"OneLog", [] { return std::vector<fs::path>{kSample}; }, false}),
    CaseName{});

TEST_F(PublishTest, ThePageOfAnArchiveListsItsMembers) {
  OpenAll({MadeArchives() / "forum.tar.gz"});
  const std::string page = ExportPage({}, {});
  for (const char* member : {"1997/12月.log", "1997/b.log", "1998/01月.log"}) {
    EXPECT_NE(page.find(std::string("<li>forum.tar.gz:") + member), std::string::npos) << member;
  }
  EXPECT_EQ(page, Command({"--merge", "--format=html"}, {MadeArchives() / "forum.tar.gz"}));
}

// A range read is the command's --since and --until.
TEST_F(PublishTest, ThePageOfARangeIsTheCommandsOfTheSameDates) {
  OpenAll({Years().Path()});
  form->ReadRange(DateRange{RealDate{1996, 6, 1}, RealDate{1997, 12, 31}});
  EXPECT_EQ(ExportPage(kTitle, kKey),
            Command({"--merge", "--since=1996-06-01", "--until=1997-12-31", "--format=html",
                     "--title=" + kTitle.toStdString(), "--pseudonymize=" + kKey.toStdString()},
                    {Years().Path()}));
}

// A year or a month is the command's --by over its dates, read again:
// when its posts were made and the months without one are its own.
TEST_F(PublishTest, ThePageOfAYearOrAMonthIsTheCommandsOfItsDates) {
  OpenAll({Years().Path()});
  const struct {
    Period Shown;
    std::vector<std::string> Args;
  } periods[] = {{Period::Year(1997), {"--by=year", "--since=1997", "--until=1997"}},
                 {Period::Month(1997, 6), {"--by=month", "--since=1997-06", "--until=1997-06"}}};
  for (const auto& period : periods) {
    SCOPED_TRACE(period.Shown.Name());
    form->ChoosePeriod(period.Shown);
    const int readings = user.Readings;
    const std::string page = ExportPage(kTitle, kKey);
    EXPECT_EQ(user.Readings, readings + 1);
    std::vector<std::string> args = PageOptions();
    args.insert(args.begin(), period.Args.begin(), period.Args.end());
    args.insert(args.begin(), "--merge");
    EXPECT_EQ(page, Command(args, {Years().Path()}));
  }
  // The reading cancelled: nothing written, the view as it was.
  const std::vector<std::string> shown = ViewLines();
  user.WillCancelReading();
  EXPECT_EQ(ExportPage(kTitle, kKey), "");
  EXPECT_EQ(ViewLines(), shown);
  EXPECT_TRUE(user.Messages.empty());
}

// The title and the key are offered again for the rest of the run, never
// written to the settings; a cancel writes nothing.
TEST_F(PublishTest, TheKeyIsKeptForTheRunOnlyAndACancelWritesNothing) {
  const QString settings = ui::FromPath(scratch_.dir() / "zunkaro.ini");
  form->UseSettings(settings);
  OpenAll({kSample});
  (void)ExportPage(kTitle, kKey);
  const fs::path page = scratch_.dir() / "again.html";
  user.WillChoose(page, 0);
  user.WillCancelFields();
  form->KE1->trigger();
  EXPECT_FALSE(fs::exists(page));
  ASSERT_EQ(user.FieldDialogs.size(), 2U);
  EXPECT_EQ(user.FieldDialogs[1].Fields[0].Text, kTitle);
  EXPECT_EQ(user.FieldDialogs[1].Fields[1].Text, kKey);
  EXPECT_EQ(user.Questions.size(), 1U);  // the browser offered for the first page only

  form->close();
  const std::string stored = ReadFileBytes(scratch_.dir() / "zunkaro.ini");
  EXPECT_NE(stored.find("sample.log"), std::string::npos) << stored;
  EXPECT_EQ(stored.find(kKey.toStdString()), std::string::npos) << stored;
  EXPECT_EQ(stored.find("test-key"), std::string::npos) << stored;

  // A page without a key names the posters as the log does.
  EXPECT_EQ(ExportPage({}, {}), Command({"--format=html"}, {kSample}));
}

// Every text the window shows of a model or a label, and the report.
QStringList EverythingShown(const TForm1& form) {
  QStringList shown;
  for (const QTableView* table : form.findChildren<QTableView*>()) {
    const QAbstractItemModel* model = table->model();
    for (int row = 0; row < model->rowCount(); ++row) {
      for (int column = 0; column < model->columnCount(); ++column) {
        shown << model->index(row, column).data().toString()
              << model->index(row, column).data(TableModel::kCopyRole).toString();
      }
    }
  }
  for (const QLabel* label : form.findChildren<QLabel*>()) shown << label->text() << label->toolTip();
  for (std::size_t i = 0; i < form.Memo1->Lines().Count(); ++i) {
    shown << ui::FromShiftJis(form.Memo1->Lines().Line(i));
  }
  return shown;
}

// 仮名で表示: every view, copy and export shows the pseudonyms of the key
// asked for, the person's once where the ID and the handle stand side by
// side; the report is the command's under --pseudonymize.
TEST_F(PublishTest, ThePseudonymsShownNameNobody) {
  OpenAll({Years().Path()});
  const std::vector<UserRow> users = form->ShownView().Users;
  ASSERT_EQ(users.size(), 4U);
  user.WillFill({kKey});
  form->KP1->trigger();
  ASSERT_TRUE(form->KP1->isChecked());
  ASSERT_EQ(user.FieldDialogs.size(), 1U);
  EXPECT_TRUE(user.FieldDialogs[0].Fields[0].Secret);

  const Pseudonyms pseudonyms(kKey.toStdString());
  form->OpenPerson(1);
  const std::string id = pseudonyms.Of(users[1].UserId);
  EXPECT_TRUE(form->Person1->Title1->text().startsWith(QString::fromStdString(id) + QStringLiteral("  \u9806\u4f4d")))
      << form->Person1->Title1->text().toStdString();
  for (const std::optional<Period>& period : {std::optional<Period>(), std::optional<Period>(Period::Year(1997))}) {
    if (period) form->ChoosePeriod(period);
    form->OpenPerson(0);
    const QStringList shown = EverythingShown(*form);
    for (const UserRow& real : users) {
      for (const QString& text : shown) {
        EXPECT_FALSE(text.contains(QString::fromStdString(real.UserId))) << text.toStdString();
        EXPECT_FALSE(text.contains(ui::FromShiftJis(real.Handle))) << text.toStdString();
      }
    }
  }
  form->ChoosePeriod(std::nullopt);
  EXPECT_EQ(AsFile(ViewLines()), Command({"--merge", "--sjis", "--pseudonymize=" + kKey.toStdString()}, {Years().Path()}));

  // The CSV exported is what the views show, the folder named by its own
  // name as the window names it; the page's dialog offers the key.
  const fs::path csv = scratch_.dir() / "shown.csv";
  user.WillChoose(csv, 2);
  form->KE1->trigger();
  const fs::path here = fs::current_path();
  fs::current_path(Years().Path().parent_path());
  const std::string command =
      Command({"--merge", "--format=csv", "--pseudonymize=" + kKey.toStdString()}, {Years().Path().filename()});
  fs::current_path(here);
  EXPECT_EQ(ReadFileBytes(csv), command);
  EXPECT_EQ(user.FieldDialogs.size(), 1U);
  (void)ExportPage({}, kKey);
  EXPECT_EQ(user.FieldDialogs.back().Fields[1].Text, kKey);

  // Off again: the log's own names, with no question.
  form->KP1->trigger();
  EXPECT_FALSE(form->KP1->isChecked());
  EXPECT_EQ(AsFile(ViewLines()), Command({"--merge", "--sjis"}, {Years().Path()}));
  // On again: the key of the run, not asked again.
  form->KP1->trigger();
  EXPECT_TRUE(form->KP1->isChecked());
  EXPECT_EQ(user.FieldDialogs.size(), 2U);
}

TEST_F(PublishTest, AKeyLeftEmptyShowsNoPseudonyms) {
  OpenAll({kSample});
  const std::vector<std::string> real = ViewLines();
  for (const bool cancel : {true, false}) {
    if (cancel) {
      user.WillCancelFields();
    } else {
      user.WillFill({QString()});
    }
    form->KP1->trigger();
    EXPECT_FALSE(form->KP1->isChecked());
    EXPECT_EQ(ViewLines(), real);
  }
}

}  // namespace
}  // namespace zunkaro::testing
