// The tables of one result as the window shows them: the ranking, the
// topics, the activity, the words and faces, and a person's handles,
// months, years, words and faces. Each is
// a table of cells built from a ResultView (the figures are the core's;
// nothing here counts), shown by one model and one widget: sortable by any
// column, the best first on the first click; filtered by a text where the
// table names users; copied as tab-separated text with a header row.
#pragma once

#include <QAbstractTableModel>
#include <QSortFilterProxyModel>
#include <QString>
#include <QVariant>
#include <QWidget>

#include <functional>
#include <span>
#include <vector>

#include "export/result_view.hpp"
#include "words/word_tally.hpp"

class QAction;
class QLineEdit;
class QTableView;

namespace zunkaro {

// One cell: shown with thousands separators, sorted and copied as a plain
// figure, so that a spreadsheet gets one number per column; a text is
// copied as the CSV writes it (SpreadsheetText), never as a formula.
struct TableCell {
  QVariant Value;  // what the column sorts by: qint64, double or QString
  QString Shown;
  QString Copied;
};

struct TableColumn {
  QString Header;
  // Whether the first click on it puts the largest first (figures), or
  // the smallest (ranks, names, dates).
  bool LargestFirst = false;
};

struct TableData {
  std::vector<TableColumn> Columns;
  std::vector<std::vector<TableCell>> Rows;
  // The columns a filter text is looked for in; none: the table has no filter.
  std::vector<int> FilterColumns;
};

// A cell of a figure, of text (Shift-JIS decoded by the window's decoder),
// of a date (none: empty), of a share (0 to 1, shown as a percentage).
[[nodiscard]] TableCell NumberCell(std::int64_t value);
[[nodiscard]] TableCell TextCell(const QString& text);
[[nodiscard]] TableCell SjisCell(std::string_view sjis);
[[nodiscard]] TableCell DateCell(const std::optional<RealDate>& date);
[[nodiscard]] TableCell FractionCell(double value);

// The columns of kUserColumns shown `where` (kInWindow, kInPerson), and a
// user's cells in them, put after `row`'s.
[[nodiscard]] std::vector<TableColumn> UserTableColumns(ShownIn where);
void AddUserCells(const UserRow& user, ShownIn where, std::vector<TableCell>& row);

// The tables of a view (made with ViewParts::People for the topics).
// 順位表: the users in report order, in the window's columns of
// kUserColumns; filtered by the User-ID and the handle.
[[nodiscard]] TableData UsersTable(const ResultView& view);
// 順位表 with one row as wide as a large archive's may be: an ID and a
// handle of wide letters at their full length, every figure of eight digits.
[[nodiscard]] TableData WidestUsersTable();
// 話題: the topics by posts.
[[nodiscard]] TableData TopicsTable(const ResultView& view);
// 参加: a row per period of `views` (each with its activity row), named by
// its period; the whole when it has none.
[[nodiscard]] TableData ActivityTable(std::span<const ResultView> views);

// 言葉: the words of a period (--table=words), filtered by the word; its
// faces and marks (--table=faces). A person's own words (--table=
// user-words), with their score, and the faces they use most.
[[nodiscard]] TableData WordsTable(const std::vector<words::WordRow>& rows);
[[nodiscard]] TableData FacesTable(const std::vector<words::FaceRow>& rows);
[[nodiscard]] TableData OwnWordsTable(const std::vector<words::UserWordRow>& rows);
[[nodiscard]] TableData OwnFacesTable(const std::vector<words::FaceRow>& rows);

// Rows of `shown` as tab-separated lines in the order shown, a header line
// first, each ended by a line feed: each cell as its model gives it for a
// copy (TableModel::kCopyRole), a tab or line end in it made a space.
[[nodiscard]] QString CopiedRows(const QAbstractItemModel& shown, QModelIndexList rows);

class TableModel final : public QAbstractTableModel {
 public:
  using QAbstractTableModel::QAbstractTableModel;

  void SetData(TableData table);
  [[nodiscard]] const TableData& Data() const noexcept { return data_; }

  [[nodiscard]] int rowCount(const QModelIndex& parent = {}) const override;
  [[nodiscard]] int columnCount(const QModelIndex& parent = {}) const override;
  [[nodiscard]] QVariant data(const QModelIndex& index, int role) const override;
  [[nodiscard]] QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

  // The role that gives the plain figure a copy writes.
  static constexpr int kCopyRole = Qt::UserRole + 1;
  static constexpr int kSortRole = Qt::UserRole;

 private:
  TableData data_;
};

// Keeps the rows whose filter columns hold the text, ignoring case.
class TableFilter final : public QSortFilterProxyModel {
 public:
  using QSortFilterProxyModel::QSortFilterProxyModel;
  void SetText(const QString& text);

 protected:
  [[nodiscard]] bool filterAcceptsRow(int row, const QModelIndex& parent) const override;

 private:
  QString text_;
};

// A table with its filter box (when the table has filter columns), its
// sort and its copy: Ctrl+C the selected rows, Ctrl+A all of them.
class ResultTable final : public QWidget {
 public:
  explicit ResultTable(QWidget* parent);

  void SetData(TableData table);
  // The rows selected (in the order shown) as tab-separated lines, a header
  // line first, each ended by a line feed; only the header when none is.
  [[nodiscard]] QString SelectedText() const;
  // The source row of a row shown.
  [[nodiscard]] int SourceRow(int shownRow) const;
  // The width this table needs to show every column of `table` whole, its
  // rows as they are shown in it, with its frame and a vertical scroll bar.
  [[nodiscard]] int WidthFor(const TableData& table) const;

  // Called with the source row when a row is opened (Enter, a double click).
  std::function<void(int)> OnOpen;

  QLineEdit* Filter1 = nullptr;
  QTableView* View1 = nullptr;
  TableModel* Model1 = nullptr;
  TableFilter* Proxy1 = nullptr;
  QAction* Copy1 = nullptr;
};

}  // namespace zunkaro
