/*
 * Stores a report as Shift-JIS bytes and draws it on a grid of half-width cells. TextLines keeps
 * every line in one byte string with the offset where each line ends, and tells its TextView on
 * each change; the view batches these into one queued refresh of scroll ranges and painting.
 * Painting, hit-testing and copying each decode only the lines they touch, through LayOut, whose
 * cell columns equal byte offsets, so a TextPosition column indexes both the screen and the bytes.
 * Zoom changes the font's pixel size, and the resulting FontChange recomputes cell metrics and
 * scroll ranges.
 */
#include "ui/text_view.hpp"

#include <QClipboard>
#include <QFontInfo>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QStyle>
#include <QWheelEvent>

#include <algorithm>
#include <limits>

#include "io/file_replacement.hpp"
#include "io/report_file.hpp"
#include "ui/text.hpp"

namespace zunkaro::ui {
namespace {

constexpr int kMargin = 2;  // pixels between the frame and the text
constexpr char32_t kReplacementMark = 0xFFFD;
constexpr char32_t kAsciiEnd = 0x80;
// Half-width katakana come from single Shift-JIS bytes, so they take one cell like ASCII.
constexpr char32_t kHalfWidthKanaFirst = 0xFF61;
constexpr char32_t kHalfWidthKanaLast = 0xFF9F;

// The cells a decoded character takes. The decoder gives one character for
// each single byte (ASCII, half-width katakana, a mark for a byte that is no
// character) and one for each double-byte character, which is full width.
[[nodiscard]] constexpr std::size_t CellsOf(char32_t code) noexcept {
  // Examples: 'A' (0x41), U+FFFD and U+FF71 each give 1; any kanji gives 2, matching its two
  // bytes.
  const bool single = code < kAsciiEnd || code == kReplacementMark ||
                      (code >= kHalfWidthKanaFirst && code <= kHalfWidthKanaLast);
  return single ? 1 : 2;
}

// Caps a count at INT_MAX before it meets Qt's int geometry, so 3000000000 becomes 2147483647
// rather than wrapping.
[[nodiscard]] int Clamped(std::size_t value) noexcept {
  return static_cast<int>(std::min<std::size_t>(value, std::numeric_limits<int>::max()));
}


}  // namespace

void TextLines::Add(std::string_view sjisLine) {
  bytes_ += sjisLine;
  ends_.push_back(bytes_.size());
  // One byte is one cell, so the byte length is the line's width in cells.
  widest_ = std::max(widest_, sjisLine.size());
  view_.LinesChanged();
}

void TextLines::Clear() noexcept {
  bytes_.clear();
  ends_.clear();
  widest_ = 0;
  view_.LinesCleared();
}

// index must be below Count(). Example: lines "ab" and "cde" give bytes_ "abcde" and ends_ {2, 5};
// Line(1) is substr(2, 3), "cde".
std::string_view TextLines::Line(std::size_t index) const noexcept {
  const std::size_t begin = index == 0 ? 0 : ends_[index - 1];
  return std::string_view(bytes_).substr(begin, ends_[index] - begin);
}

void TextLines::SaveToFile(const std::filesystem::path& path) const {
  io::FileReplacement file(path);
  io::ReportFile report(file);
  for (std::size_t i = 0; i < Count(); ++i) {
    report.Add(Line(i));
  }
  // Reached only if every Add returned; an exception from report.Add skips Commit.
  file.Commit();
}

std::vector<Glyph> LayOut(std::string_view sjisLine) {
  std::vector<Glyph> glyphs;
  // The byte count bounds the glyph count, since each glyph comes from at least one byte.
  glyphs.reserve(sjisLine.size());
  const QString text = FromShiftJis(sjisLine);
  std::size_t column = 0;
  for (const char32_t code : text.toUcs4()) {
    const std::size_t width = CellsOf(code);
    glyphs.push_back(Glyph{column, code, width});
    // Accumulating widths keeps each glyph's column equal to its byte offset, given that CellsOf
    // matches each character's byte length.
    column += width;
  }
  return glyphs;
}

// lines_ holds a reference back to this view for its change notices; metrics are set before the
// first paint.
TextView::TextView(QWidget* parent) : QAbstractScrollArea(parent), lines_(*this) {
  setFocusPolicy(Qt::StrongFocus);
  setAttribute(Qt::WA_InputMethodEnabled, false);  // nothing to type into
  viewport()->setCursor(Qt::IBeamCursor);
  viewport()->setBackgroundRole(QPalette::Base);
  UpdateMetrics();
}

TextView::~TextView() = default;

void TextView::SetTextColor(const QColor& color) {
  QPalette colors = palette();
  colors.setColor(QPalette::Text, color);
  setPalette(colors);
}

void TextView::LinesChanged() {
  if (!refreshPending_) {
    // One refresh for a whole report, however many lines it has.
    refreshPending_ = true;
    // Queued, Refresh runs after the caller returns, so a burst of Add calls costs one scroll
    // update and one repaint; Refresh clears the flag.
    QMetaObject::invokeMethod(this, &TextView::Refresh, Qt::QueuedConnection);
  }
}

void TextView::LinesCleared() {
  // The selection, openable line and scroll positions would otherwise point into lines that no
  // longer exist.
  SetOpenableLine(std::nullopt);
  anchor_ = end_ = TextPosition{};
  verticalScrollBar()->setValue(0);
  horizontalScrollBar()->setValue(0);
  LinesChanged();
}

void TextView::Refresh() {
  refreshPending_ = false;
  UpdateScrollBars();
  viewport()->update();
}

void TextView::UpdateMetrics() {
  const QFontMetrics metrics(font());
  // At least 1, since VisibleRows and PositionAt divide by these.
  cellWidth_ = std::max(1, metrics.horizontalAdvance(QLatin1Char('0')));
  lineHeight_ = std::max(1, metrics.lineSpacing());
  ascent_ = metrics.ascent();
}

int TextView::WidthFor(int columns) const {
  const QFontMetrics metrics(font());
  // Measured from font() rather than cellWidth_. Example: 80 columns, '0' 8 px wide, 1 px frame:
  // 640 + 4 + 2 = 646 px before the scroll bar.
  int width = columns * std::max(1, metrics.horizontalAdvance(QLatin1Char('0'))) + 2 * kMargin +
              2 * frameWidth();
  if (verticalScrollBarPolicy() != Qt::ScrollBarAlwaysOff) {
    width += verticalScrollBar()->sizeHint().width();
    // Some styles frame the text alone, with a gap before the bar.
    if (style()->styleHint(QStyle::SH_ScrollView_FrameOnlyAroundContents, nullptr, this) != 0) {
      width += style()->pixelMetric(QStyle::PM_ScrollView_ScrollBarSpacing, nullptr, this);
    }
  }
  return width;
}

int TextView::VisibleRows() const noexcept {
  // Example: a 302 px viewport with 15 px lines gives (302 - 2) / 15 = 20 rows; never fewer than
  // 1.
  return std::max(1, (viewport()->height() - kMargin) / lineHeight_);
}

void TextView::UpdateScrollBars() {
  const int rows = VisibleRows();
  QScrollBar* vertical = verticalScrollBar();
  // The vertical bar counts lines, the horizontal one pixels. Example: 100 lines and 20 rows give
  // a range of 0 to 80, so the last line can sit at the bottom.
  vertical->setRange(0, std::max(0, Clamped(lines_.Count()) - rows));
  vertical->setPageStep(rows);
  vertical->setSingleStep(1);

  const int width = Clamped(lines_.Widest()) * cellWidth_ + 2 * kMargin;
  QScrollBar* horizontal = horizontalScrollBar();
  horizontal->setRange(0, std::max(0, width - viewport()->width()));
  horizontal->setPageStep(viewport()->width());
  horizontal->setSingleStep(cellWidth_);
}

void TextView::resizeEvent(QResizeEvent* event) {
  QAbstractScrollArea::resizeEvent(event);
  UpdateScrollBars();
}

void TextView::changeEvent(QEvent* event) {
  QAbstractScrollArea::changeEvent(event);
  if (event->type() == QEvent::FontChange) {
    UpdateMetrics();
    Refresh();
  }
}

void TextView::paintEvent(QPaintEvent* /*event*/) {
  QPainter painter(viewport());
  painter.setFont(font());
  const QPalette& colors = palette();
  const int left = kMargin - horizontalScrollBar()->value();
  const int width = viewport()->width();
  const std::size_t first = static_cast<std::size_t>(verticalScrollBar()->value());
  // One extra row draws a partly visible line at the bottom.
  const std::size_t rows = static_cast<std::size_t>(VisibleRows()) + 1;
  // TextPosition orders by line, then column, so the selection reads the same whichever way it was
  // dragged.
  const TextPosition from = std::min(anchor_, end_);
  const TextPosition to = std::max(anchor_, end_);

  for (std::size_t row = 0; row < rows && first + row < lines_.Count(); ++row) {
    const std::size_t line = first + row;
    const int top = kMargin + static_cast<int>(row) * lineHeight_;
    const std::string_view bytes = lines_.Line(line);

    // The selected cells of this line; a line wholly inside the selection
    // shows one cell more for its line end.
    std::size_t selectedBegin = 0;
    std::size_t selectedEnd = 0;
    if (from != to && line >= from.Line && line <= to.Line) {
      selectedBegin = line == from.Line ? from.Column : 0;
      // bytes.size() + 1 covers the extra line-end cell of a line selected to its end.
      selectedEnd = line == to.Line ? to.Column : bytes.size() + 1;
      painter.fillRect(left + Clamped(selectedBegin) * cellWidth_, top,
                       Clamped(selectedEnd - selectedBegin) * cellWidth_, lineHeight_,
                       colors.brush(QPalette::Highlight));
    }

    for (const Glyph& glyph : LayOut(bytes)) {
      const int x = left + Clamped(glyph.Column) * cellWidth_;
      // Glyphs run left to right, so once one starts past the right edge, the rest do too.
      if (x >= width) {
        break;
      }
      // Spaces only need the background; glyphs ending at or left of the viewport's edge are
      // scrolled out.
      if (glyph.Code == U' ' || x + Clamped(glyph.Width) * cellWidth_ <= 0) {
        continue;
      }
      const bool selected = glyph.Column >= selectedBegin && glyph.Column < selectedEnd;
      painter.setPen(colors.color(selected ? QPalette::HighlightedText : QPalette::Text));
      painter.drawText(QPoint(x, top + ascent_), QString::fromUcs4(&glyph.Code, 1));
    }
  }
}

QPoint TextView::PointOf(TextPosition position) const {
  // Rows above the scroll position give a negative y.
  const int row = Clamped(position.Line) - verticalScrollBar()->value();
  return QPoint(kMargin - horizontalScrollBar()->value() + Clamped(position.Column) * cellWidth_,
                kMargin + row * lineHeight_);
}

TextPosition TextView::PositionAt(const QPoint& point) const {
  if (lines_.Count() == 0) {
    return {};
  }
  const int row = std::max(0, (point.y() - kMargin) / lineHeight_);
  const std::size_t line = std::min(
      static_cast<std::size_t>(verticalScrollBar()->value()) + static_cast<std::size_t>(row),
      lines_.Count() - 1);
  const int x = point.x() - kMargin + horizontalScrollBar()->value();
  // Adding half a cell rounds to the nearest boundary. Example: x = 13 with 8 px cells gives (13 +
  // 4) / 8 = 2.
  const std::size_t cell = static_cast<std::size_t>(std::max(0, (x + cellWidth_ / 2) / cellWidth_));
  // The nearest place between two characters at or before the cell.
  std::size_t column = 0;
  for (const Glyph& glyph : LayOut(lines_.Line(line))) {
    if (glyph.Column > cell) {
      break;
    }
    // Snaps to the start of the glyph covering the cell. Example: a double-byte glyph at column 4
    // and cell 5 give column 4, never the middle of its bytes.
    column = glyph.Column;
  }
  if (cell >= lines_.Line(line).size()) {
    // A click past the last character puts the position at the line's end.
    column = lines_.Line(line).size();
  }
  return TextPosition{line, column};
}

void TextView::Select(TextPosition anchor, TextPosition end) {
  anchor_ = anchor;
  end_ = end;
  viewport()->update();
}

void TextView::SelectAll() {
  if (lines_.Count() == 0) {
    return;
  }
  const std::size_t last = lines_.Count() - 1;
  Select(TextPosition{}, TextPosition{last, lines_.Line(last).size()});
}

QString TextView::SelectedText() const {
  const TextPosition from = std::min(anchor_, end_);
  const TextPosition to = std::max(anchor_, end_);
  QString text;
  if (from == to) {
    return text;
  }
  for (std::size_t line = from.Line; line <= to.Line && line < lines_.Count(); ++line) {
    const std::string_view bytes = lines_.Line(line);
    // Columns are byte offsets, clamped to the line, so each piece is decoded from whole bytes;
    // lines are joined with '\n'.
    const std::size_t begin = std::min(line == from.Line ? from.Column : 0, bytes.size());
    const std::size_t end = std::min(line == to.Line ? to.Column : bytes.size(), bytes.size());
    if (line != from.Line) {
      text += QLatin1Char('\n');
    }
    text += FromShiftJis(bytes.substr(begin, end - begin));
  }
  return text;
}

void TextView::Copy() const {
  const QString text = SelectedText();
  if (!text.isEmpty()) {
    QGuiApplication::clipboard()->setText(text);
  }
}

void TextView::keyPressEvent(QKeyEvent* event) {
  if (event == QKeySequence::Copy) {
    Copy();
  } else if (event == QKeySequence::SelectAll) {
    SelectAll();
  } else if (event == QKeySequence::MoveToStartOfDocument) {
    // No caret exists, so these keys scroll the view.
    verticalScrollBar()->triggerAction(QAbstractSlider::SliderToMinimum);
  } else if (event == QKeySequence::MoveToEndOfDocument) {
    verticalScrollBar()->triggerAction(QAbstractSlider::SliderToMaximum);
  } else if (event == QKeySequence::MoveToStartOfLine) {
    horizontalScrollBar()->triggerAction(QAbstractSlider::SliderToMinimum);
  } else if (event == QKeySequence::MoveToEndOfLine) {
    horizontalScrollBar()->triggerAction(QAbstractSlider::SliderToMaximum);
  } else {
    QAbstractScrollArea::keyPressEvent(event);
  }
}

void TextView::SetZoom(int steps) {
  if (unzoomedPixels_ == 0) {
    const QFont current = font();
    // A font set in points has no pixel size, so QFontInfo gives the size it actually has.
    unzoomedPixels_ = current.pixelSize() > 0 ? current.pixelSize() : QFontInfo(current).pixelSize();
  }
  // Example: base 14 px and steps 3 give 20 px; steps 25 is clamped to 18, giving 50 px; kZoomOut
  // gives 8 px.
  zoom_ = std::clamp(steps, kZoomOut, kZoomIn);
  constexpr int kPixelsPerStep = 2;
  QFont zoomed = font();
  zoomed.setPixelSize(std::max(1, unzoomedPixels_ + zoom_ * kPixelsPerStep));
  setFont(zoomed);  // FontChange: new cells, new scroll ranges
}

void TextView::wheelEvent(QWheelEvent* event) {
  if ((event->modifiers() & Qt::ControlModifier) == 0) {
    QAbstractScrollArea::wheelEvent(event);
    return;
  }
  // A wheel's notch is 15 degrees, 120 eighths; a touchpad sends less at a time.
  constexpr int kNotch = 120;
  // Example: a touchpad sending 40 per event zooms one step on the third event; integer division
  // truncates toward zero, so -50 is kept until it reaches -120.
  wheelTurned_ += event->angleDelta().y();
  const int steps = wheelTurned_ / kNotch;
  wheelTurned_ -= steps * kNotch;
  if (steps != 0) {
    ZoomBy(steps);
  }
  event->accept();
}

void TextView::mousePressEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton) {
    QAbstractScrollArea::mousePressEvent(event);
    return;
  }
  const TextPosition at = PositionAt(event->position().toPoint());
  // With Shift the existing anchor stays, so the click extends the selection.
  Select((event->modifiers() & Qt::ShiftModifier) ? anchor_ : at, at);
}

