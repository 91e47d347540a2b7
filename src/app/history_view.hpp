// The window's history (推移): the page's charts of a whole result, drawn
// by Qt SVG from the same SVG the page embeds, each under its caption as on
// the page, with the leaders of each year or month between them; a line of
// text when there is nothing to chart.
#pragma once

#include <QScrollArea>

#include "export/result_view.hpp"

class QVBoxLayout;
class QWidget;

namespace zunkaro {

// Feed it a whole result's view made with kChartParts (export/charts.hpp):
// its calendar, its years and months with their leaders and activity.
class HistoryView : public QScrollArea {
 public:
  explicit HistoryView(QWidget* parent = nullptr);

  // Shows the charts of `view`, in place of those shown before. The view
  // may go once this returns: the charts keep their own SVG.
  void Show(const ResultView& view);
  // Shows nothing, as before the first log.
  void Clear();

 private:
  // Drops the charts shown, and shows `text` alone when it is not empty.
  void Reset(const QString& text);
  void AddCaption(const QString& caption);

  QWidget* page_ = nullptr;       // inside the scroll area
  QVBoxLayout* column_ = nullptr;  // the captions and charts, top to bottom
};

}  // namespace zunkaro
