/*
 * Builds the window's tables as TableData from a result's view, its word rows or its activity
 * rows, and shows each through TableModel, TableFilter and ResultTable. Every cell carries three
 * forms: Value to sort by, Shown for the screen (grouped figures, percentages), and Copied for the
 * clipboard. TableModel hands these out by role. TableFilter sits over it as a proxy that sorts by
 * kSortRole and keeps the rows whose filter columns hold the typed text. ResultTable ties the
 * filter box, the view, opening a row and copying together. Each row must have one cell per
 * column, because data() indexes rows and cells without checking.
 */
#include "app/result_tables.hpp"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLineEdit>
#include <QLocale>
#include <QScrollBar>
#include <QTableView>
#include <QVBoxLayout>

#include <algorithm>
#include <utility>

#include "export/csv_export.hpp"
#include "export/word_tables.hpp"
#include "ui/text.hpp"

namespace zunkaro {
namespace {

using ui::U;

// Figures with thousands separators, as Japanese users read them.
[[nodiscard]] QString Grouped(std::int64_t value) {
  // The Japanese locale groups by thousands with commas, so 1234567 shows as "1,234,567".
  return QLocale(QLocale::Japanese, QLocale::Japan).toString(static_cast<qlonglong>(value));
}

// The rows of a view's activity row: its period, or the whole.
[[nodiscard]] std::vector<TableCell> ActivityCells(const ResultView& view) {
  // A view with no activity row gets a default-made ActivityRow, so its period still has a row in
  // the 参加 table.
  const ActivityRow row = view.Activity.value_or(ActivityRow{});
  // A view's period label is Shift-JIS and is decoded; a view with no period is the whole reading.
  return {TextCell(view.Of ? ui::FromShiftJis(view.Of->Label()) : U("全期間")),
          NumberCell(row.Active),
          NumberCell(row.New),
          NumberCell(row.Returning),
          NumberCell(row.Lapsed),
          FractionCell(row.Top10Share),
          FractionCell(row.Gini)};
}

}  // namespace

TableCell NumberCell(std::int64_t value) {
  // Sorting uses the qlonglong, so 9 comes before 10. The screen shows the grouped form, and a
  // copy gets the bare digits: 1234567 shows as "1,234,567" and copies as "1234567".
  return TableCell{QVariant::fromValue(static_cast<qlonglong>(value)), Grouped(value), QString::number(value)};
}

// Value is the text itself. Its column therefore sorts by string comparison, and data() leaves it
// left-aligned.
TableCell TextCell(const QString& text) {
  // Copied as the CSV writes it: a handle "=1+2" pasted is text, no formula.
  return TableCell{text, text, QString::fromStdString(SpreadsheetText(text.toStdString()))};
}

TableCell SjisCell(std::string_view sjis) { return TextCell(ui::FromShiftJis(sjis)); }

TableCell DateCell(const std::optional<RealDate>& date) {
  // A missing date is an empty text, which sorts before every date in ascending order.
  if (!date) return TextCell(QString());
  // Zero-padding makes string order match date order: year 1996, month 3, day 5 gives
  // "1996-03-05", which sorts before "1996-11-01".
  return TextCell(QStringLiteral("%1-%2-%3")
                      .arg(date->Year, 4, 10, QLatin1Char('0'))
                      .arg(date->Month, 2, 10, QLatin1Char('0'))
                      .arg(date->Day, 2, 10, QLatin1Char('0')));
}

TableCell FractionCell(double value) {
  // The share is sorted as a double, shown as a percentage with one decimal and copied with four
  // decimals: 0.12345 shows as "12.3%" and copies as "0.1235".
  return TableCell{value, QString::number(value * 100, 'f', 1) + QLatin1Char('%'), QString::number(value, 'f', 4)};
}

std::vector<TableColumn> UserTableColumns(ShownIn where) {
  std::vector<TableColumn> columns;
  // Columns keep kUserColumns' order, and AddUserCells filters by the same `where` in the same
  // order, so the headings and the cells line up.
  for (const UserColumnSpec& column : kUserColumns) {
    if (column.In(where)) {
      columns.push_back({QString::fromUtf8(column.Heading.data(), static_cast<qsizetype>(column.Heading.size())),
                         column.Kind == ColumnKind::kFigure});
    }
  }
  return columns;
}

void AddUserCells(const UserRow& user, ShownIn where, std::vector<TableCell>& row) {
  for (const UserColumnSpec& column : kUserColumns) {
    // Text columns take the user's Shift-JIS text for that column id; every other column takes the
    // user's figure.
    if (column.In(where)) row.push_back(column.Text() ? SjisCell(user.Text(column.Id)) : NumberCell(user[column.Id]));
  }
}

TableData UsersTable(const ResultView& view) {
  TableData table;
  table.Columns = UserTableColumns(kInWindow);
  // `at` counts only the columns kept, so it is the column's index in table.Columns, which is what
  // FilterColumns holds.
  int at = 0;
  for (const UserColumnSpec& column : kUserColumns) {
    if (!column.In(kInWindow)) continue;
    if (column.Text()) table.FilterColumns.push_back(at);  // the ID and the handle
    ++at;
  }
  table.Rows.reserve(view.Users.size());
  for (const UserRow& user : view.Users) {
    std::vector<TableCell>& row = table.Rows.emplace_back();
    row.reserve(table.Columns.size());
    AddUserCells(user, kInWindow, row);
  }
  return table;
}

TableData WidestUsersTable() {
  ResultView widest;
  UserRow& user = widest.Users.emplace_back();
  // The ID has eight characters and every figure is eight digits, so the widths measured from this
  // row bound those of real rows.
  user.UserId = "WWW99999";
  // ＷＷＷＷＷＷＷＷ: the handle's 16 bytes in Shift-JIS.
  for (int i = 0; i < 8; ++i) user.Handle += "\x82\x76";
  // Every figure is 99,999,999, which shows as ten characters with its separators.
  user.Figures.fill(99'999'999);
  return UsersTable(widest);
}

TableData TopicsTable(const ResultView& view) {
  TableData table;
  table.Columns = {{U("話題"), false},   {U("始めた人"), false}, {U("ハンドル"), false},
                   {U("発言数"), true},  {U("参加者"), true},    {U("文字数"), true},
                   {U("最初"), false},   {U("最後"), false}};
  // The filter looks in the topic, the starter's ID and the handle.
  table.FilterColumns = {0, 1, 2};
  table.Rows.reserve(view.Topics.size());
  for (const TopicRow& topic : view.Topics) {
    table.Rows.push_back({SjisCell(topic.Topic), SjisCell(topic.StarterId), SjisCell(topic.StarterHandle),
                          NumberCell(topic.Posts), NumberCell(topic.Participants), NumberCell(topic.Chars),
                          DateCell(topic.First), DateCell(topic.Last)});
  }
  return table;
}

namespace {

// A word or a face, UTF-8, as text.
[[nodiscard]] TableCell Utf8Cell(const std::string& text) { return TextCell(QString::fromStdString(text)); }

// A score, as the command prints it.
[[nodiscard]] TableCell ScoreCell(double score) {
  // The score shows and copies exactly as ScoreText prints it, but sorts as a number.
  const QString text = QString::fromStdString(ScoreText(score));
  return TableCell{score, text, text};
}

// Only kMark is named 記号; every other kind is 顔文字.
[[nodiscard]] QString KindName(words::FaceKind kind) { return kind == words::FaceKind::kMark ? U("記号") : U("顔文字"); }

}  // namespace

TableData WordsTable(const std::vector<words::WordRow>& rows) {
  TableData table;
  table.Columns = {{U("言葉"), false}, {U("回数"), true}, {U("発言数"), true}, {U("人数"), true}};
  // Only the word column is filtered. The faces and person tables below set no filter columns, so
  // their filter box stays hidden.
  table.FilterColumns = {0};
  for (const words::WordRow& row : rows) {
    table.Rows.push_back({Utf8Cell(row.Text), NumberCell(row.Count), NumberCell(row.Messages), NumberCell(row.Posters)});
  }
  return table;
}

TableData FacesTable(const std::vector<words::FaceRow>& rows) {
  TableData table;
  table.Columns = {
      {U("顔文字"), false}, {U("種類"), false}, {U("回数"), true}, {U("発言数"), true}, {U("人数"), true}};
  for (const words::FaceRow& row : rows) {
    table.Rows.push_back({Utf8Cell(row.Text), TextCell(KindName(row.Kind)), NumberCell(row.Count),
                          NumberCell(row.Messages), NumberCell(row.Posters)});
  }
  return table;
}

TableData OwnWordsTable(const std::vector<words::UserWordRow>& rows) {
  TableData table;
  table.Columns = {{U("言葉"), false}, {U("回数"), true}, {U("スコア"), true}};
  for (const words::UserWordRow& row : rows) {
    table.Rows.push_back({Utf8Cell(row.Word), NumberCell(row.Count), ScoreCell(row.Score)});
  }
  return table;
}

TableData OwnFacesTable(const std::vector<words::FaceRow>& rows) {
  TableData table;
  table.Columns = {{U("顔文字"), false}, {U("回数"), true}, {U("発言数"), true}};
  for (const words::FaceRow& row : rows) {
    table.Rows.push_back({Utf8Cell(row.Text), NumberCell(row.Count), NumberCell(row.Messages)});
  }
  return table;
}

TableData ActivityTable(std::span<const ResultView> views) {
  TableData table;
  table.Columns = {{U("期間"), false},  {U("参加者"), true}, {U("新規"), true},
                   {U("継続"), true},   {U("離脱"), true},   {U("上位1割の文字数"), true},
                   {U("ジニ係数"), true}};
  for (const ResultView& view : views) {
    // There is one row per view, in the span's order. An empty span gives the headers with no
    // rows, which is what ActivityPane::Clear shows.
    table.Rows.push_back(ActivityCells(view));
  }
  return table;
}

void TableModel::SetData(TableData table) {
  // The reset around the swap makes the proxy and the view drop every index into the old table
  // before it goes.
  beginResetModel();
  data_ = std::move(table);
  endResetModel();
}

int TableModel::rowCount(const QModelIndex& parent) const {
  // The table is flat: a valid parent has no children.
  return parent.isValid() ? 0 : static_cast<int>(data_.Rows.size());
}

int TableModel::columnCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : static_cast<int>(data_.Columns.size());
}

