// The window's views of a result held against the command's output of the
// same log and period: the ranking table (sorted, filtered, copied), the
// report of a year, a month and a range read, the save of them, the history
// that follows the period; and every view on results that are hardly any.
#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QDateEdit>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QRegularExpression>
#include <QSvgWidget>
#include <QTabWidget>
#include <QTableView>
#include <QTest>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "app/history_view.hpp"
#include "app/person_view.hpp"
#include "app/result_tables.hpp"
#include "app/result_views.hpp"
#include "form_fixture.hpp"
#include "calendar/period.hpp"
#include "support/case_name.hpp"
#include "cli/command_run.hpp"

namespace zunkaro::testing {
namespace {

namespace fs = std::filesystem;
using Row = std::vector<std::string>;

// Three years of a forum: four people, two of them with hostile handles, each
// with a character count of their own.
std::string ThreeYears() {
  LogBuilder log;
  const struct {
    const char* Id;
    const char* Handle;
    Date When;
    int Chars;
  } posts[] = {
      {"AAA00001", "<b>bold</b>", {96, 3, 10, 21, 0}, 120}, {"BBB00002", "<img src=x>", {96, 3, 11, 9, 0}, 30},
      {"CCC00003", "Gamma", {96, 11, 2, 12, 0}, 55},        {"AAA00001", "<b>bold</b>", {97, 1, 5, 8, 0}, 40},
      {"DDD00004", "&amp;", {97, 3, 3, 22, 0}, 200},        {"BBB00002", "<img src=x>", {97, 3, 4, 23, 0}, 35},
      {"BBB00002", "<img src=x>", {97, 3, 20, 1, 0}, 20},   {"CCC00003", "Gamma", {97, 12, 31, 2, 0}, 10},
      {"DDD00004", "&amp;", {98, 6, 1, 12, 0}, 15},
  };
  int number = 0;
  for (const auto& post : posts) {
    log.LongHeader(++number, post.Id, post.Handle, "t", post.When).BodyOfChars(post.Chars).Separator();
  }
  return log.Bytes();
}

std::vector<std::string> Split(const std::string& line, char by) {
  std::vector<std::string> cells;
  std::size_t at = 0;
  for (std::size_t end; (end = line.find(by, at)) != std::string::npos; at = end + 1) {
    cells.push_back(line.substr(at, end - at));
  }
  cells.push_back(line.substr(at));
  return cells;
}

// The ranking columns (rank to average_rank) of the command's CSV rows, of
// period `period` when the CSV has a period column.
std::vector<Row> CsvRanking(const std::string& csv, const std::optional<std::string>& period = {}) {
  std::vector<Row> rows;
  const std::vector<std::string> lines = Split(csv, '\n');
  for (std::size_t i = 1; i < lines.size(); ++i) {
    std::string line = lines[i];
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.empty()) continue;
    const std::vector<std::string> cells = Split(line, ',');
    const std::size_t first = period ? 2 : 1;
    if (period && cells[1] != *period) continue;
    rows.emplace_back(cells.begin() + static_cast<std::ptrdiff_t>(first),
                      cells.begin() + static_cast<std::ptrdiff_t>(first + 8));
  }
  return rows;
}

// The part of the command's `--by` text for the period labelled `label`.
std::string SectionOf(const std::string& text, const std::string& label) {
  const std::string head = "==> " + label + " <==\r\n";
  const std::size_t start = text.find(head);
  if (start == std::string::npos) return {};
  const std::size_t from = start + head.size();
  const std::size_t next = text.find("\r\n==> ", from);
  return text.substr(from, next == std::string::npos ? std::string::npos : next - from);
}

class ResultViewsTest : public FormTest {
 protected:
  ResultViewsTest() : log_(ThreeYears(), "forum.log") {
    form->show();
    form->activateWindow();
    EXPECT_TRUE(QTest::qWaitForWindowActive(form.get()));
  }

  [[nodiscard]] std::string Command(std::vector<std::string> args) const {
    args.push_back(log_.path().string());
    const CommandResult run = RunCommand(args);
    EXPECT_EQ(run.Err, "");
    return run.Out;
  }

