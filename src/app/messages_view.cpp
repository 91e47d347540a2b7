/*
 * Lays out the message list and the reader of the messages tab: MessagesIn collects the shown
 * period's messages as references into the shared shelf, MessagesModel draws each row from its
 * store on demand, and Matching filters them for a query on a worker thread. MessagesView owns the
 * worker, its cancel flag and a search counter, so that only the latest search's answer, posted
 * back to the window's thread, replaces the list. Selecting a row calls Read, which decodes the
 * message with ReaderOf and highlights query or word spans as extra selections; NextMatch walks
 * those highlights and then moves on to neighbouring rows.
 */
#include "app/messages_view.hpp"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QHeaderView>
#include <QKeySequence>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QSortFilterProxyModel>
#include <QSplitter>
#include <QTableView>
#include <QTextBlock>
#include <QTextCharFormat>
#include <QVBoxLayout>

#include <algorithm>
#include <array>
#include <limits>
#include <cstdio>
#include <utility>

#include "app/result_tables.hpp"
#include "calendar/real_date.hpp"
#include "export/csv_export.hpp"
#include "export/pseudonyms.hpp"
#include "log/header_line.hpp"
#include "messages/message_text.hpp"
#include "messages/term_spans.hpp"
#include "run/run_results.hpp"
#include "ui/text.hpp"
#include "words/word_spans.hpp"

