#include "app/history_view.hpp"

#include <QByteArray>
#include <QFont>
#include <QGuiApplication>
#include <QFontInfo>
#include <QGridLayout>
#include <QLabel>
#include <QLayoutItem>
#include <QSize>
#include <QSizeF>
#include <QString>
#include <QStringList>
#include <QSvgRenderer>
#include <QSvgWidget>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>
#include <optional>
#include <string>
#include <string_view>

#include "export/charts.hpp"

namespace zunkaro {
namespace {

// 発言がありません
constexpr std::string_view kNoPosts = "\xE7\x99\xBA\xE8\xA8\x80\xE3\x81\x8C\xE3\x81\x82\xE3\x82\x8A\xE3\x81\xBE\xE3\x81\x9B\xE3\x82\x93";
// The charts' text is 12 SVG units high, which the page shows as 12 pixels.
constexpr double kChartTextSize = 12.0;

[[nodiscard]] QString Utf8(std::string_view text) {
  return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

// A chart's size in the window: its SVG units, scaled so that its text is
// as large as the window's own, and never smaller than the page draws it.
// Qt paints it at the screen's device pixel ratio, sharp at 2x.
[[nodiscard]] QSize ShownSize(const QSizeF& units, const QFont& font) {
  const int pixels = QFontInfo(font).pixelSize();
  const double scale = std::max(1.0, static_cast<double>(pixels) / kChartTextSize);
  return {static_cast<int>(std::ceil(units.width() * scale)), static_cast<int>(std::ceil(units.height() * scale))};
}

}  // namespace

HistoryView::HistoryView(QWidget* parent) : QScrollArea(parent) {
  setObjectName(QStringLiteral("history"));
  setWidgetResizable(true);
  Reset({});
}

void HistoryView::Reset(const QString& text) {
  // A new page each time: the old one, its charts and their SVG, go at once.
  page_ = new QWidget;
  page_->setObjectName(QStringLiteral("historyPage"));
  column_ = new QVBoxLayout(page_);
  column_->setAlignment(Qt::AlignTop | Qt::AlignLeft);
  if (!text.isEmpty()) {
    auto* label = new QLabel(text, page_);
    label->setObjectName(QStringLiteral("historyEmpty"));
    label->setTextFormat(Qt::PlainText);
    column_->addWidget(label);
  }
  setWidget(page_);  // deletes the page before
}

void HistoryView::Clear() { Reset({}); }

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
  if (view.Total.Posts == 0 || (!drawn(PageChart::kActivity) && leaders.Rows.empty())) {
    Reset(Utf8(kNoPosts));
    return;
  }
  Reset({});
  const auto chart = [this, &view](PageChart which) {
    const std::optional<Chart> drawing = ChartOf(view, which);
    if (!drawing) return;
    AddCaption(Utf8(drawing->Caption));
    const std::string svg = StandaloneSvg(*drawing);
    auto* widget = new QSvgWidget(page_);
    widget->setObjectName(QStringLiteral("historyChart"));
    // The application's font, not the form's: Qt SVG starts its text from
    // the widget's font, and from one sized in pixels (as the form's is) it
    // draws text anchored at its end ("text-anchor: end", the scales'
    // figures) as a dot. Family and size are set to mark them as the
    // widget's own, or the form's would be inherited.
    QFont points = QGuiApplication::font();
    points.setFamily(points.family());
    points.setPointSizeF(points.pointSizeF() > 0 ? points.pointSizeF() : 9.0);
    widget->setFont(points);
    widget->load(QByteArray(svg.data(), static_cast<qsizetype>(svg.size())));
    widget->setFixedSize(ShownSize(widget->renderer()->viewBoxF().size(), font()));
    widget->setAccessibleName(Utf8(drawing->Caption));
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
    for (const std::string_view heading : LeadersHeadings()) cell(Utf8(heading), 0, column++, true);
    const auto list = [](const std::vector<Leader>& rows) {
      QStringList lines;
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
    grid->setColumnStretch(3, 1);
    column_->addWidget(table);
  }
  chart(PageChart::kRankMovement);
  chart(PageChart::kNewAndReturning);
  chart(PageChart::kHeatmap);
}

}  // namespace zunkaro
