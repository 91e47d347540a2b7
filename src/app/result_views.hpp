// The window's views of the result shown, one tab each: each is told the
// result of the period chosen, or to show nothing, through one interface,
// and the main form holds them in one list. A new view is one class here
// and one line where the form registers its views.
#pragma once

#include <QString>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

#include "calendar/period.hpp"
#include "export/result_view.hpp"

class QWidget;

namespace zunkaro {

class HistoryTally;
class HistoryView;
class MessagesView;
struct MessageShelf;
class PersonView;
class Pseudonyms;
class ResultTable;
struct TableData;

namespace ui {
class TextView;
}

// The result of the period chosen, as every view takes it.
struct ShownResult {
  // As the printers take it, naming the people as the views show them
  // (with the pseudonyms while they are on).
  const ResultSource& Source;
  // Its tables' view (ViewParts::People), named the same way.
  const ResultView& View;
  // The reading it comes from, and the period of it shown (none: the
  // whole, or the range read).
  const HistoryTally& History;
  std::optional<Period> Of;
  // A number of its own for each reading: what depends on the reading only
  // is made again only for a new one.
  std::uint64_t Reading = 0;
  // Every message of the reading, with its text.
  std::shared_ptr<const MessageShelf> Messages;
};

class ResultPane {
 public:
  ResultPane() = default;
  ResultPane(const ResultPane&) = delete;
  ResultPane& operator=(const ResultPane&) = delete;
  virtual ~ResultPane() = default;

  // The tab's page.
  [[nodiscard]] virtual QWidget& Page() noexcept = 0;
  // Shows `result` in place of what was shown.
  virtual void Show(const ShownResult& result) = 0;
  // Shows nothing, as before the first log.
  virtual void Clear() = 0;
};

// 順位表 and 話題: a table made from the view.
class TablePane final : public ResultPane {
 public:
  TablePane(ResultTable& table, TableData (*make)(const ResultView&)) : table_(table), make_(make) {}
  [[nodiscard]] QWidget& Page() noexcept override;
  void Show(const ShownResult& result) override;
  void Clear() override;

 private:
  ResultTable& table_;
  TableData (*make_)(const ResultView&);
};

// レポート: the command's report of the period. A double click on its
// longest message's line calls `open` with that message (as the log has it,
// whatever the report shows of its names).
class ReportPane final : public ResultPane {
 public:
  ReportPane(ui::TextView& memo, std::function<void(const MessageRecord&)> open);
  [[nodiscard]] QWidget& Page() noexcept override;
  void Show(const ShownResult& result) override;
  void Clear() override;

 private:
  ui::TextView& memo_;
  std::function<void(const MessageRecord&)> open_;
  MessageRecord longest_{};
};

// 人物: the hint of how to open a person, whose figures are of the period
// they were opened in; `page` holds the view.
class PersonPane final : public ResultPane {
 public:
  PersonPane(PersonView& person, QWidget& page) : person_(person), page_(page) {}
  [[nodiscard]] QWidget& Page() noexcept override { return page_; }
  void Show(const ShownResult& result) override;
  void Clear() override;

 private:
  PersonView& person_;
  QWidget& page_;
};

// 参加: who came and went in each year and month of the reading, whatever
// period of it is shown: made once a reading.
class ActivityPane final : public ResultPane {
 public:
  explicit ActivityPane(ResultTable& table) : table_(table) {}
  [[nodiscard]] QWidget& Page() noexcept override;
  void Show(const ShownResult& result) override;
  void Clear() override;

 private:
  ResultTable& table_;
  std::uint64_t shown_ = 0;  // the reading shown; 0: none
};

// 推移: the page's charts of the period's scope (a month's is its year).
class HistoryPane final : public ResultPane {
 public:
  explicit HistoryPane(HistoryView& history) : history_(history) {}
  [[nodiscard]] QWidget& Page() noexcept override;
  void Show(const ShownResult& result) override;
  void Clear() override;

 private:
  HistoryView& history_;
};

// 言葉: the period's words and faces, as the command's tables of words and
// of faces list them; `page` holds the two tables.
class WordsPane final : public ResultPane {
 public:
  WordsPane(ResultTable& words, ResultTable& faces, QWidget& page) : words_(words), faces_(faces), page_(page) {}
  [[nodiscard]] QWidget& Page() noexcept override { return page_; }
  void Show(const ShownResult& result) override;
  void Clear() override;

 private:
  ResultTable& words_;
  ResultTable& faces_;
  QWidget& page_;
};

// 発言: the period's messages, searched, the one selected shown whole.
class MessagesPane final : public ResultPane {
 public:
  explicit MessagesPane(MessagesView& messages) : messages_(messages) {}
  [[nodiscard]] QWidget& Page() noexcept override;
  void Show(const ShownResult& result) override;
  void Clear() override;

 private:
  MessagesView& messages_;
};

}  // namespace zunkaro