namespace zunkaro {
namespace {

using ui::U;

enum Column : int { kLog, kNumber, kDate, kUserId, kHandle, kTitle, kChars, kColumns };

// The columns shown, the log's only when there are several logs.
[[nodiscard]] Column ColumnAt(int section, bool logs) noexcept {
  // With no log column, visible section 0 maps to kNumber (1) and section 5 maps to kChars (6), so
  // the enum can name every possible column.
  return static_cast<Column>(logs ? section : section + 1);
}

[[nodiscard]] QString HeaderOf(Column column) {
  switch (column) {
    case kLog: return U("ログ");
    case kNumber: return U("番号");
    case kDate: return U("日付");
    case kUserId: return QStringLiteral("User-ID");
    case kHandle: return U("ハンドル");
    case kTitle: return U("題名");
    case kChars: return U("文字数");
    case kColumns: break;
  }
  return {};
}

// "1997-05-01 10:02", or 不明 for a date that is none.
[[nodiscard]] QString DateShown(const MessageRecord& m) {
  const std::optional<RealDate> date = RealDateOf(m);
  if (!date) return U("不明");
  std::array<char, 32> text{};
  std::snprintf(text.data(), text.size(), "%04d-%02d-%02d %02d:%02d", date->Year, date->Month, date->Day,
                static_cast<int>(m.Hour), static_cast<int>(m.Minute));
  return QString::fromLatin1(text.data());
}

// A date's order: by the day and the time, a message without a date last.
[[nodiscard]] qint64 DateOrder(const MessageRecord& m) {
  const std::optional<RealDate> date = RealDateOf(m);
  if (!date) return std::numeric_limits<qint64>::max();
  // This gives minutes since day zero, for example DayNumber(d)*1440 + 10*60 + 2 for 10:02. The
  // max value sorts undated messages after every dated one in ascending order.
  return static_cast<qint64>(DayNumber(*date)) * 1440 + m.Hour * 60 + m.Minute;
}

// The reason a query cannot be run, in the window's words.
[[nodiscard]] QString JapaneseQueryError(const std::string& reason) {
  // The order matters: "empty term" and "only spaces" are tested before the bare "empty", which
  // would otherwise catch them. A reason that matches none of these is shown untranslated.
  if (reason.find("closing") != std::string::npos) return U("検索語の \" が閉じていません");
  if (reason.find("empty term") != std::string::npos) return U("検索語に空の \"\" があります");
  if (reason.find("only spaces") != std::string::npos) return U("検索語が空白だけです");
  if (reason.find("empty") != std::string::npos) return U("検索語がありません");
  if (reason.find("UTF-8") != std::string::npos) return U("検索語が UTF-8 ではありません");
  if (reason.find("longer") != std::string::npos) {
    return U("長すぎる検索語があります (%1 バイトまで)").arg(kMostTermBytes);
  }
  return QString::fromStdString(reason);
}

// A message as the reader shows it, the terms of a query marked.
struct ReaderText {
  QString Text;
  std::vector<std::pair<int, int>> Marks;  // the start and length of each mark in Text
};

// Appends the Shift-JIS line `sjis`, decoded, to `reader`, marking the
// terms of `query`, or the occurrences of `word` by the word rule.
void AppendLine(std::string_view sjis, const Query* query, ReaderText& reader, std::string_view word = {}) {
  // Marks are recorded before the line is appended, so `start` is the line's offset in the
  // finished text.
  const auto start = static_cast<int>(reader.Text.size());
  const auto mark = [&](std::size_t begin, std::size_t end) {
    // Spans are byte offsets into the Shift-JIS line. Decoding the prefix and the span and taking
    // their UTF-16 lengths turns them into QString positions; for example, a 4-byte prefix of two
    // double-byte characters gives from = 2.
    const auto from = static_cast<int>(ui::FromShiftJis(sjis.substr(0, begin)).size());
    const auto length = static_cast<int>(ui::FromShiftJis(sjis.substr(begin, end - begin)).size());
    reader.Marks.emplace_back(start + from, length);
  };
  if (query != nullptr) {
    for (const ByteSpan& span : TermSpans(sjis, *query)) mark(span.Begin, span.End);
  }
  if (!word.empty()) {
    for (const words::Span& span : words::WordBytes(sjis, word)) mark(span.Begin, span.End);
  }
  reader.Text += ui::FromShiftJis(sjis);
}

[[nodiscard]] ReaderText ReaderOf(const MessageStore& store, std::size_t index, const Pseudonyms* pseudonyms,
                                  const Query* query, std::string_view word = {}) {
  const MessageRecord m = store.Record(index);
  const ShownNames who = NamesShown(m, pseudonyms);
  ReaderText reader;
  // The header, as the log lays it out (with the names shown), the title
  // marked where the query's terms stand.
  AppendLine(HeaderLine(m.Number, store.Shape(index), who.UserId, who.Handle, {}), nullptr, reader);
  AppendLine(store.Title(index), query, reader);
  // "日付 : YY/MM/DD HH:MM"
  std::array<char, 64> date{};
  std::snprintf(date.data(), date.size(), "\x93\xfa\x95t : %02d/%02d/%02d %02d:%02d", static_cast<int>(m.Year),
                static_cast<int>(m.Month), static_cast<int>(m.Day), static_cast<int>(m.Hour),
                static_cast<int>(m.Minute));
  reader.Text += QLatin1Char('\n');
  AppendLine(date.data(), nullptr, reader);
  const std::string_view text = store.Text(index);
  std::size_t start = 0;
  // Using `<=` with a break on the last line makes empty text yield one empty line and a trailing
  // newline yield a final empty line; for example, "a\n" gives the lines "a" and "".
  while (start <= text.size()) {
    // Each body line, the first included, is preceded by a newline, so the body starts below the
    // date line.
    reader.Text += QLatin1Char('\n');
    const std::size_t lf = text.find('\n', start);
    const std::size_t end = lf == std::string_view::npos ? text.size() : lf;
    AppendLine(text.substr(start, end - start), query, reader, word);
    if (lf == std::string_view::npos) break;
    start = lf + 1;
  }
  return reader;
}

}  // namespace

std::vector<MessageRef> MessagesIn(const MessageShelf& shelf, std::optional<Period> of) {
  std::vector<MessageRef> refs;
  for (std::size_t log = 0; log < shelf.Logs.size(); ++log) {
    const MessageStore& store = shelf.Logs[log].Store;
    for (std::size_t i = 0; i < store.Size(); ++i) {
      // A message is kept when its month-granular period lies within `of`; with no `of`, every
      // message of every log is kept.
      if (!of || Within(Period::Of(store.Record(i), By::kMonth), of)) {
        refs.push_back(MessageRef{static_cast<std::uint32_t>(log), static_cast<std::uint32_t>(i)});
      }
    }
  }
  return refs;
}

std::vector<MessageRef> Matching(const MessageShelf& shelf, const std::vector<MessageRef>& refs,
                                 const Query& query, const std::atomic<bool>& cancel) {
  std::vector<MessageRef> found;
  std::string scratch;
  for (std::size_t n = 0; n < refs.size(); ++n) {
    // The flag is checked only when n is a multiple of 4096 (starting at n = 0), which keeps the
    // atomic load out of most iterations. Whatever has been found so far is returned.
    if ((n & 0xFFF) == 0 && cancel.load(std::memory_order_relaxed)) break;
    // `scratch` is reused across calls as the buffer for Folded, so the loop does not allocate a
    // new one per message.
    const MessageStore::FoldedParts folded = shelf.Logs[refs[n].Log].Store.Folded(refs[n].Index, scratch);
    if (query.Matches(folded.Title, folded.Text)) found.push_back(refs[n]);
  }
  return found;
}

void MessagesModel::SetRows(std::shared_ptr<const MessageShelf> shelf, std::vector<MessageRef> rows,
                            const Pseudonyms* pseudonyms) {
  // A full reset tells attached views and the proxy that both the rows and the column count (which
  // depends on the number of logs) may have changed.
  beginResetModel();
  shelf_ = std::move(shelf);
  rows_ = std::move(rows);
  pseudonyms_ = pseudonyms;
  endResetModel();
}

int MessagesModel::rowCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : static_cast<int>(rows_.size());
}

