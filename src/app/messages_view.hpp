// 発言: the messages of the period shown, as a list over the reading's
// message stores (each row answered from the store when it is drawn, so
// that a million messages scroll at once), the one selected below it as it
// stands in the log, and a search box whose query runs on a worker thread
// over the period's messages: the core's query and folding, never a copy.
#pragma once

#include <QAbstractTableModel>
#include <QWidget>

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "calendar/period.hpp"
#include "messages/message_store.hpp"
#include "messages/query.hpp"

class QAction;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QSortFilterProxyModel;
class QSplitter;
class QTableView;

namespace zunkaro {

class Pseudonyms;

// The messages of one reading, each log's store with its name as the run
// names it, in the order of the logs.
struct ShelvedLog {
  std::string Name;
  MessageStore Store;
};
struct MessageShelf {
  std::vector<ShelvedLog> Logs;
};

// A message of a shelf: its log and its place in the log's store.
struct MessageRef {
  std::uint32_t Log = 0;
  std::uint32_t Index = 0;

  friend bool operator==(const MessageRef&, const MessageRef&) = default;
};

// The messages of `shelf` in period `of` (none: all), in the order of the
// logs.
[[nodiscard]] std::vector<MessageRef> MessagesIn(const MessageShelf& shelf, std::optional<Period> of);

// Those of `refs` that `query` matches, in order; stops early, with what
// it found so far, once `cancel` is set.
[[nodiscard]] std::vector<MessageRef> Matching(const MessageShelf& shelf, const std::vector<MessageRef>& refs,
                                               const Query& query, const std::atomic<bool>& cancel);

// The list: ログ (when the shelf holds several logs), 番号, 日付, User-ID,
// ハンドル, 題名, 文字数. Sorted and copied by the roles of TableModel.
class MessagesModel final : public QAbstractTableModel {
 public:
  using QAbstractTableModel::QAbstractTableModel;

  void SetRows(std::shared_ptr<const MessageShelf> shelf, std::vector<MessageRef> rows,
               const Pseudonyms* pseudonyms);
  [[nodiscard]] const std::vector<MessageRef>& Rows() const noexcept { return rows_; }
  [[nodiscard]] const MessageShelf* Shelf() const noexcept { return shelf_.get(); }

  [[nodiscard]] int rowCount(const QModelIndex& parent = {}) const override;
  [[nodiscard]] int columnCount(const QModelIndex& parent = {}) const override;
  [[nodiscard]] QVariant data(const QModelIndex& index, int role) const override;
  [[nodiscard]] QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

 private:
  [[nodiscard]] bool LogColumn() const noexcept { return shelf_ && shelf_->Logs.size() > 1; }

  std::shared_ptr<const MessageShelf> shelf_;
  std::vector<MessageRef> rows_;
  const Pseudonyms* pseudonyms_ = nullptr;
};

// The message as it stands in the log, as the reader shows it: its header,
// its date line, and its text, decoded line by line (a byte that is no
// character, and every control byte, as U+FFFD).
[[nodiscard]] QString MessageAsLogged(const MessageStore& store, std::size_t index, const Pseudonyms* pseudonyms);

class MessagesView final : public QWidget {
 public:
  explicit MessagesView(QWidget* parent);
  ~MessagesView() override;
  MessagesView(const MessagesView&) = delete;
  MessagesView& operator=(const MessagesView&) = delete;

  // Shows the messages of `shelf` in period `of` (none: all of them),
  // named by `pseudonyms` when set; a query shown before is run again.
  void Show(std::shared_ptr<const MessageShelf> shelf, std::optional<Period> of, const Pseudonyms* pseudonyms);
  void Clear();

  // Lists the messages of the period shown that `keep` keeps, in the order
  // of the logs, the search's query put aside, and says `said`; opens the
  // first. The reader marks `word` (UTF-8; none when empty) where the word
  // rule finds it in a message's text.
  void ShowOnly(const std::function<bool(const MessageStore&, std::size_t)>& keep, const QString& said,
                std::string word = {});

  // Runs `text` as a query over the period shown, on a worker; the list
  // then holds the matches. A query that cannot be run says why, in the
  // status of the view, and changes nothing.
  void Search(const QString& text);
  // Whether a search is running.
  [[nodiscard]] bool Searching() const noexcept { return searching_; }
  // Selects the `row`th message of the list (in the order shown) and shows
  // it below.
  void Open(int row);
  // The next or previous occurrence of a term in the reader, then in the
  // next or previous message.
  void NextMatch(bool forward);
  // The list's rows in the order shown, the selected ones, as the ranking
  // copies them.
  [[nodiscard]] QString SelectedText() const;

  // Says what the search found, or why it could not run (empty: nothing
  // to say of the list shown): the status line.
  std::function<void(const QString&)> OnSaid;

  QLineEdit* Search1 = nullptr;
  QLabel* Said1 = nullptr;
  QTableView* List1 = nullptr;
  QPlainTextEdit* Reader1 = nullptr;
  QSplitter* Split1 = nullptr;
  MessagesModel* Model1 = nullptr;
  QSortFilterProxyModel* Proxy1 = nullptr;
  QAction* Copy1 = nullptr;
  QAction* Next1 = nullptr;
  QAction* Previous1 = nullptr;

 private:
  // Shows the `row`th message of the list below it (none: nothing).
  void Read(int row);
  void StopSearch();
  void Found(std::uint64_t search, std::vector<MessageRef> found);
  void ShowRows(std::vector<MessageRef> rows);
  void MarkTerms();
  void Say(const QString& text);

  std::shared_ptr<const MessageShelf> shelf_;
  std::optional<Period> of_;
  const Pseudonyms* pseudonyms_ = nullptr;
  std::vector<MessageRef> period_;   // the messages of the period shown
  std::optional<Query> query_;       // the query whose matches are listed
  std::string word_;                 // the word marked in the list shown (ShowOnly); empty: none
  std::thread worker_;
  std::shared_ptr<std::atomic<bool>> cancel_;
  bool searching_ = false;
  std::uint64_t searches_ = 0;       // to know the latest search's answer
};

}  // namespace zunkaro
