// 人物: one person of the result shown, opened from a row of the ranking:
// every handle with its dates, the posts of each month, the rank of each
// year, the topics they started, their longest message, their own words
// and the faces they use most. The figures
// come from the views and people tables of the result; this only shows them.
// The posts of each month are drawn as the page's small chart too; a list
// with nothing in it says なし.
#pragma once

#include <QWidget>

class QPushButton;

#include <optional>
#include <utility>
#include <vector>

#include "export/result_view.hpp"
#include "log/message_record.hpp"
#include "words/word_tally.hpp"

class QLabel;

namespace zunkaro {

class ChartWidget;
class ResultTable;

struct PersonFacts {
  UserRow User;
  HandleRow Handles;
  std::vector<std::pair<Period, std::int64_t>> Months;  // posts per month with a real date
  std::vector<std::pair<Period, UserRow>> Years;        // the person's row in each year they posted
  std::vector<TopicRow> Started;
  std::optional<MessageRecord> Longest;
  std::vector<words::UserWordRow> Words;  // their own words (--table=user-words)
  std::vector<words::FaceRow> Faces;      // the faces they use most
};

class PersonView final : public QWidget {
 public:
  explicit PersonView(QWidget* parent);

  // Shows `person`; none: the hint of how to open one.
  void Show(const std::optional<PersonFacts>& person);

  QLabel* Title1 = nullptr;    // ID, handle and the ranks of the result
  QLabel* Longest1 = nullptr;  // the longest message
  // 発言を読む: the person's messages in 発言; 最長の発言を開く: that one.
  QPushButton* Read1 = nullptr;
  QPushButton* OpenLongest1 = nullptr;
  ResultTable* Handles1 = nullptr;
  ResultTable* Months1 = nullptr;
  ResultTable* Years1 = nullptr;
  ResultTable* Topics1 = nullptr;
  // Their own words (a double click lists the messages that hold one) and faces.
  ResultTable* Words1 = nullptr;
  ResultTable* Faces1 = nullptr;
  ChartWidget* MonthChart1 = nullptr;  // the posts of each month, over the months from the first to the last

 private:
  // Each table, and the なし shown in its place when a person has no row in it.
  std::vector<std::pair<ResultTable*, QLabel*>> lists_;
};

}  // namespace zunkaro
