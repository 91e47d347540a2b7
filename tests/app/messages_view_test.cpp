// 発言: the list of the period's messages, the search held against the
// command's --search of the same query and period, the copy of the list,
// Ctrl+F from another tab, and the reader that shows a message inert.
#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QRegularExpression>
#include <QSortFilterProxyModel>
#include <QStatusBar>
#include <QTabWidget>
#include <QTableView>
#include <QTest>

#include <optional>
#include <string>
#include <vector>

#include <QPushButton>

#include "app/messages_view.hpp"
#include "app/person_view.hpp"
#include "app/result_tables.hpp"
#include "ui/text_view.hpp"
#include "calendar/period.hpp"
#include "cli/command_run.hpp"
#include "form_fixture.hpp"

namespace zunkaro::testing {
namespace {

// Three years of a forum whose texts name a modem in several widths and
// cases, one of them in its title only, and one text that holds control
// bytes and an escape sequence.
std::string Forum() {
  LogBuilder log;
  log.LongHeader(1, "AAA00001", "Alpha", "hello", {96, 3, 10, 21, 0}).Body("my MODEM is slow").Separator();
  log.LongHeader(2, "BBB00002", "Beta", "re: hello", {96, 11, 2, 12, 0}).Body("no idea").Separator();
  log.LongHeader(3, "AAA00001", "Alpha", "modem again", {97, 1, 5, 8, 0}).Body("see the title").Separator();
  log.LongHeader(4, "CCC00003", "Gamma", "=1+1", {97, 3, 3, 22, 0})
      .Body("\xef\xbd\x8d\xef\xbd\x8f\xef\xbd\x84\xef\xbd\x85\xef\xbd\x8d 28.8k")  // full-width "ｍｏｄｅｍ"
      .Body("second line")
      .Separator();
  log.LongHeader(5, "BBB00002", "Beta", "bell", {97, 6, 1, 12, 0}).Body("ring\a\x1b[31m red").Separator();
  log.LongHeader(6, "CCC00003", "Gamma", "modems", {98, 6, 1, 12, 0}).Body("modem modem").Separator();
  return log.Bytes();
}

class MessagesViewTest : public FormTest {
 protected:
  MessagesViewTest() : log_(Forum(), "forum.log") {
    form->show();
    form->activateWindow();
    EXPECT_TRUE(QTest::qWaitForWindowActive(form.get()));
    Open(log_.path());
    view = form->Messages1;
  }

  // The 番号 column of the list, in the order shown.
  [[nodiscard]] std::vector<int> Numbers() const {
    std::vector<int> numbers;
    const QAbstractItemModel& shown = *view->Proxy1;
    for (int row = 0; row < shown.rowCount(); ++row) numbers.push_back(shown.index(row, 0).data().toInt());
    return numbers;
  }

  // Types `query` in the box and presses Enter, then waits for the worker.
  void Search(const QString& query) {
    form->Find1->trigger();
    view->Search1->setText(query);  // keyClicks types ASCII only
    QTest::keyClick(view->Search1, Qt::Key_Return);
    for (int i = 0; i < 1000 && view->Searching(); ++i) QTest::qWait(5);
    ASSERT_FALSE(view->Searching());
  }

  // The numbers the command's --search finds, as JSON Lines.
  [[nodiscard]] std::vector<int> CommandFinds(const std::string& query, std::vector<std::string> args) const {
    args.insert(args.begin(), {"--search=" + query, "--format=json"});
    args.push_back(log_.path().string());
    const CommandResult run = RunCommand(args);
    std::vector<int> numbers;
    const QRegularExpression number(QStringLiteral("\"number\":(\\d+)"));
    for (auto it = number.globalMatch(QString::fromStdString(run.Out)); it.hasNext();) {
      numbers.push_back(it.next().captured(1).toInt());
    }
    return numbers;
  }