int MessagesModel::columnCount(const QModelIndex& parent) const {
  // There are seven columns with the log column and six without it.
  return parent.isValid() ? 0 : kColumns - (LogColumn() ? 0 : 1);
}

QVariant MessagesModel::data(const QModelIndex& index, int role) const {
  if (!index.isValid() || !shelf_) return {};
  const MessageRef ref = rows_[static_cast<std::size_t>(index.row())];
  const ShelvedLog& log = shelf_->Logs[ref.Log];
  const Column column = ColumnAt(index.column(), LogColumn());
  if (role == Qt::TextAlignmentRole) {
    return column == kNumber || column == kChars ? QVariant(Qt::AlignRight | Qt::AlignVCenter) : QVariant();
  }
  // Only display, sort and copy roles carry data; alignment was answered above.
  if (role != Qt::DisplayRole && role != TableModel::kSortRole && role != TableModel::kCopyRole) return {};
  const MessageRecord m = log.Store.Record(ref.Index);
  const auto text = [role](const QString& shown) -> QVariant {
    // Sort and display roles get the shown string; the copy role passes it through SpreadsheetText
    // first.
    return role == TableModel::kCopyRole ? QString::fromStdString(SpreadsheetText(shown.toStdString())) : shown;
  };
  switch (column) {
    case kLog:
      // In the order of the logs, whatever their names.
      if (role == TableModel::kSortRole) return static_cast<qint64>(ref.Log) << 32 | ref.Index;
      return text(ui::FromPath(log.Name));
    case kNumber:
      if (role == Qt::DisplayRole) return QString::number(m.Number);
      // Sort and copy roles get the number itself, so the column sorts numerically rather than as
      // text.
      return static_cast<qint64>(m.Number);
    case kDate:
      if (role == TableModel::kSortRole) return DateOrder(m);
      // The copy role also lands here, giving the same text as the display.
      return DateShown(m);
    case kUserId:
      return text(ui::FromShiftJis(NamesShown(m, pseudonyms_).UserId));
    case kHandle:
      return text(ui::FromShiftJis(NamesShown(m, pseudonyms_).Handle));
    case kTitle:
      return text(ui::FromShiftJis(log.Store.Title(ref.Index)));
    case kChars:
      if (role == Qt::DisplayRole) return QString::number(m.CharCount);
      return static_cast<qint64>(m.CharCount);
    case kColumns:
      break;
  }
  return {};
}

QVariant MessagesModel::headerData(int section, Qt::Orientation orientation, int role) const {
  // Vertical headers and out-of-range sections fall back to the base class.
  if (orientation != Qt::Horizontal || section < 0 || section >= columnCount()) {
    return QAbstractTableModel::headerData(section, orientation, role);
  }
  const Column column = ColumnAt(section, LogColumn());
  if (role == Qt::DisplayRole) return HeaderOf(column);
  if (role == Qt::InitialSortOrderRole) {
    // The first click on 文字数 sorts the longest messages first; every other column starts
    // ascending.
    return static_cast<int>(column == kChars ? Qt::DescendingOrder : Qt::AscendingOrder);
  }
  return {};
}