QVariant TableModel::data(const QModelIndex& index, int role) const {
  if (!index.isValid()) return {};
  // The proxy passes in source indexes, so index.row() is the row's place in data_.Rows, not its
  // place on screen.
  const TableCell& cell = data_.Rows[static_cast<std::size_t>(index.row())][static_cast<std::size_t>(index.column())];
  switch (role) {
    case Qt::DisplayRole:
      return cell.Shown;
    case kSortRole:
      return cell.Value;
    case kCopyRole:
      return cell.Copied;
    case Qt::TextAlignmentRole:
      // Figures and shares (qlonglong, double) are right-aligned; text keeps the default
      // alignment.
      return cell.Value.typeId() == QMetaType::QString ? QVariant()
                                                      : QVariant(Qt::AlignRight | Qt::AlignVCenter);
    default:
      return {};
  }
}

QVariant TableModel::headerData(int section, Qt::Orientation orientation, int role) const {
  // Vertical headers and sections out of range fall back to the base class.
  if (orientation != Qt::Horizontal || section < 0 || section >= columnCount()) {
    return QAbstractTableModel::headerData(section, orientation, role);
  }
  const TableColumn& column = data_.Columns[static_cast<std::size_t>(section)];
  if (role == Qt::DisplayRole) return column.Header;
  // The first click on a column puts the best first.
  if (role == Qt::InitialSortOrderRole) {
    // A figure column sorts descending on its first click, and any other column sorts ascending.
    return static_cast<int>(column.LargestFirst ? Qt::DescendingOrder : Qt::AscendingOrder);
  }
  return {};
}