  // The rows of table `table` shown, through the keys: Ctrl+A, Ctrl+C.
  [[nodiscard]] std::vector<Row> Copied(ResultTable& table) {
    form->Tabs1->setCurrentWidget(&table);
    table.View1->setFocus();
    QApplication::clipboard()->clear();
    QTest::keyClick(table.View1, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(table.View1, Qt::Key_C, Qt::ControlModifier);
    std::vector<Row> rows;
    const QStringList lines = QApplication::clipboard()->text().split(QLatin1Char('\n'));
    EXPECT_GE(lines.size(), 2);  // the header and the end of the last line
    for (qsizetype i = 1; i + 1 < lines.size(); ++i) rows.push_back(Split(lines[i].toStdString(), '\t'));
    return rows;
  }

  void ChooseRow(const Period& period) {
    form->ChoosePeriod(period);
    ASSERT_EQ(form->PeriodShown(), period) << period.Name();
  }

  // The period labels of the history's leaders, in order.
  [[nodiscard]] QStringList LeaderPeriods() const {
    QStringList labels;
    const auto* leaders = form->History1->widget()->findChild<QWidget*>(QStringLiteral("historyLeaders"));
    if (leaders == nullptr) return labels;
    static const QRegularExpression period(QStringLiteral("^\\d{4}(-\\d\\d)?$"));
    for (const QLabel* label : leaders->findChildren<QLabel*>()) {
      if (period.match(label->text()).hasMatch()) labels << label->text();
    }
    return labels;
  }

  TempFile log_;
};

TEST_F(ResultViewsTest, TheRankingSortsFiltersAndCopiesTheCommandsFigures) {
  Open(log_.path());
  const std::vector<Row> csv = CsvRanking(Command({"--format=csv"}));
  ASSERT_EQ(csv.size(), 4U);
  EXPECT_EQ(Copied(*form->Ranking1), csv);  // unsorted: the report's order

  // The first click on a column puts the best first: most characters and
  // posts, the first rank; ties keep the report's order.
  QHeaderView* header = form->Ranking1->View1->horizontalHeader();
  const struct {
    int Column;
    bool Largest;
  } sorts[] = {{3, true}, {4, true}, {6, true}, {5, false}, {1, false}};
  for (const auto& sort : sorts) {
    SCOPED_TRACE(sort.Column);
    header->setSortIndicator(-1, Qt::AscendingOrder);
    QTest::mouseClick(header->viewport(), Qt::LeftButton, {},
                      QPoint(header->sectionViewportPosition(sort.Column) + 4, header->height() / 2));
    std::vector<Row> expected = csv;
    const auto column = static_cast<std::size_t>(sort.Column);
    std::ranges::stable_sort(expected, [&](const Row& a, const Row& b) {
      if (sort.Column == 1) return a[column] < b[column];
      return sort.Largest ? std::stoll(a[column]) > std::stoll(b[column]) : std::stoll(a[column]) < std::stoll(b[column]);
    });
    EXPECT_EQ(Copied(*form->Ranking1), expected);
  }

  // The filter looks in the ID and the handle, ignoring case, as typed.
  const struct {
    const char* Text;
    std::vector<std::string> Ids;
  } filters[] = {{"ccc0", {"CCC00003"}},
                 {"<B>", {"AAA00001"}},
                 {"<", {"AAA00001", "BBB00002"}},
                 {"&amp", {"DDD00004"}},
                 {"zzz", {}}};
  header->setSortIndicator(-1, Qt::AscendingOrder);
  for (const auto& filter : filters) {
    SCOPED_TRACE(filter.Text);
    form->Ranking1->Filter1->clear();
    QTest::keyClicks(form->Ranking1->Filter1, QString::fromUtf8(filter.Text));
    std::vector<Row> expected;
    for (const Row& row : csv) {
      if (std::ranges::find(filter.Ids, row[1]) != filter.Ids.end()) expected.push_back(row);
    }
    EXPECT_EQ(Copied(*form->Ranking1), expected);
  }
}

// A view of the test's own, registered as the form registers its views:
// what it is told.
class SpyPane final : public ResultPane {
 public:
  struct Told {
    std::optional<Period> Of;
    std::uint64_t Reading = 0;
    std::size_t Users = 0;
    friend bool operator==(const Told&, const Told&) = default;
  };

  [[nodiscard]] QWidget& Page() noexcept override { return *page_; }
  void Show(const ShownResult& result) override { Shown.push_back({result.Of, result.Reading, result.View.Users.size()}); }
  void Clear() override { ++Cleared; }

  std::vector<Told> Shown;
  int Cleared = 0;