QString MessageAsLogged(const MessageStore& store, std::size_t index, const Pseudonyms* pseudonyms) {
  // No query and no word are passed, so the text carries no marks.
  return ReaderOf(store, index, pseudonyms, nullptr).Text;
}

MessagesView::MessagesView(QWidget* parent) : QWidget(parent) {
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(2);
  auto* bar = new QHBoxLayout;
  Search1 = new QLineEdit(this);
  Search1->setPlaceholderText(U("検索 (Ctrl+F): 語を空白で区切るとすべてを含む発言、\"…\" で空白を含む語"));
  Search1->setClearButtonEnabled(true);
  Said1 = new QLabel(this);
  Said1->setTextFormat(Qt::PlainText);
  bar->addWidget(Search1, 1);
  bar->addWidget(Said1);
  layout->addLayout(bar);

  Model1 = new MessagesModel(this);
  Proxy1 = new QSortFilterProxyModel(this);
  Proxy1->setSourceModel(Model1);
  // The proxy sorts by kSortRole, so numbers and dates sort by their values rather than by their
  // shown strings.
  Proxy1->setSortRole(TableModel::kSortRole);
  List1 = new QTableView(this);
  List1->setModel(Proxy1);
  List1->setSortingEnabled(true);
  // In the order of the logs until a column is clicked.
  List1->horizontalHeader()->setSortIndicator(-1, Qt::AscendingOrder);
  List1->setSelectionBehavior(QAbstractItemView::SelectRows);
  List1->setSelectionMode(QAbstractItemView::ExtendedSelection);
  List1->setEditTriggers(QAbstractItemView::NoEditTriggers);
  List1->setWordWrap(false);
  List1->verticalHeader()->hide();
  // Every row as high: none is measured, so a million rows cost nothing.
  List1->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
  List1->verticalHeader()->setDefaultSectionSize(List1->fontMetrics().height() + 4);
  List1->horizontalHeader()->setStretchLastSection(true);

  Reader1 = new QPlainTextEdit(this);
  Reader1->setReadOnly(true);
  Reader1->setLineWrapMode(QPlainTextEdit::NoWrap);
  Reader1->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);

  Split1 = new QSplitter(Qt::Vertical, this);
  Split1->addWidget(List1);
  Split1->addWidget(Reader1);
  Split1->setStretchFactor(0, 1);
  Split1->setStretchFactor(1, 1);
  layout->addWidget(Split1, 1);

  connect(Search1, &QLineEdit::returnPressed, this, [this] { Search(Search1->text()); });
  // Every change of current row, including selectRow in ShowRows, Open and NextMatch, fills the
  // reader. The row passed is a proxy row, which Read maps back to the source.
  connect(List1->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
          [this](const QModelIndex& current) { Read(current.isValid() ? current.row() : -1); });

  Copy1 = new QAction(U("コピー"), this);
  Copy1->setShortcut(QKeySequence::Copy);
  // The shortcut is bound to the list only, so Ctrl+C in the reader still copies the reader's own
  // selection.
  Copy1->setShortcutContext(Qt::WidgetShortcut);
  connect(Copy1, &QAction::triggered, this, [this] { QApplication::clipboard()->setText(SelectedText()); });
  List1->addAction(Copy1);
  List1->setContextMenuPolicy(Qt::ActionsContextMenu);

  Next1 = new QAction(U("次の一致"), this);
  Next1->setShortcut(QKeySequence(Qt::Key_F3));
  Previous1 = new QAction(U("前の一致"), this);
  Previous1->setShortcut(QKeySequence(Qt::SHIFT | Qt::Key_F3));
  for (QAction* action : {Next1, Previous1}) {
    // With this context F3 and Shift+F3 work while the search box, the list or the reader has
    // focus.
    action->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    addAction(action);
  }
  connect(Next1, &QAction::triggered, this, [this] { NextMatch(true); });
  connect(Previous1, &QAction::triggered, this, [this] { NextMatch(false); });
}

// Joining here keeps the worker from outliving the object it captured as `this`.
MessagesView::~MessagesView() { StopSearch(); }