void TableFilter::SetText(const QString& text) {
  // Qt 6.4 has no beginFilterChange: the filter is told of afresh.
  text_ = text;
  // invalidateFilter runs filterAcceptsRow again for every source row with the new text.
  invalidateFilter();
}

bool TableFilter::filterAcceptsRow(int row, const QModelIndex& parent) const {
  // An empty text keeps every row, as it does for tables without filter columns.
  if (text_.isEmpty()) return true;
  // The cast relies on the source being a TableModel, as ResultTable sets it up.
  const auto* model = static_cast<const TableModel*>(sourceModel());
  for (const int column : model->Data().FilterColumns) {
    const QString shown = model->index(row, column, parent).data(Qt::DisplayRole).toString();
    // The match is against the shown text, case-insensitively: "abc" keeps a row whose handle is
    // "xABCy". A match in any one filter column keeps the row.
    if (shown.contains(text_, Qt::CaseInsensitive)) return true;
  }
  return false;
}

ResultTable::ResultTable(QWidget* parent) : QWidget(parent) {
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(2);
  Filter1 = new QLineEdit(this);
  Filter1->setPlaceholderText(U("絞り込み (ID かハンドルの一部)"));
  Filter1->setClearButtonEnabled(true);
  // The box stays hidden until SetData gives it a table with filter columns.
  Filter1->hide();
  layout->addWidget(Filter1);

  Model1 = new TableModel(this);
  Proxy1 = new TableFilter(this);
  Proxy1->setSourceModel(Model1);
  // The proxy sorts by each cell's Value rather than its shown text, so grouped figures compare as
  // numbers.
  Proxy1->setSortRole(TableModel::kSortRole);
  View1 = new QTableView(this);
  View1->setModel(Proxy1);
  View1->setSortingEnabled(true);
  // Unsorted until a column is clicked: the rows stay in the core's order.
  View1->horizontalHeader()->setSortIndicator(-1, Qt::AscendingOrder);
  View1->setSelectionBehavior(QAbstractItemView::SelectRows);
  View1->setSelectionMode(QAbstractItemView::ExtendedSelection);
  View1->setEditTriggers(QAbstractItemView::NoEditTriggers);
  View1->setWordWrap(false);
  View1->verticalHeader()->hide();
  // Rows are the font's height plus 4 pixels, because the rows never wrap.
  View1->verticalHeader()->setDefaultSectionSize(View1->fontMetrics().height() + 4);
  layout->addWidget(View1, 1);

  connect(Filter1, &QLineEdit::textChanged, Proxy1, &TableFilter::SetText);
  // The index belongs to the proxy; SourceRow maps it back, so OnOpen gets the row's place in the
  // TableData given to SetData, whatever the sort and filter.
  connect(View1, &QAbstractItemView::activated, this, [this](const QModelIndex& index) {
    if (OnOpen && index.isValid()) OnOpen(SourceRow(index.row()));
  });

  Copy1 = new QAction(U("コピー"), this);
  Copy1->setShortcut(QKeySequence::Copy);
  // The shortcut acts only while focus is in this table, so two tables on one page each copy their
  // own selection.
  Copy1->setShortcutContext(Qt::WidgetWithChildrenShortcut);
  connect(Copy1, &QAction::triggered, this,
          [this] { QApplication::clipboard()->setText(SelectedText()); });
  View1->addAction(Copy1);
  // The right-click menu lists the view's actions, so it offers コピー.
  View1->setContextMenuPolicy(Qt::ActionsContextMenu);
}