 private:
  QWidget* page_ = new QWidget;  // the tab's, once added
};

// Every view is one of the list, in the order of the tabs; each is told
// each period chosen once, the activity is made once a reading, and a log
// with nothing to rank empties them all.
TEST_F(ResultViewsTest, EveryViewIsToldEachPeriodOnce) {
  auto owned = std::make_unique<SpyPane>();
  SpyPane& spy = *owned;
  form->AddView(std::move(owned), QStringLiteral("spy"));
  ASSERT_EQ(form->Tabs1->count(), static_cast<int>(form->Views().size()));
  for (std::size_t i = 0; i < form->Views().size(); ++i) {
    EXPECT_EQ(form->Tabs1->widget(static_cast<int>(i)), &form->Views()[i]->Page());
  }

  Open(log_.path());
  ASSERT_EQ(spy.Shown.size(), 1U);
  const std::uint64_t reading = spy.Shown[0].Reading;
  int activityBuilt = 0;
  QObject::connect(form->Activity1->Model1, &QAbstractItemModel::modelReset, [&] { ++activityBuilt; });
  form->Period1->activated(form->Period1->findText(QStringLiteral("1997")));
  form->Month1->activated(form->Month1->findText(Q("3月")));
  form->Month1->activated(0);
  form->ChoosePeriod(Period::Month(1997, 2));  // no message: nothing to choose
  form->Period1->activated(0);
  form->ReadRange(DateRange{RealDate{1997, 1, 1}, RealDate{1997, 12, 31}});
  ASSERT_EQ(spy.Shown.size(), 6U);
  EXPECT_EQ(std::vector<SpyPane::Told>(spy.Shown.begin() + 1, spy.Shown.end() - 1),
            (std::vector<SpyPane::Told>{{Period::Year(1997), reading, 4},
                                        {Period::Month(1997, 3), reading, 2},
                                        {Period::Year(1997), reading, 4},
                                        {std::nullopt, reading, 4}}));
  EXPECT_EQ(spy.Shown.back().Of, std::nullopt);
  EXPECT_NE(spy.Shown.back().Reading, reading);
  EXPECT_EQ(activityBuilt, 1);  // for the range read only

  const TempFile empty("", "empty.log");
  App().Guard([&] { form->OpenLogs({empty.path()}); });
  EXPECT_EQ(spy.Cleared, 2);  // for each log opened
  EXPECT_EQ(form->Memo1->Lines().Count(), 0U);
  for (const ResultTable* table : {form->Ranking1, form->Topics1, form->Activity1}) {
    EXPECT_EQ(table->Model1->rowCount(), 0);
  }
}

// The period is chosen in two boxes, a year then one of its months; the
// date boxes follow it, within the first and the last post.
TEST_F(ResultViewsTest, TheYearThenItsMonthsAndTheDatesFollow) {
  const auto items = [](const QComboBox* box) {
    QStringList texts;
    for (int row = 0; row < box->count(); ++row) texts << box->itemText(row);
    return texts;
  };
  const auto dates = [&] {
    return form->Since1->date().toString(Qt::ISODate) + QLatin1Char(' ') + form->Until1->date().toString(Qt::ISODate);
  };
  Open(log_.path());
  EXPECT_EQ(items(form->Period1), (QStringList{Q("全期間"), Q("1996"), Q("1997"), Q("1998")}));
  EXPECT_FALSE(form->Month1->isEnabled());
  EXPECT_EQ(dates(), Q("1996-03-10 1998-06-01"));

  form->Period1->activated(2);
  EXPECT_EQ(form->PeriodShown(), Period::Year(1997));
  EXPECT_EQ(items(form->Month1), (QStringList{Q("年全体"), Q("1月"), Q("3月"), Q("12月")}));
  EXPECT_TRUE(form->Month1->isEnabled());
  EXPECT_EQ(dates(), Q("1997-01-01 1997-12-31"));

  form->Month1->activated(2);
  EXPECT_EQ(form->PeriodShown(), Period::Month(1997, 3));
  EXPECT_EQ(form->Period1->currentText(), Q("1997"));
  EXPECT_EQ(dates(), Q("1997-03-01 1997-03-31"));

  form->Period1->activated(1);
  EXPECT_EQ(form->PeriodShown(), Period::Year(1996));
  EXPECT_EQ(items(form->Month1), (QStringList{Q("年全体"), Q("3月"), Q("11月")}));
  EXPECT_EQ(form->Month1->currentIndex(), 0);
  EXPECT_EQ(dates(), Q("1996-03-10 1996-12-31"));

  // The range read is the year box's last row, without months.
  form->ReadRange(DateRange{RealDate{1996, 11, 1}, RealDate{1997, 3, 31}});
  EXPECT_EQ(form->Period1->currentText(), Q("1996-11-01〜1997-03-31"));
  EXPECT_EQ(form->Month1->count(), 0);
  EXPECT_FALSE(form->Month1->isEnabled());
  form->Period1->activated(form->Period1->currentIndex());
  EXPECT_EQ(form->RangeShown(), (DateRange{RealDate{1996, 11, 1}, RealDate{1997, 3, 31}}));
  form->Period1->activated(0);
  EXPECT_EQ(form->Period1->count(), 4);
  EXPECT_EQ(dates(), Q("1996-03-10 1998-06-01"));
}

// One click on the year of a date box, then the year typed: it is the year.
TEST_F(ResultViewsTest, AYearTypedAfterOneClickIsTheYear) {
  Open(log_.path());
  for (QDateEdit* box : {form->Since1, form->Until1}) {
    auto* text = box->findChild<QLineEdit*>();
    ASSERT_NE(text, nullptr);
    const int yearMiddle = text->fontMetrics().horizontalAdvance(QStringLiteral("19")) + 2;
    QTest::mouseClick(text, Qt::LeftButton, {}, QPoint(yearMiddle, text->height() / 2));
    QTest::keyClicks(text, QStringLiteral("1997"));
    EXPECT_EQ(box->date().year(), 1997) << box->date().toString(Qt::ISODate).toStdString();
  }
}

// The status line tells the period's figures apart from the whole's.
TEST_F(ResultViewsTest, TheStatusLineTellsThePeriodApartFromTheWhole) {
  Open(log_.path());
  const QString whole = form->StatusText1->text();
  EXPECT_FALSE(whole.contains(Q("全体")));
  ChooseRow(Period::Year(1997));
  EXPECT_EQ(form->StatusText1->text(), Q("1997: 発言 5  ﾕｰｻﾞｰ 4  ／  全体: ") + whole);
}

// A log that cannot be read among those opened: the report of the others
// is shown, and the caption and the status line say it is incomplete.
TEST_F(ResultViewsTest, AReportWithoutAnInputSaysItIsIncomplete) {
  App().Guard([&] { form->OpenLogs({log_.path(), log_.dir() / "missing.log"}); });
  ASSERT_EQ(user.Messages.size(), 1U);
  EXPECT_EQ(user.Messages[0].Kind, ui::MessageKind::kError);
  EXPECT_EQ(form->ShownView().Users.size(), 4U);
  EXPECT_TRUE(form->Caption().endsWith(Q(" (不完全)"))) << form->Caption().toStdString();
  EXPECT_TRUE(form->StatusText1->text().startsWith(Q("不完全"))) << form->StatusText1->text().toStdString();
  ChooseRow(Period::Year(1997));
  EXPECT_TRUE(form->Caption().endsWith(Q("[1997] (不完全)"))) << form->Caption().toStdString();

  Open(log_.path());
  EXPECT_FALSE(form->Caption().contains(Q("不完全")));
  EXPECT_FALSE(form->StatusText1->text().contains(Q("不完全")));
}

struct PeriodCase {
  std::string Name;
  std::optional<Period> Shown;  // none: the range below, read again
  DateRange Range;
  std::vector<std::string> By;  // the command's options for the same period
  QStringList Leaders;          // the history's periods: a month's are its year's
  friend void PrintTo(const PeriodCase& c, std::ostream* out) { *out << c.Name; }
};

class PeriodViewTest : public ResultViewsTest, public ::testing::WithParamInterface<PeriodCase> {};

// The report, the ranking and the saved file of a year, a month and a range
// are the command's of the same period; the history shows its parts only.
TEST_P(PeriodViewTest, IsTheCommandsOfTheSamePeriod) {
  const PeriodCase& c = GetParam();
  Open(log_.path());
  if (c.Shown) {
    ChooseRow(*c.Shown);
    ASSERT_EQ(form->PeriodShown(), c.Shown);
    const std::string by = c.Shown->MonthOfYear() != 0 ? "--by=month" : "--by=year";
    EXPECT_EQ(AsFile(ViewLines()), SectionOf(Command({"--sjis", by}), c.Shown->Label()));
    EXPECT_EQ(Copied(*form->Ranking1), CsvRanking(Command({"--format=csv", by}), c.Shown->Name()));
  } else {
    form->ReadRange(c.Range);
    ASSERT_EQ(form->RangeShown(), c.Range);
    std::vector<std::string> args = c.By;
    args.push_back("--format=csv");
    EXPECT_EQ(Copied(*form->Ranking1), CsvRanking(Command(args)));
  }
  // Saved with Ctrl+S: the command's report of those dates, byte for byte.
  std::vector<std::string> sjis = c.By;
  sjis.push_back("--sjis");
  const fs::path file = log_.dir() / "saved.txt";
  user.WillChoose(file);
  QTest::keyClick(form.get(), Qt::Key_S, Qt::ControlModifier);
  ASSERT_EQ(user.Dialogs.size(), 2U);
  EXPECT_EQ(ReadFileBytes(file), Command(sjis));
  EXPECT_EQ(AsFile(ViewLines()), Command(sjis));

  EXPECT_EQ(LeaderPeriods(), c.Leaders);
  EXPECT_FALSE(form->History1->widget()->findChildren<QSvgWidget*>().isEmpty());
}

INSTANTIATE_TEST_SUITE_P(
    Periods, PeriodViewTest,
    ::testing::Values(
        PeriodCase{"Year", Period::Year(1996), {}, {"--since=1996-01-01", "--until=1996-12-31"},
                   {QStringLiteral("1996-03"), QStringLiteral("1996-11")}},
        PeriodCase{"Month", Period::Month(1997, 3), {}, {"--since=1997-03", "--until=1997-03"},
                   {QStringLiteral("1997-01"), QStringLiteral("1997-03"), QStringLiteral("1997-12")}},
        PeriodCase{"Range",
                   std::nullopt,
                   {RealDate{1996, 11, 1}, RealDate{1997, 3, 31}},
                   {"--since=1996-11-01", "--until=1997-03-31"},
                   {QStringLiteral("1996-11"), QStringLiteral("1997-01"), QStringLiteral("1997-03")}}),
    CaseName{});

// The forum given twice: the status line tells the repeats, and the toggle
// reads it again with each message counted once, as --unique does, keeping
// the year shown.
TEST_F(ResultViewsTest, TheRepeatsToggleCountsEachMessageOnce) {
  const TempFile copy(ThreeYears(), "copy.log");
  App().Guard([&] { form->OpenLogs({log_.path(), copy.path()}); });
  EXPECT_TRUE(form->StatusText1->text().contains(QStringLiteral("重複 9 (ﾛｸﾞ 1)"))) << form->StatusText1->text().toStdString();
  ChooseRow(Period::Year(1997));
  form->KU1->trigger();
  EXPECT_TRUE(form->KU1->isChecked());
  EXPECT_TRUE(form->StatusText1->text().contains(QStringLiteral("1回と数えた")));
  EXPECT_EQ(form->Period1->currentData().toLongLong(), static_cast<qint64>(Period::Year(1997).Key()));
  // The year of the forum once, as the command reports it.
  const std::vector<Row> once = CsvRanking(Command({"--format=csv", "--since=1997", "--until=1997"}));
  ASSERT_FALSE(once.empty());
  EXPECT_EQ(Copied(*form->Ranking1), once);
}

// A range read again and cancelled: the view, the period and the caption
// stay as they were.
TEST_F(ResultViewsTest, ACancelledRangeKeepsTheViewAndThePeriod) {
  Open(log_.path());
  ChooseRow(Period::Year(1997));
  const std::vector<std::string> before = ViewLines();
  const QString caption = form->Caption();
  const QVariant period = form->Period1->currentData();
  user.WillCancelReading();
  const int readings = user.Readings;
  App().Guard([&] { form->ReadRange(DateRange{RealDate{1996, 1, 1}, RealDate{1996, 12, 31}}); });
  EXPECT_EQ(user.Readings, readings + 1);
  EXPECT_EQ(ViewLines(), before);
  EXPECT_EQ(form->Caption(), caption);
  EXPECT_EQ(form->Period1->currentData(), period);
  EXPECT_TRUE(user.Messages.empty());
}

TEST_F(ResultViewsTest, TheWholesHistoryHasItsYearsAndHostileHandlesStayText) {
  Open(log_.path());
  EXPECT_EQ(form->Tabs1->tabText(form->Tabs1->indexOf(form->History1)), QStringLiteral("推移"));
  EXPECT_EQ(form->Tabs1->indexOf(form->History1), form->Tabs1->indexOf(form->Activity1) + 1);
  EXPECT_EQ(LeaderPeriods(), (QStringList{QStringLiteral("1996"), QStringLiteral("1997"), QStringLiteral("1998")}));

  // The table holds the handles as the log has them; the person and the
  // history show them in labels that draw no markup.
  const QString bold = QStringLiteral("<b>bold</b>");
  const QAbstractItemModel* ranking = form->Ranking1->View1->model();
  QStringList handles;
  for (int row = 0; row < ranking->rowCount(); ++row) handles << ranking->index(row, 2).data().toString();
  EXPECT_TRUE(handles.contains(bold) && handles.contains(QStringLiteral("<img src=x>"))) << handles.join(u'|').toStdString();
  form->OpenPerson(static_cast<int>(handles.indexOf(bold)));
  EXPECT_TRUE(form->Person1->Title1->text().contains(bold)) << form->Person1->Title1->text().toStdString();
  int hostile = 0;
  for (const QLabel* label : form->findChildren<QLabel*>()) {
    if (label->text().contains(QLatin1Char('<'))) {
      ++hostile;
      EXPECT_EQ(label->textFormat(), Qt::PlainText) << label->text().toStdString();
    }
  }
  EXPECT_GE(hostile, 2);  // the person's title, the history's leaders

  // Emptied with the report when a log has nothing to rank.
  const TempFile empty("", "empty.log");
  App().Guard([&] { form->OpenLogs({empty.path()}); });
  EXPECT_TRUE(form->History1->widget()->findChildren<QSvgWidget*>().isEmpty());
}

// A copy pasted into a spreadsheet is text, never a formula: a handle or a
// title that begins with = + - @ is copied as the command's CSV writes it,
// with a ' before it.
TEST_F(ResultViewsTest, CopiedCellsAreNeverFormulas) {
  const char* handles[] = {"=1+2", "+SUM(A1)", "-2+3", "@cmd", "a=b"};
  LogBuilder log;
  for (int i = 0; i < 5; ++i) {
    char id[16];
    std::snprintf(id, sizeof id, "EEE%05d", i);
    log.LongHeader(i + 1, id, handles[i], i == 0 ? "=HYPERLINK(1)" : "@title", {97, 3, 1 + i, 21, 0})
        .BodyOfChars(50 - i)
        .Separator();
  }
  const TempFile forum(log.Bytes(), "formulas.log");
  Open(forum.path());
  const std::vector<Row> ranking = Copied(*form->Ranking1);
  ASSERT_EQ(ranking.size(), 5U);
  const std::string csv = RunCommand({"--format=csv", forum.path().string()}).Out;
  for (std::size_t i = 0; i < ranking.size(); ++i) {
    SCOPED_TRACE(handles[i]);
    const std::string& handle = ranking[i][2];
    EXPECT_EQ(handle, i < 4 ? std::string("'") + handles[i] : std::string(handles[i]));
    // The CSV's field, its quotes aside.
    EXPECT_NE(csv.find(i < 4 ? "\"" + handle + "\"" : "," + handle + ","), std::string::npos) << csv;
  }
  const std::vector<Row> topics = Copied(*form->Topics1);
  ASSERT_EQ(topics.size(), 2U);
  EXPECT_EQ(topics[0][0], "'@title");
  EXPECT_EQ(topics[0][2], "'+SUM(A1)");
  EXPECT_EQ(topics[1][0], "'=HYPERLINK(1)");
}

// 人物 of the whole, a year, a month and a range read: every figure is of
// the period shown, the longest message too (AAA00001's longest is of
// 1996, a shorter one of 1997).
TEST_F(ResultViewsTest, ThePersonFollowsThePeriodShown) {
  Open(log_.path());
  const struct {
    const char* Name;
    std::optional<Period> Shown;
    DateRange Range;
    const char* Longest;
    QStringList Years;
    QStringList Months;
  } cases[] = {
      {"Whole", std::nullopt, {}, "最長の発言: #1  1996-03-10  121 文字", {Q("1996"), Q("1997")}, {Q("1996-03"), Q("1997-01")}},
      {"Year", Period::Year(1997), {}, "最長の発言: #4  1997-01-05  41 文字", {Q("1997")}, {Q("1997-01")}},
      {"Month", Period::Month(1996, 3), {}, "最長の発言: #1  1996-03-10  121 文字", {}, {Q("1996-03")}},
      {"Range", std::nullopt, {RealDate{1997, 1, 1}, RealDate{1998, 12, 31}}, "最長の発言: #4  1997-01-05  41 文字",
       {Q("1997")}, {Q("1997-01")}},
  };
  const auto column = [](const ResultTable& table, int at) {
    QStringList cells;
    for (const std::vector<TableCell>& row : table.Model1->Data().Rows) cells << row[static_cast<std::size_t>(at)].Shown;
    return cells;
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    if (c.Shown) {
      ChooseRow(*c.Shown);
    } else if (!c.Range.IsOpen()) {
      form->ReadRange(c.Range);
    } else {
      form->ChoosePeriod(std::nullopt);
    }
    const auto row = std::ranges::find(form->ShownView().Users, std::string("AAA00001"), &UserRow::UserId);
    ASSERT_NE(row, form->ShownView().Users.end());
    form->OpenPerson(static_cast<int>(row - form->ShownView().Users.begin()));
    EXPECT_EQ(form->Person1->Longest1->text(), Q(c.Longest));
    EXPECT_EQ(column(*form->Person1->Years1, 0), c.Years);
    EXPECT_EQ(column(*form->Person1->Months1, 0), c.Months);
    // The handle's posts are the period's, as the title's are.
    EXPECT_EQ(column(*form->Person1->Handles1, 1), QStringList{QString::number((*row)[UserColumn::kPosts])});
  }
}

struct ThinCase {
  std::string Name;
  std::string Log;
  int Periods;  // the periods the two boxes offer
  friend void PrintTo(const ThinCase& c, std::ostream* out) { *out << c.Name; }
};

class ThinResultTest : public FormTest, public ::testing::WithParamInterface<ThinCase> {};

// Every period, view, person and copy of a result that is hardly any.
TEST_P(ThinResultTest, EveryViewCopes) {
  const TempFile log(GetParam().Log, "thin.log");
  form->show();
  App().Guard([&] { form->OpenLogs({log.path()}); });
  // Every year the first box offers, then every month of it in the second.
  int periods = 0;
  const auto each = [&](const std::function<void()>& visit) {
    for (int year = 0; year < form->Period1->count(); ++year) {
      form->Period1->activated(year);
      visit();
      for (int month = 1; month < form->Month1->count(); ++month) {
        form->Month1->activated(month);
        visit();
      }
    }
  };
  each([&] {
    ++periods;
    for (int tab = 0; tab < form->Tabs1->count(); ++tab) {
      form->Tabs1->setCurrentIndex(tab);
      QApplication::processEvents();
    }
    for (const int person : {-1, 0, 1, 99}) form->OpenPerson(person);
    for (ResultTable* table : {form->Ranking1, form->Topics1, form->Activity1, form->Person1->Handles1,
                               form->Person1->Months1, form->Person1->Years1, form->Person1->Topics1}) {
      table->View1->selectAll();
      EXPECT_TRUE(table->SelectedText().endsWith(QLatin1Char('\n')));
    }
  });
  EXPECT_EQ(periods, GetParam().Periods);
  App().Guard([&] { form->ReadRange(DateRange{RealDate{1997, 1, 1}, RealDate{1997, 12, 31}}); });
  App().Guard([&] { form->ReadRange(DateRange{RealDate{1999, 1, 1}, RealDate{1998, 1, 1}}); });
  EXPECT_NE(form->History1->widget(), nullptr);
}

INSTANTIATE_TEST_SUITE_P(
    Thin, ThinResultTest,
    ::testing::Values(
        ThinCase{"Empty", "", 0},
        ThinCase{"NoMessage", "just a line\n", 0},
        ThinCase{"OneUser", LogBuilder().LongHeader(1, "AAA00001", "<i>x", "t").BodyOfChars(3).Separator().Bytes(), 3},
        ThinCase{"OnlyUnrealDates",
                 LogBuilder()
                     .LongHeader(1, "AAA00001", "A", "t", {97, 13, 1, 1, 1})
                     .BodyOfChars(3)
                     .Separator()
                     .LongHeader(2, "BBB00002", "B", "t", {97, 2, 30, 1, 1})
                     .BodyOfChars(4)
                     .Separator()
                     .Bytes(),
                 2}),
    CaseName{});

}  // namespace
}  // namespace zunkaro::testing