void MessagesView::StopSearch() {
  // The flag is set before the join so Matching stops at its next check instead of finishing. This
  // is harmless when no search is running.
  if (cancel_) cancel_->store(true);
  if (worker_.joinable()) worker_.join();
  cancel_.reset();
  searching_ = false;
}

void MessagesView::Show(std::shared_ptr<const MessageShelf> shelf, std::optional<Period> of,
                        const Pseudonyms* pseudonyms) {
  StopSearch();
  // query_ holds a value only once a search's answer has arrived, so a search that was still
  // running is not run again.
  const bool again = query_.has_value();
  shelf_ = std::move(shelf);
  of_ = of;
  pseudonyms_ = pseudonyms;
  // Without a shelf the period is empty, and so is the list.
  period_ = shelf_ ? MessagesIn(*shelf_, of_) : std::vector<MessageRef>{};
  query_.reset();
  word_.clear();
  Say({});
  ShowRows(period_);
  if (again && !Search1->text().trimmed().isEmpty()) Search(Search1->text());
}

void MessagesView::Clear() {
  StopSearch();
  shelf_.reset();
  period_.clear();
  query_.reset();
  word_.clear();
  Say({});
  ShowRows({});
}

void MessagesView::ShowOnly(const std::function<bool(const MessageStore&, std::size_t)>& keep,
                            const QString& said, std::string word) {
  StopSearch();
  // StopSearch cancels the worker, but an answer already posted to the event queue would still
  // arrive. Bumping the counter makes its id stale, so it is dropped.
  ++searches_;  // an answer on its way is of the list before
  query_.reset();
  word_ = std::move(word);
  std::vector<MessageRef> rows;
  if (shelf_) {
    for (const MessageRef ref : period_) {
      if (keep(shelf_->Logs[ref.Log].Store, ref.Index)) rows.push_back(ref);
    }
  }
  // In the order of the logs, whatever column the list was sorted by.
  List1->horizontalHeader()->setSortIndicator(-1, Qt::AscendingOrder);
  // This restores the source order, so the rows appear in the order collected from period_.
  Proxy1->sort(-1);
  const std::size_t n = rows.size();
  ShowRows(std::move(rows));
  // `said` is expected to carry %1, which receives the number of rows kept.
  Say(said.arg(n));
  List1->setFocus();
}

void MessagesView::ShowRows(std::vector<MessageRef> rows) {
  // The model shares the same shelf pointer as the view, so the rows stay valid while they are
  // shown.
  Model1->SetRows(shelf_, std::move(rows), pseudonyms_);
  // Measured on the first rows only (the header's resize precision).
  List1->resizeColumnsToContents();
  Reader1->clear();
  // Selecting the first row changes the current row and opens it through the currentRowChanged
  // connection.
  if (Model1->rowCount() != 0) List1->selectRow(0);
}

void MessagesView::Say(const QString& text) {
  Said1->setText(text);
  if (OnSaid) OnSaid(text);
}

void MessagesView::Search(const QString& text) {
  std::variant<Query, QueryError> parsed = ParseQuery(text.toUtf8().toStdString());
  // A query that does not parse returns before StopSearch, so a search already running continues
  // and only the status changes.
  if (const auto* error = std::get_if<QueryError>(&parsed)) {
    Say(U("検索できません: ") + JapaneseQueryError(error->Reason));
    return;
  }
  StopSearch();
  if (!shelf_) return;
  auto query = std::make_shared<const Query>(std::move(std::get<Query>(parsed)));
  cancel_ = std::make_shared<std::atomic<bool>>(false);
  searching_ = true;
  const std::uint64_t search = ++searches_;
  Say(U("検索中…"));
  // The worker captures its own copies of the shelf, period, query and cancel flag, so Show, Clear
  // or a new search can replace the members while it runs.
  worker_ = std::thread([this, search, query, shelf = shelf_, refs = period_, cancel = cancel_] {
    std::vector<MessageRef> found = Matching(*shelf, refs, *query, *cancel);
    // A cancelled search posts nothing.
    if (cancel->load()) return;
    // Back on the window's thread; dropped if the view is gone by then.
    QMetaObject::invokeMethod(
        this, [this, search, query, found = std::move(found)]() mutable {
          // An answer from a search other than the latest one is discarded; the counter is bumped
          // by each Search and each ShowOnly.
          if (search != searches_) return;
          query_ = *query;
          word_.clear();
          Found(search, std::move(found));
        },
        Qt::QueuedConnection);
  });
}

