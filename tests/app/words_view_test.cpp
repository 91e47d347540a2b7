// 言葉: the period's words and faces held against the command's tables of
// the same period, the person's own words against its user-words table,
// and a double click on a word, which lists the messages whose words hold
// it by the word rule (not those whose text holds its letters) and marks it.
#include <gtest/gtest.h>

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPlainTextEdit>
#include <QSortFilterProxyModel>
#include <QTabWidget>
#include <QTest>
#include <QTextCursor>

#include <string>
#include <vector>

#include "app/messages_view.hpp"
#include "app/person_view.hpp"
#include "app/result_tables.hpp"
#include "calendar/period.hpp"
#include "cli/command_run.hpp"
#include "form_fixture.hpp"

namespace zunkaro::testing {
namespace {

// Two years. モデム stands as a word in 1, 2 (twice) and 4 (in half-width
// letters); 3 holds it only inside the longer run モデムモデム, and 5 only
// in its title.
std::string Forum() {
  LogBuilder log;
  log.LongHeader(1, "AAA00001", "Alpha", "hello", {96, 3, 10, 21, 0}).Body("モデムの速度は28.8kです(^^;").Separator();
  log.LongHeader(2, "AAA00001", "Alpha", "re", {96, 4, 2, 12, 0})
      .Body("モデムとモデム、速度が出ない(笑)")
      .Body("(^^; (^_^)")
      .Separator();
  log.LongHeader(3, "BBB00002", "Beta", "re", {97, 1, 5, 8, 0}).Body("モデムモデムは速度がない").Separator();
  log.LongHeader(4, "CCC00003", "Gamma", "re", {97, 3, 3, 22, 0}).Body("新しい\xef\xbe\x93\xef\xbe\x83\xef\xbe\x9e\xef\xbe\x91を買った").Separator();  // ﾓﾃﾞﾑ
  log.LongHeader(5, "BBB00002", "Beta", "モデム", {97, 6, 1, 12, 0}).Body("速度 (^^;").Separator();
  return log.Bytes();
}

// Each JSON line of `out`.
std::vector<QJsonObject> JsonLines(const std::string& out) {
  std::vector<QJsonObject> lines;
  for (const QByteArray& line : QByteArray::fromStdString(out).split('\n')) {
    if (!line.isEmpty()) lines.push_back(QJsonDocument::fromJson(line).object());
  }
  return lines;
}

// The rows of `table` as the command's JSON keys give them, in order.
std::vector<std::vector<QString>> Rows(const ResultTable& table, int columns) {
  std::vector<std::vector<QString>> rows;
  const QAbstractItemModel& shown = *table.Proxy1;
  for (int row = 0; row < shown.rowCount(); ++row) {
    std::vector<QString>& cells = rows.emplace_back();
    for (int column = 0; column < columns; ++column) {
      cells.push_back(shown.index(row, column).data(TableModel::kCopyRole).toString());
    }
  }
  return rows;
}

class WordsViewTest : public FormTest {
 protected:
  WordsViewTest() : log_(Forum(), "forum.log") { Open(log_.path()); }

  // The command's rows of `table` for `args`, the keys `keys` of each.
  [[nodiscard]] std::vector<std::vector<QString>> CommandRows(const std::string& table,
                                                             std::vector<std::string> args,
                                                             const std::vector<QString>& keys) const {
    args.insert(args.begin(), {"--table=" + table, "--format=json"});
    args.push_back(log_.path().string());
    const CommandResult run = RunCommand(args);
    EXPECT_EQ(run.Status, 0) << run.Err;
    std::vector<std::vector<QString>> rows;
    for (const QJsonObject& line : JsonLines(run.Out)) {
      std::vector<QString>& cells = rows.emplace_back();
      for (const QString& key : keys) cells.push_back(line.value(key).toVariant().toString());
    }
    return rows;
  }

  // The source row of `word` in table `table`; -1 when it has none.
  [[nodiscard]] static int RowOf(const ResultTable& table, const QString& word) {
    const TableData& data = table.Model1->Data();
    for (std::size_t row = 0; row < data.Rows.size(); ++row) {
      if (data.Rows[row][0].Value.toString() == word) return static_cast<int>(row);
    }
    return -1;
  }

  [[nodiscard]] std::vector<int> Listed() const {
    std::vector<int> numbers;
    const QAbstractItemModel& shown = *form->Messages1->Proxy1;
    for (int row = 0; row < shown.rowCount(); ++row) numbers.push_back(shown.index(row, 0).data().toInt());
    return numbers;
  }

  // The texts the reader marks.
  [[nodiscard]] std::vector<QString> Marked() const {
    std::vector<QString> marked;
    for (const auto& mark : form->Messages1->Reader1->extraSelections()) marked.push_back(mark.cursor.selectedText());
    return marked;
  }

