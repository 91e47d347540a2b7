#include "app/chart_widget.hpp"

#include <QByteArray>
#include <QFont>
#include <QFontInfo>
#include <QGuiApplication>
#include <QString>

#include <algorithm>
#include <cmath>

namespace zunkaro {
namespace {

// The charts' text is 12 SVG units high, which the page shows as 12 pixels.
constexpr double kChartTextSize = 12.0;

}  // namespace

ChartWidget::ChartWidget(QWidget* parent) : QSvgWidget(parent) {
  // Qt SVG starts its text from the widget's font. From one sized in pixels
  // (as the form's is) it draws text anchored at its end or middle
  // ("text-anchor", the scales' figures) as a dot; from one sized in points
  // it draws that text as many pixels high as the font has points, where
  // the rest follows the chart's style (12px). So a font of 12 points: every
  // text of the chart the same size. Family and size are set to mark them as
  // the widget's own, or the form's would be inherited.
  QFont points = QGuiApplication::font();
  points.setFamily(points.family());
  points.setPointSizeF(kChartTextSize);
  setFont(points);
}

void ChartWidget::SetChart(const Chart& chart, double scale) {
  svg_ = StandaloneSvg(chart);
  load(QByteArray(svg_.data(), static_cast<qsizetype>(svg_.size())));
  // Qt paints it at the screen's device pixel ratio, sharp at 2x.
  setFixedSize(static_cast<int>(std::ceil(chart.Width * scale)), static_cast<int>(std::ceil(chart.Height * scale)));
  setAccessibleName(QString::fromStdString(chart.Caption));
}

double ChartScale(const QFont& font) {
  return std::max(1.0, static_cast<double>(QFontInfo(font).pixelSize()) / kChartTextSize);
}

}  // namespace zunkaro
