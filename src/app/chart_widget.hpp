// One of the page's charts in the window: drawn by Qt SVG from the SVG the
// page embeds, its text at least as large as the window's own.
#pragma once

#include <QSvgWidget>

#include <string>

#include "export/charts.hpp"

class QFont;

namespace zunkaro {

class ChartWidget final : public QSvgWidget {
 public:
  explicit ChartWidget(QWidget* parent);

  // Shows `chart` at `scale` pixels a unit (ChartScale), in place of the
  // one shown before, and takes the size that gives it.
  void SetChart(const Chart& chart, double scale);
  // The SVG shown.
  [[nodiscard]] const std::string& Svg() const noexcept { return svg_; }

 private:
  std::string svg_;
};

// The pixels a chart's unit takes in the window so that the charts' text
// (12 units) is as large as `font`'s, and never smaller than the page's.
[[nodiscard]] double ChartScale(const QFont& font);

}  // namespace zunkaro