  TempFile log_;
};

TEST_F(WordsViewTest, TheTabListsTheCommandsWordsAndFacesOfThePeriod) {
  const std::vector<QString> wordKeys{"word", "count", "messages", "posters"};
  const std::vector<QString> faceKeys{"face", "kind", "count", "messages", "posters"};
  ASSERT_EQ(form->Tabs1->tabText(form->Tabs1->indexOf(form->Words1->parentWidget())), QString::fromUtf8("言葉"));
  ASSERT_GT(form->Words1->Model1->rowCount(), 2);
  EXPECT_EQ(Rows(*form->Words1, 4), CommandRows("words", {}, wordKeys));
  // The kind as the window names it; the rest as the command's.
  std::vector<std::vector<QString>> faces = CommandRows("faces", {}, faceKeys);
  for (auto& row : faces) row[1] = row[1] == "mark" ? QString::fromUtf8("記号") : QString::fromUtf8("顔文字");
  EXPECT_EQ(Rows(*form->Faces1, 5), faces);
  form->ChoosePeriod(Period::Year(1997));
  std::vector<std::vector<QString>> year = CommandRows("words", {"--by=year"}, {"period", "word", "count", "messages", "posters"});
  std::erase_if(year, [](const auto& row) { return row[0] != "1997"; });
  for (auto& row : year) row.erase(row.begin());
  EXPECT_EQ(Rows(*form->Words1, 4), year);
}

TEST_F(WordsViewTest, ADoubleClickListsTheMessagesWhoseWordsHoldItAndMarksIt) {
  const int modem = RowOf(*form->Words1, QString::fromUtf8("モデム"));
  ASSERT_GE(modem, 0);
  form->Words1->OnOpen(modem);
  EXPECT_EQ(form->Tabs1->currentWidget(), form->Messages1);
  EXPECT_EQ(Listed(), (std::vector<int>{1, 2, 4}));
  EXPECT_EQ(Marked(), (std::vector<QString>{QString::fromUtf8("モデム")}));
  form->Messages1->Open(1);
  EXPECT_EQ(Marked(), (std::vector<QString>{QString::fromUtf8("モデム"), QString::fromUtf8("モデム")}));
  form->Messages1->Open(2);
  EXPECT_EQ(Marked(), (std::vector<QString>{QString::fromUtf8("ﾓﾃﾞﾑ")}));
  // Within the period shown only.
  form->ChoosePeriod(Period::Year(1997));
  form->Words1->OnOpen(RowOf(*form->Words1, QString::fromUtf8("モデム")));
  EXPECT_EQ(Listed(), (std::vector<int>{4}));
  // A search marks its terms again, not the word.
  form->Messages1->Search(QString::fromUtf8("速度"));
  for (int i = 0; i < 1000 && form->Messages1->Searching(); ++i) QTest::qWait(5);
  EXPECT_EQ(Listed(), (std::vector<int>{3, 5}));
  EXPECT_EQ(Marked(), (std::vector<QString>{QString::fromUtf8("速度")}));
}

TEST_F(WordsViewTest, ThePersonsWordsAreTheCommandsAndOpenTheirMessages) {
  const std::vector<std::vector<QString>> ranking = Rows(*form->Ranking1, 2);
  int alpha = -1;
  for (std::size_t row = 0; row < ranking.size(); ++row) {
    if (ranking[row][1] == QStringLiteral("AAA00001")) alpha = static_cast<int>(row);
  }
  ASSERT_GE(alpha, 0);
  form->OpenPerson(alpha);
  // log,user_id,handle,word,count,score
  const CommandResult run = RunCommand({"--table=user-words", "--format=csv", log_.path().string()});
  ASSERT_EQ(run.Status, 0) << run.Err;
  std::vector<std::vector<QString>> own;
  for (const QString& line : QString::fromStdString(run.Out).split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
    const QStringList cells = line.trimmed().split(QLatin1Char(','));
    if (cells.size() == 6 && cells[1] == QStringLiteral("AAA00001")) own.push_back({cells[3], cells[4], cells[5]});
  }
  ASSERT_FALSE(own.empty());
  EXPECT_EQ(Rows(*form->Person1->Words1, 3), own);
  // The faces Alpha uses most, the most used first.
  const std::vector<std::vector<QString>> faces = Rows(*form->Person1->Faces1, 2);
  ASSERT_FALSE(faces.empty());
  EXPECT_EQ(faces.front(), (std::vector<QString>{QStringLiteral("^^;"), QStringLiteral("2")}));
  // Its words open their messages as 言葉's do.
  form->Person1->Words1->OnOpen(RowOf(*form->Person1->Words1, QString::fromUtf8("モデム")));
  EXPECT_EQ(Listed(), (std::vector<int>{1, 2, 4}));
}

}  // namespace
}  // namespace zunkaro::testing