void TextView::SetOpenableLine(std::optional<std::size_t> line, const QString& tip) {
  openable_ = line;
  openTip_ = tip;
  // The pointer is followed only while a line can open.
  viewport()->setMouseTracking(line.has_value());
  // Resets the pointer and tip; mouseMoveEvent sets them again while a line is openable.
  viewport()->setCursor(Qt::IBeamCursor);
  viewport()->setToolTip(QString());
}

void TextView::mouseDoubleClickEvent(QMouseEvent* event) {
  if (event->button() == Qt::LeftButton && openable_ && lines_.Count() != 0 &&
      PositionAt(event->position().toPoint()).Line == *openable_ && OnOpenLine) {
    OnOpenLine();
    return;
  }
  QAbstractScrollArea::mouseDoubleClickEvent(event);
}

void TextView::mouseMoveEvent(QMouseEvent* event) {
  if (openable_) {
    // Mouse tracking delivers these moves with no button held, only while a line is openable.
    const bool over = lines_.Count() != 0 && PositionAt(event->position().toPoint()).Line == *openable_;
    viewport()->setCursor(over ? Qt::PointingHandCursor : Qt::IBeamCursor);
    viewport()->setToolTip(over ? openTip_ : QString());
  }
  if (!(event->buttons() & Qt::LeftButton)) {
    QAbstractScrollArea::mouseMoveEvent(event);
    return;
  }
  // A drag moves only the end, so the anchor from the press stays put.
  Select(anchor_, PositionAt(event->position().toPoint()));
}

}  // namespace zunkaro::ui