void MessagesView::Found(std::uint64_t /*search*/, std::vector<MessageRef> found) {
  // The worker has already posted this call and is returning, so the join waits only briefly and
  // leaves worker_ ready for the next search.
  if (worker_.joinable()) worker_.join();
  cancel_.reset();
  searching_ = false;
  const std::size_t n = found.size();
  ShowRows(std::move(found));
  Say(U("%1 件の発言が一致 (期間の発言 %2 件中)").arg(n).arg(period_.size()));
  List1->setFocus();
}

void MessagesView::Open(int row) {
  // Selecting a different row lets the currentRowChanged connection call Read. Reopening the
  // current row would fire no signal, so Read is called directly.
  if (row >= 0 && row < Proxy1->rowCount() && List1->currentIndex().row() != row) {
    List1->selectRow(row);  // shown as its row becomes the current one
    return;
  }
  Read(row);
}

void MessagesView::Read(int row) {
  if (row < 0 || row >= Proxy1->rowCount() || !shelf_) {
    Reader1->clear();
    return;
  }
  // The proxy row is mapped to the source row to find the reference, because the list may be
  // sorted differently from rows_.
  const MessageRef ref = Model1->Rows()[static_cast<std::size_t>(Proxy1->mapToSource(Proxy1->index(row, 0)).row())];
  const ReaderText reader =
      ReaderOf(shelf_->Logs[ref.Log].Store, ref.Index, pseudonyms_, query_ ? &*query_ : nullptr, word_);
  Reader1->setPlainText(reader.Text);
  QList<QTextEdit::ExtraSelection> marks;
  QTextCharFormat format;
  format.setBackground(QColor(255, 230, 100));
  for (const auto& [start, length] : reader.Marks) {
    QTextCursor cursor(Reader1->document());
    cursor.setPosition(start);
    cursor.setPosition(start + length, QTextCursor::KeepAnchor);
    // Marks are extra selections, which colour the text without moving the reader's cursor or
    // selection.
    marks.push_back(QTextEdit::ExtraSelection{cursor, format});
  }
  Reader1->setExtraSelections(marks);
}

void MessagesView::NextMatch(bool forward) {
  const QList<QTextEdit::ExtraSelection> marks = Reader1->extraSelections();
  const QTextCursor cursor = Reader1->textCursor();
  // Going forward searches from the end of the current selection, so the mark just jumped to is
  // skipped; going back searches from its start.
  const int at = forward ? cursor.selectionEnd() : cursor.selectionStart();
  // The next (or previous) mark in this message.
  const QTextEdit::ExtraSelection* next = nullptr;
  for (const QTextEdit::ExtraSelection& mark : marks) {
    if (forward && mark.cursor.selectionStart() >= at) {
      next = &mark;
      break;
    }
    // When going back, the loop keeps overwriting `next`, so the last qualifying mark in list
    // order wins.
    if (!forward && mark.cursor.selectionEnd() <= at) next = &mark;
  }
  if (next != nullptr) {
    Reader1->setTextCursor(next->cursor);
    return;
  }
  // Else the first (or last) in the next (or previous) message of the list.
  const int row = List1->currentIndex().isValid() ? List1->currentIndex().row() : -1;
  const int to = forward ? row + 1 : row - 1;
  if (to < 0 || to >= Proxy1->rowCount()) return;
  // selectRow triggers Read synchronously through currentRowChanged, so the next line already sees
  // the new message's marks.
  List1->selectRow(to);
  const QList<QTextEdit::ExtraSelection> now = Reader1->extraSelections();
  // If the new message has no marks the cursor is left where it is, and the next press moves one
  // row further.
  if (!now.isEmpty()) Reader1->setTextCursor(forward ? now.front().cursor : now.back().cursor);
}

QString MessagesView::SelectedText() const {
  // Rows are taken through the proxy, so they are copied in the order shown.
  return CopiedRows(*Proxy1, List1->selectionModel()->selectedRows());
}

}  // namespace zunkaro
