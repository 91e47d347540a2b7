/*
 * Shows a result's history in a scroll area: a caption above each chart, the chart drawn as SVG,
 * its note, and a grid of leaders per period. Show keeps the chart-relevant parts of the view in
 * source_ and rebuilds the page through Reset. It records each chart widget in charts_ together
 * with the chart it shows. On a resize, Redraw works out the width in chart units again, and only
 * when that width differs from drawnWidth_ does it redraw every recorded chart from source_. Reset
 * throws away the old page, empties charts_ and zeroes drawnWidth_. Clear also drops the kept
 * source.
 */
#include "app/history_view.hpp"

#include <QFont>
#include <QGridLayout>
#include <QLabel>
#include <QMargins>
#include <QResizeEvent>
#include <QScrollBar>
#include <QString>
#include <QStringList>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>
#include <optional>
#include <string>
#include <string_view>

#include "app/chart_widget.hpp"
#include "export/page_charts.hpp"

namespace zunkaro {
namespace {

// 発言がありません
constexpr std::string_view kNoPosts = "\xE7\x99\xBA\xE8\xA8\x80\xE3\x81\x8C\xE3\x81\x82\xE3\x82\x8A\xE3\x81\xBE\xE3\x81\x9B\xE3\x82\x93";
[[nodiscard]] QString Utf8(std::string_view text) {
  return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

}  // namespace

HistoryView::HistoryView(QWidget* parent) : QScrollArea(parent) {
  setObjectName(QStringLiteral("history"));
  setWidgetResizable(true);
  // Always there, so that a long history does not narrow the charts once
  // they are drawn, and draw them again.
  setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  // An empty first page means page_ and column_ are set before any Show or Clear.
  Reset({});
}

ChartLayout HistoryView::Layout() const {
  // The tab's width inside the page's margins, in units at the window's
  // text size; never narrower than the page's narrow charts.
  const QMargins margins = column_->contentsMargins();
  const int inner = viewport()->width() - margins.left() - margins.right();
  // Worked example: an 800-pixel viewport with margins of 11 on each side leaves 778 pixels. A
  // 16-pixel font gives a scale of 16/12, and 778 divided by 1.333 floors to 583 units.
  const auto units = static_cast<int>(std::floor(inner / ChartScale(font())));
  return ChartLayout{.Width = std::max(units, html::kNarrowWidth), .HeatScale = true};
}

void HistoryView::resizeEvent(QResizeEvent* event) {
  QScrollArea::resizeEvent(event);
  // The base class handles the resize first, so the viewport width that Layout reads is already
  // the new one.
  Redraw();
}

void HistoryView::Redraw() {
  const ChartLayout layout = Layout();
  // A page with no charts, or a resize that leaves the unit width unchanged (such as a height
  // change alone), draws nothing again.
  if (charts_.empty() || layout.Width == drawnWidth_) return;
  drawnWidth_ = layout.Width;
  for (const auto& [which, widget] : charts_) {
    // A chart that ChartOf no longer gives at this width keeps its earlier drawing.
    if (const std::optional<Chart> drawing = ChartOf(source_, which, layout)) {
      widget->SetChart(*drawing, ChartScale(font()));
    }
  }
}

void HistoryView::Reset(const QString& text) {
  // A new page each time: the old one, its charts and their SVG, go at once.
  charts_.clear();
  drawnWidth_ = 0;
  page_ = new QWidget;
  page_->setObjectName(QStringLiteral("historyPage"));
  column_ = new QVBoxLayout(page_);
  column_->setAlignment(Qt::AlignTop | Qt::AlignLeft);
  // An empty text gives a blank page with no label.
  if (!text.isEmpty()) {
    auto* label = new QLabel(text, page_);
    label->setObjectName(QStringLiteral("historyEmpty"));
    label->setTextFormat(Qt::PlainText);
    column_->addWidget(label);
  }
  setWidget(page_);  // deletes the page before
  // A new page starts at its top, whatever part of the old one was shown.
  verticalScrollBar()->setValue(0);
  horizontalScrollBar()->setValue(0);
}

void HistoryView::Clear() {
  source_ = ResultView{};
  Reset({});
}

void HistoryView::AddCaption(const QString& caption) {
  auto* label = new QLabel(caption, page_);
  label->setObjectName(QStringLiteral("historyCaption"));
  label->setTextFormat(Qt::PlainText);
  QFont bold = label->font();
  bold.setBold(true);
  label->setFont(bold);
  column_->addWidget(label);
}

void HistoryView::Show(const ResultView& view) {
  const std::vector<PageChart> charts = ChartsOf(view);
  const LeadersTable leaders = LeadersOf(view);
  const auto drawn = [&charts](PageChart which) { return std::ranges::find(charts, which) != charts.end(); };
  // With posts but neither an activity chart nor any leaders, only the message is shown, even if
  // other charts could be drawn.
  if (view.Total.Posts == 0 || (!drawn(PageChart::kActivity) && leaders.Rows.empty())) {
    Reset(Utf8(kNoPosts));
    return;
  }
  Reset({});
  // Reset does not read source_. Only these four parts of the view are kept for Redraw to draw
  // from later.
  source_ = ResultView{};
  source_.Calendar = view.Calendar;
  source_.Users = view.Users;
  source_.Years = view.Years;
  source_.Months = view.Months;
  const ChartLayout layout = Layout();
  // This records the width the charts below are drawn at, so a later resize to the same width
  // redraws nothing.
  drawnWidth_ = layout.Width;
  // A chart that ChartOf does not give adds no caption, widget or note, and is not recorded, so
  // Redraw never tries it.
  const auto chart = [this, &layout](PageChart which) {
    const std::optional<Chart> drawing = ChartOf(source_, which, layout);
    if (!drawing) return;
    AddCaption(Utf8(drawing->Caption));
    auto* widget = new ChartWidget(page_);
    widget->setObjectName(QStringLiteral("historyChart"));
    widget->SetChart(*drawing, ChartScale(font()));
    charts_.emplace_back(which, widget);
    column_->addWidget(widget);
    if (!drawing->Note.empty()) {
      auto* note = new QLabel(Utf8(drawing->Note), page_);
      note->setTextFormat(Qt::PlainText);
      column_->addWidget(note);
    }
  };
  // In the page's order: the posts over time, the leaders, how their ranks
  // moved, who came and went, the weekdays and hours.
  chart(PageChart::kActivity);
  if (!leaders.Rows.empty()) {
    AddCaption(Utf8(leaders.Caption));
    auto* table = new QWidget(page_);
    table->setObjectName(QStringLiteral("historyLeaders"));
    auto* grid = new QGridLayout(table);
    grid->setContentsMargins(0, 0, 0, 0);
    // Three average character widths of the view's font separate the columns.
    grid->setHorizontalSpacing(3 * fontMetrics().averageCharWidth());
    const auto cell = [table, grid](const QString& text, int row, int column, bool heading) {
      auto* label = new QLabel(text, table);
      label->setTextFormat(Qt::PlainText);
      label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
      label->setTextInteractionFlags(Qt::TextSelectableByMouse);
      if (heading) {
        QFont bold = label->font();
        bold.setBold(true);
        label->setFont(bold);
      }
      grid->addWidget(label, row, column);
    };
    int column = 0;
    // The headings fill row 0, and each period below has its label, leaders by characters, and
    // leaders by posts in columns 0 to 2.
    for (const std::string_view heading : LeadersHeadings()) cell(Utf8(heading), 0, column++, true);
    const auto list = [](const std::vector<Leader>& rows) {
      QStringList lines;
      // Each leader is one line of the cell, such as "1. name", and the lines are joined with line
      // feeds.
      for (const Leader& leader : rows) lines << QString::number(leader.Rank) + QStringLiteral(". ") + Utf8(leader.Text);
      return lines.join(QLatin1Char('\n'));
    };
    int row = 1;
    for (const PeriodLeaders& period : leaders.Rows) {
      cell(Utf8(period.Label), row, 0, true);
      cell(list(period.ByChars), row, 1, false);
      cell(list(period.ByPosts), row, 2, false);
      ++row;
    }
    // The empty fourth column takes the spare width, so the three filled columns keep their
    // natural widths at the left.
    grid->setColumnStretch(3, 1);
    column_->addWidget(table);
  }
  // The remaining charts follow the leaders, matching the order of the page.
  chart(PageChart::kRankMovement);
  chart(PageChart::kNewAndReturning);
  chart(PageChart::kHeatmap);
}

}  // namespace zunkaro