  TempFile log_;
  MessagesView* view = nullptr;
};

TEST_F(MessagesViewTest, ListsThePeriodsMessagesAndFollowsThePeriod) {
  EXPECT_EQ(Numbers(), (std::vector<int>{1, 2, 3, 4, 5, 6}));
  form->ChoosePeriod(Period::Year(1997));
  EXPECT_EQ(Numbers(), (std::vector<int>{3, 4, 5}));
  form->ChoosePeriod(Period::Month(1997, 3));
  EXPECT_EQ(Numbers(), (std::vector<int>{4}));
  // The reader: the header, the date line and the text as the log has them.
  const QString shown = view->Reader1->toPlainText();
  // The header line as the log has it: both numbers, the fields in their columns.
  EXPECT_TRUE(shown.startsWith(QStringLiteral("00004/00007 CCC00003  Gamma            =1+1\n"))) << shown.toStdString();
  EXPECT_TRUE(shown.contains(QString::fromUtf8("日付 : 97/03/03 22:00\n")));
  EXPECT_TRUE(shown.endsWith(QString::fromUtf8("ｍｏｄｅｍ 28.8k\nsecond line"))) << shown.toStdString();
  // Opening a message selects its row: the list and the reader agree.
  form->ChoosePeriod(std::nullopt);
  view->Open(2);
  EXPECT_EQ(view->List1->currentIndex().row(), 2);
  EXPECT_TRUE(view->Reader1->toPlainText().startsWith(QStringLiteral("00003/")));
}

TEST_F(MessagesViewTest, ControlBytesAreInertInTheReader) {
  form->ChoosePeriod(Period::Month(1997, 6));
  const QString shown = view->Reader1->toPlainText();
  EXPECT_TRUE(shown.endsWith(QString::fromUtf8("ring\uFFFD\uFFFD[31m red"))) << shown.toStdString();
}

TEST_F(MessagesViewTest, AQuerysMatchesAreTheCommands) {
  const struct {
    const char* Query;
    std::optional<Period> Of;
    std::vector<std::string> Args;
  } cases[] = {
      {"modem", std::nullopt, {}},
      {"Modem", Period::Year(1997), {"--since=1997", "--until=1997"}},
      {"\xef\xbc\xad\xef\xbc\xaf\xef\xbc\xa4\xef\xbc\xa5\xef\xbc\xad slow", std::nullopt, {}},  // "ＭＯＤＥＭ slow"
      {"\"second line\"", std::nullopt, {}},
      {"e", Period::Month(1996, 11), {"--since=1996-11", "--until=1996-11"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Query);
    form->ChoosePeriod(c.Of);
    Search(QString::fromUtf8(c.Query));
    const std::vector<int> found = Numbers();
    EXPECT_EQ(found, CommandFinds(c.Query, c.Args));
    EXPECT_FALSE(found.empty());
    EXPECT_EQ(QApplication::focusWidget(), view->List1);
    EXPECT_TRUE(form->StatusText1->text().startsWith(QString::number(found.size()) + QStringLiteral(" ")))
        << form->StatusText1->text().toStdString();
  }
  // The terms marked in the message shown; F3 goes from one to the next.
  form->ChoosePeriod(std::nullopt);
  view->Search1->clear();
  Search(QStringLiteral("modem"));
  view->List1->selectRow(view->Proxy1->rowCount() - 1);  // message 6: "modems", "modem modem"
  EXPECT_EQ(view->Reader1->extraSelections().size(), 3);
  view->Reader1->setFocus();
  QTest::keyClick(view->Reader1, Qt::Key_F3);
  QTest::keyClick(view->Reader1, Qt::Key_F3);
  EXPECT_EQ(view->Reader1->textCursor().selectedText().toLower(), QStringLiteral("modem"));
  EXPECT_EQ(view->Reader1->textCursor().selectionStart(), view->Reader1->extraSelections()[1].cursor.selectionStart());
}

TEST_F(MessagesViewTest, ABadQuerySaysWhyAndKeepsTheList) {
  Search(QStringLiteral("\"open"));
  EXPECT_EQ(Numbers().size(), 6U);
  EXPECT_TRUE(view->Said1->text().contains(QString::fromUtf8("閉じていません"))) << view->Said1->text().toStdString();
}

TEST_F(MessagesViewTest, CopiesTheListAsTabSeparatedTextWithItsHeader) {
  Search(QStringLiteral("+1"));
  view->List1->setFocus();
  QApplication::clipboard()->clear();
  QTest::keyClick(view->List1, Qt::Key_A, Qt::ControlModifier);
  QTest::keyClick(view->List1, Qt::Key_C, Qt::ControlModifier);
  const QStringList lines = QApplication::clipboard()->text().split(QLatin1Char('\n'));
  ASSERT_EQ(lines.size(), 3) << lines.join(QLatin1Char('|')).toStdString();
  EXPECT_EQ(lines[0], QString::fromUtf8("番号\t日付\tUser-ID\tハンドル\t題名\t文字数"));
  // A title that a spreadsheet would take for a formula is copied as text.
  EXPECT_EQ(lines[1], QStringLiteral("4\t1997-03-03 22:00\tCCC00003\tGamma\t'=1+1\t") +
                          view->Proxy1->index(0, 5).data().toString());
  EXPECT_EQ(lines[2], QString());
}

TEST_F(MessagesViewTest, CtrlFGoesToTheSearchFromAnyTab) {
  form->Tabs1->setCurrentIndex(0);
  form->Tabs1->currentWidget()->setFocus();
  QTest::keyClick(form.get(), Qt::Key_F, Qt::ControlModifier);
  EXPECT_EQ(form->Tabs1->currentWidget(), view);
  EXPECT_EQ(QApplication::focusWidget(), view->Search1);
}

TEST_F(MessagesViewTest, EachWayInOpensItsMessages) {
  // 人物: Gamma (CCC00003), the ranking's first by characters.
  const int gamma = [this] {
    for (int row = 0; row < form->Ranking1->Model1->rowCount(); ++row) {
      if (form->Ranking1->Model1->index(row, 1).data().toString() == QStringLiteral("CCC00003")) return row;
    }
    return -1;
  }();
  ASSERT_GE(gamma, 0);
  form->OpenPerson(gamma);
  form->Person1->Read1->click();
  EXPECT_EQ(form->Tabs1->currentWidget(), view);
  EXPECT_EQ(Numbers(), (std::vector<int>{4, 6}));
  form->Person1->OpenLongest1->click();
  EXPECT_EQ(Numbers(), (std::vector<int>{4}));
  // 話題: "hello" and its reply, in order.
  const TableModel& topics = *form->Topics1->Model1;
  int hello = -1;
  for (int row = 0; row < topics.rowCount(); ++row) {
    if (topics.index(row, 0).data().toString() == QStringLiteral("hello")) hello = row;
  }
  ASSERT_GE(hello, 0);
  form->ReadTopic(hello);
  EXPECT_EQ(Numbers(), (std::vector<int>{1, 2}));
}

// レポート: a double click on the line of the longest message opens it, the
// period's own; on another line, nothing.
TEST_F(MessagesViewTest, TheReportsLongestMessageOpensOnADoubleClick) {
  ui::TextView& report = *form->Memo1;
  const struct {
    std::optional<Period> Of;
    int Longest;
  } cases[] = {{std::nullopt, 4}, {Period::Year(1996), 1}, {Period::Year(1998), 6}};
  for (const auto& c : cases) {
    form->ChoosePeriod(c.Of);
    form->Tabs1->setCurrentWidget(&report);
    QCoreApplication::processEvents();  // the report's lines taken in
    ASSERT_TRUE(report.OpenableLine());
    const std::size_t line = *report.OpenableLine();
    // "最高文字数発言 #0000N"
    EXPECT_TRUE(report.Lines().Line(line).starts_with("\x8d\xc5\x8d\x82\x95\xb6\x8e\x9a\x90\x94\x94\xad\x8c\xbe #"));
    QTest::mouseDClick(report.viewport(), Qt::LeftButton, {}, report.PointOf({0, 2}));
    EXPECT_EQ(form->Tabs1->currentWidget(), &report);
    QTest::mouseDClick(report.viewport(), Qt::LeftButton, {}, report.PointOf({line, 4}) + QPoint(1, 1));
    EXPECT_EQ(form->Tabs1->currentWidget(), view);
    EXPECT_EQ(Numbers(), (std::vector<int>{c.Longest}));
    EXPECT_EQ(view->List1->currentIndex().row(), 0);
    EXPECT_TRUE(view->Reader1->toPlainText().startsWith(QStringLiteral("%1/").arg(c.Longest, 5, 10, QLatin1Char('0'))));
  }
}

}  // namespace
}  // namespace zunkaro::testing