void ResultTable::SetData(TableData table) {
  // The proxy keeps its filter text across SetData, because the box is not cleared here.
  Filter1->setVisible(!table.FilterColumns.empty());
  Model1->SetData(std::move(table));
  // The widths are fitted again to the new contents.
  View1->resizeColumnsToContents();
}

int ResultTable::SourceRow(int shownRow) const {
  // The shown row is looked up at column 0 of the proxy and mapped to the source model.
  return Proxy1->mapToSource(Proxy1->index(shownRow, 0)).row();
}

int ResultTable::WidthFor(const TableData& table) const {
  // A table of its own, not shown, with this one's font and style.
  TableModel model;
  // Using a model of its own leaves the shown table's model, sort and filter untouched.
  model.SetData(table);
  QTableView scratch(const_cast<ResultTable*>(this));  // NOLINT(cppcoreguidelines-pro-type-const-cast): a child, gone on return
  scratch.hide();
  scratch.setModel(&model);
  scratch.setWordWrap(false);
  scratch.verticalHeader()->hide();
  scratch.resizeColumnsToContents();
  // The sum of the column widths, plus a frame on each side, plus room for a vertical scroll bar,
  // so that every column stays whole when the rows overflow.
  return scratch.horizontalHeader()->length() + 2 * scratch.frameWidth() +
         scratch.verticalScrollBar()->sizeHint().width();
}

QString ResultTable::SelectedText() const {
  // selectedRows gives one proxy index per fully selected row. Reading through the proxy keeps the
  // shown order and copies each cell's kCopyRole form.
  return CopiedRows(*Proxy1, View1->selectionModel()->selectedRows());
}

QString CopiedRows(const QAbstractItemModel& shown, QModelIndexList rows) {
  // The header line comes first, even when no row is selected.
  const int columns = shown.columnCount();
  QStringList head;
  for (int column = 0; column < columns; ++column) {
    head << shown.headerData(column, Qt::Horizontal, Qt::DisplayRole).toString();
  }
  QString text = head.join(QLatin1Char('\t')) + QLatin1Char('\n');
  // The rows are sorted by shown row, so the copy follows the view's order whatever order the
  // selection lists them in.
  std::ranges::sort(rows, [](const QModelIndex& a, const QModelIndex& b) { return a.row() < b.row(); });
  for (const QModelIndex& row : rows) {
    QStringList cells;
    for (int column = 0; column < columns; ++column) {
      // A tab or a line end in a title would split the row: made a space.
      QString cell = shown.index(row.row(), column).data(TableModel::kCopyRole).toString();
      cell.replace(QLatin1Char('\t'), QLatin1Char(' ')).replace(QLatin1Char('\n'), QLatin1Char(' '))
          .replace(QLatin1Char('\r'), QLatin1Char(' '));
      cells << cell;
    }
    text += cells.join(QLatin1Char('\t')) + QLatin1Char('\n');
  }
  return text;
}

}  // namespace zunkaro
