/*
 * Shows the facts about one person: a title line with ranks and counts, a line for the longest
 * message, buttons to list or open their messages, and six boxed tables in a three-by-two grid,
 * with a month chart above the months table. The constructor builds the boxes through Boxed and
 * records each table with its なし label in lists_, then calls Show with no person to set the hint
 * state. Show rebuilds every table's TableData from PersonFacts, hands it to the ResultTable, and
 * then swaps each empty table for its label.
 */
#include "app/person_view.hpp"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLocale>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>
#include <iterator>
#include <optional>
#include <tuple>
#include <utility>
#include <vector>

#include "app/chart_widget.hpp"
#include "app/result_tables.hpp"
#include "calendar/real_date.hpp"
#include "export/page_charts.hpp"
#include "ui/text.hpp"

namespace zunkaro {
namespace {

using ui::U;

[[nodiscard]] QString Grouped(std::int64_t value) {
  // The Japanese locale groups digits in threes, for example 1234567 becomes "1,234,567".
  return QLocale(QLocale::Japanese, QLocale::Japan).toString(static_cast<qlonglong>(value));
}

// A box of `grid` titled `title`, with a table, and なし in its place.
[[nodiscard]] std::pair<ResultTable*, QLabel*> Boxed(const char* title, QWidget* parent, QGridLayout* grid, int row,
                                                     int column) {
  auto* box = new QGroupBox(U(title), parent);
  auto* layout = new QVBoxLayout(box);
  auto* table = new ResultTable(box);
  auto* none = new QLabel(U("なし"), box);
  none->setObjectName(QStringLiteral("none"));
  none->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  // The label starts hidden; Show decides per person whether the label or the table is shown.
  none->hide();
  layout->addWidget(none);
  layout->addWidget(table, 1);
  grid->addWidget(box, row, column);
  return {table, none};
}

[[nodiscard]] QLabel* PlainLabel(QWidget* parent) {
  auto* label = new QLabel(parent);
  // A handle or a title is text, whatever it looks like.
  label->setTextFormat(Qt::PlainText);
  label->setTextInteractionFlags(Qt::TextSelectableByMouse);
  return label;
}

}  // namespace

PersonView::PersonView(QWidget* parent) : QWidget(parent) {
  auto* layout = new QVBoxLayout(this);
  Title1 = PlainLabel(this);
  Longest1 = PlainLabel(this);
  layout->addWidget(Title1);
  layout->addWidget(Longest1);
  auto* buttons = new QHBoxLayout;
  Read1 = new QPushButton(U("発言を読む"), this);
  Read1->setToolTip(U("この人の期間の発言を「発言」タブに並べます"));
  OpenLongest1 = new QPushButton(U("最長の発言を開く"), this);
  buttons->addWidget(Read1);
  buttons->addWidget(OpenLongest1);
  buttons->addStretch(1);
  layout->addLayout(buttons);
  auto* grid = new QGridLayout;
  layout->addLayout(grid, 1);
  for (auto [table, title, row, column] : {std::tuple{&Handles1, "ハンドル", 0, 0}, std::tuple{&Years1, "年ごとの順位", 0, 1},
                                          std::tuple{&Months1, "月ごとの発言数", 1, 0},
                                          std::tuple{&Topics1, "始めた話題", 1, 1},
                                          std::tuple{&Words1, "よく使う言葉", 2, 0},
                                          std::tuple{&Faces1, "よく使う顔文字", 2, 1}}) {
    // lists_ keeps each table with its なし label in grid order, for the visibility pass at the end
    // of Show.
    lists_.push_back(Boxed(title, this, grid, row, column));
    *table = lists_.back().first;
  }
  // Above the months' table, in its box.
  MonthChart1 = new ChartWidget(Months1->parentWidget());
  MonthChart1->setObjectName(QStringLiteral("monthChart"));
  // Index 0 places the chart above the label and the table. The cast relies on Boxed having given
  // the box a QVBoxLayout.
  static_cast<QVBoxLayout*>(Months1->parentWidget()->layout())->insertWidget(0, MonthChart1, 0, Qt::AlignLeft);
  MonthChart1->hide();
  // Show is called once here so the buttons start disabled and the hint and empty headings are in
  // place.
  Show(std::nullopt);
}

void PersonView::Show(const std::optional<PersonFacts>& person) {
  TableData handles{.Columns = {{U("ハンドル"), false}, {U("発言数"), true}, {U("最初"), false}, {U("最後"), false}},
                    .Rows = {},
                    .FilterColumns = {}};
  TableData months{.Columns = {{U("月"), false}, {U("発言数"), true}}, .Rows = {}, .FilterColumns = {}};
  TableData years{.Columns = {{U("年"), false}}, .Rows = {}, .FilterColumns = {}};
  std::ranges::copy(UserTableColumns(kInPerson), std::back_inserter(years.Columns));
  TableData topics{.Columns = {{U("話題"), false}, {U("発言数"), true}, {U("参加者"), true}, {U("最初"), false}},
                   .Rows = {},
                   .FilterColumns = {}};
  Read1->setEnabled(person.has_value());
  // The longest-message button needs a recorded message, not just a person.
  OpenLongest1->setEnabled(person && person->Longest);
  if (!person) {
    Title1->setText(U("順位表の行を Enter かダブルクリックで開きます。"));
    Longest1->clear();
    // Tables stay empty but visible, so their headings show what will appear once a person is
    // opened.
    MonthChart1->hide();
  } else {
    const UserRow& user = person->User;
    // A pseudonym stands for the ID and the handle alike: shown once.
    const QString who = user.Handle == user.UserId
                            ? ui::FromShiftJis(user.UserId)
                            : ui::FromShiftJis(user.UserId) + U("  ") + ui::FromShiftJis(user.Handle);
    Title1->setText(U("%1  順位 %2  発言文字数 %3  発言数 %4 (%5位)  平均 %6 (%7位)")
                        // In one pass: a "%2" in a handle stays as it is.
                        .arg(who, QString::number(user[UserColumn::kRank]), Grouped(user[UserColumn::kChars]),
                             Grouped(user[UserColumn::kPosts]), QString::number(user[UserColumn::kPostRank]),
                             Grouped(user[UserColumn::kAverage]), QString::number(user[UserColumn::kAverageRank])));
    if (person->Longest) {
      const MessageRecord& longest = *person->Longest;
      const std::optional<RealDate> date = RealDateOf(longest);
      Longest1->setText(U("最長の発言: #%1  %2  %3 文字")
                            .arg(longest.Number)
                            .arg(date ? DateCell(date).Shown : U("不明"))
                            .arg(Grouped(longest.CharCount)));
    } else {
      Longest1->setText(U("最長の発言: なし"));
    }
    for (const HandleUse& use : person->Handles.Handles) {
      handles.Rows.push_back({SjisCell(use.Handle), NumberCell(use.Posts), DateCell(use.First), DateCell(use.Last)});
    }
    std::vector<MonthPosts> monthly;
    for (const auto& [month, posts] : person->Months) {
      months.Rows.push_back({TextCell(QString::fromStdString(month.Name())), NumberCell(posts)});
      monthly.push_back(MonthPosts{.Month = month, .Posts = posts});
    }
    const std::optional<Chart> chart = html::MonthChart(monthly);
    // A chart is drawn only when MonthChart returns one; otherwise the chart stays hidden.
    if (chart) MonthChart1->SetChart(*chart, ChartScale(font()));
    MonthChart1->setVisible(chart.has_value());
    for (const auto& [year, row] : person->Years) {
      std::vector<TableCell>& cells = years.Rows.emplace_back();
      cells.push_back(SjisCell(year.Label()));
      // Each year row starts with the year's label, followed by the same user columns as the
      // ranking restricted to kInPerson, matching the columns appended to `years` above.
      AddUserCells(row, kInPerson, cells);
    }
    for (const TopicRow& topic : person->Started) {
      topics.Rows.push_back({SjisCell(topic.Topic), NumberCell(topic.Posts), NumberCell(topic.Participants),
                             DateCell(topic.First)});
    }
  }
  Handles1->SetData(std::move(handles));
  Months1->SetData(std::move(months));
  Years1->SetData(std::move(years));
  Topics1->SetData(std::move(topics));
  // With no person, both tables receive empty rows but keep their headings.
  Words1->SetData(OwnWordsTable(person ? person->Words : std::vector<words::UserWordRow>{}));
  Faces1->SetData(OwnFacesTable(person ? person->Faces : std::vector<words::FaceRow>{}));
  // Under the hint, the empty tables' headings say what will be shown.
  for (const auto& [table, none] : lists_) {
    // A table is replaced by its label only when a person is shown and the table has no rows.
    const bool empty = person && table->Model1->rowCount() == 0;
    table->setVisible(!empty);
    none->setVisible(empty);
  }
}

}  // namespace zunkaro
