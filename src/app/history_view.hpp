// The window's history (推移): the page's charts of a whole result, drawn
// by Qt SVG from the same SVG the page embeds, each under its caption as on
// the page, with the leaders of each year or month between them; a line of
// text when there is nothing to chart. The charts over time are drawn again
// as wide as the tab whenever its width changes, their text at least the
// window's size; the heat map at its own size, with the scale of its shades.
#pragma once

#include <QScrollArea>

#include <utility>
#include <vector>

#include "export/charts.hpp"
#include "export/result_view.hpp"

class QResizeEvent;
class QVBoxLayout;
class QWidget;

namespace zunkaro {

class ChartWidget;

// Feed it a whole result's view made with kChartParts (export/charts.hpp):
// its calendar, its years and months with their leaders and activity.
class HistoryView : public QScrollArea {
 public:
  explicit HistoryView(QWidget* parent = nullptr);

  // Shows the charts of `view`, in place of those shown before. The view
  // may go once this returns: what the charts are drawn from is kept.
  void Show(const ResultView& view);
  // Shows nothing, as before the first log.
  void Clear();

  // The layout the charts are drawn at for the tab's width now.
  [[nodiscard]] ChartLayout Layout() const;

 protected:
  void resizeEvent(QResizeEvent* event) override;

 private:
  // Drops the charts shown, and shows `text` alone when it is not empty.
  void Reset(const QString& text);
  void AddCaption(const QString& caption);
  // Draws the charts shown again at Layout(), when it is not what they have.
  void Redraw();

  QWidget* page_ = nullptr;       // inside the scroll area
  QVBoxLayout* column_ = nullptr;  // the captions and charts, top to bottom
  // What ChartOf reads of the result shown: its calendar, users, years and
  // months; and each chart shown, with the width it was drawn at.
  ResultView source_;
  std::vector<std::pair<PageChart, ChartWidget*>> charts_;
  int drawnWidth_ = 0;
};

}  // namespace zunkaro
