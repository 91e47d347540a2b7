// The window's history: the page's charts drawn by Qt SVG under their
// captions, the leaders of each year between them, hostile handles shown as
// text, and every chart whole at twice the pixels.
#include <gtest/gtest.h>

#include <QByteArray>
#include <QColor>
#include <QFont>
#include <QImage>
#include <QLabel>
#include <QLayout>
#include <QMargins>
#include <QPixmap>
#include <QStringList>
#include <QSvgRenderer>
#include <QSvgWidget>
#include <QXmlStreamReader>

#include <algorithm>
#include <string>
#include <vector>

#include "app/chart_widget.hpp"
#include "app/history_view.hpp"
#include "export/charts.hpp"
#include "support/history_views.hpp"

namespace zunkaro::testing {
namespace {

QString Utf8(const std::string& text) { return QString::fromStdString(text); }

QList<QSvgWidget*> Charts(const HistoryView& view) { return view.widget()->findChildren<QSvgWidget*>(); }

QStringList Texts(const HistoryView& view, const QString& name) {
  QStringList texts;
  for (const QLabel* label : view.widget()->findChildren<QLabel*>(name)) texts << label->text();
  return texts;
}

TEST(HistoryViewTest, AChartPerFigureUnderItsCaptionAsOnThePage) {
  const ResultView whole = ThreeYearHistory();
  HistoryView view;
  view.Show(whole);
  // The posts over time, the leaders, their ranks, who came, the weekdays.
  const QList<QSvgWidget*> charts = Charts(view);
  ASSERT_EQ(charts.size(), 4);
  QStringList captions;
  for (const PageChart which :
       {PageChart::kActivity, PageChart::kRankMovement, PageChart::kNewAndReturning, PageChart::kHeatmap}) {
    captions << Utf8(ChartOf(whole, which)->Caption);
  }
  captions.insert(1, Utf8(LeadersOf(whole).Caption));
  EXPECT_EQ(Texts(view, QStringLiteral("historyCaption")), captions);
  for (int i = 0; i < charts.size(); ++i) {
    EXPECT_TRUE(charts[i]->renderer()->isValid());
    EXPECT_EQ(charts[i]->accessibleName(), captions[i == 0 ? 0 : i + 1]);
  }
  EXPECT_TRUE(Texts(view, QStringLiteral("historyEmpty")).isEmpty());

  // The leaders as plain text: the hostile handles as the log has them.
  const QWidget* leaders = view.widget()->findChild<QWidget*>(QStringLiteral("historyLeaders"));
  ASSERT_NE(leaders, nullptr);
  QStringList cells;
  for (const QLabel* label : leaders->findChildren<QLabel*>()) {
    EXPECT_EQ(label->textFormat(), Qt::PlainText);
    cells << label->text();
  }
  const QString all = cells.join(QLatin1Char('\n'));
  EXPECT_TRUE(all.contains(QStringLiteral("1. &amp; (BBB00002) 999"))) << all.toStdString();
  EXPECT_TRUE(all.contains(QStringLiteral("1. <img src=x> (AAA00001) 99"))) << all.toStdString();
  EXPECT_TRUE(all.contains(QStringLiteral("3. ]]> (CCC00003)"))) << all.toStdString();
  EXPECT_TRUE(cells.contains(QStringLiteral("1996")));

  // Another result in place of the first; nothing; no posts at all.
  view.Show(whole);
  EXPECT_EQ(Charts(view).size(), 4);
  view.Clear();
  EXPECT_TRUE(Charts(view).isEmpty());
  EXPECT_TRUE(Texts(view, QStringLiteral("historyEmpty")).isEmpty());
  view.Show(ResultView{});
  EXPECT_TRUE(Charts(view).isEmpty());
  EXPECT_EQ(Texts(view, QStringLiteral("historyEmpty")),
            QStringList{QStringLiteral("\u767A\u8A00\u304C\u3042\u308A\u307E\u305B\u3093")});  // 発言がありません
}

// The SVG is XML as Qt reads it, the hostile handles its text, not markup.
TEST(HistoryViewTest, HostileHandlesAreTextOfWellFormedSvg) {
  const ResultView whole = ThreeYearHistory();
  for (const PageChart which : ChartsOf(whole)) {
    const std::string svg = ChartSvg(whole, which);
    const QByteArray bytes = QByteArray::fromStdString(svg);
    QXmlStreamReader xml(bytes);
    QString text;
    while (!xml.atEnd()) {
      if (xml.readNext() == QXmlStreamReader::Characters) text += xml.text();
    }
    EXPECT_FALSE(xml.hasError()) << xml.errorString().toStdString() << "\n" << svg;
    EXPECT_TRUE(QSvgRenderer(bytes).isValid()) << svg;
    if (which == PageChart::kRankMovement) {
      for (const QString& handle : {QStringLiteral("<img src=x>"), QStringLiteral("&amp;"), QStringLiteral("]]>")}) {
        EXPECT_TRUE(text.contains(handle)) << handle.toStdString();
      }
    }
  }
}

// Each chart is at least as large as the page draws it, keeps its shape,
// and is painted whole, to its white corners, at twice the pixels: as Qt
// renders it on a screen of scale 2, and as the screen it is grabbed from
// (run again at QT_SCALE_FACTOR=2).
TEST(HistoryViewTest, ChartsAreDrawnWholeAtTwiceThePixels) {
  const ResultView whole = ThreeYearHistory();
  HistoryView view;
  view.resize(900, 700);
  view.Show(whole);
  view.show();
  for (QSvgWidget* chart : Charts(view)) {
    const QSizeF units = chart->renderer()->viewBoxF().size();
    SCOPED_TRACE(chart->accessibleName().toStdString());
    EXPECT_GE(chart->width(), units.width());
    EXPECT_NEAR(chart->width() / units.width(), chart->height() / units.height(), 0.02);
    const auto paintedWhole = [](const QImage& image) {
      for (const QPoint corner : {QPoint(0, 0), QPoint(image.width() - 1, image.height() - 1)}) {
        EXPECT_EQ(image.pixelColor(corner), QColor(Qt::white)) << corner.x() << "," << corner.y();
      }
    };
    QImage twice(chart->size() * 2, QImage::Format_ARGB32);
    twice.setDevicePixelRatio(2);
    twice.fill(Qt::transparent);
    chart->render(&twice);
    paintedWhole(twice);
    const QPixmap shot = chart->grab();
    EXPECT_EQ(shot.size(), chart->size() * chart->devicePixelRatio());
    paintedWhole(shot.toImage());
  }
}

// The charts over time as wide as the tab, drawn again when it is resized,
// their text never smaller than the window's: narrower than the page's
// narrow charts, they scroll. The heat map at its size, with its scale.
TEST(HistoryViewTest, ChartsFillTheTabsWidthWithTextAtTheWindowsSize) {
  const ResultView whole = ThreeYearHistory();
  const std::string heatCaption = ChartOf(whole, PageChart::kHeatmap)->Caption;
  struct Case {
    int Pixels;  // the window's text
    int Width;   // the tab's
  };
  for (const Case c : {Case{12, 1200}, Case{12, 700}, Case{24, 1200}, Case{24, 500}}) {
    SCOPED_TRACE(std::to_string(c.Pixels) + " pixels, " + std::to_string(c.Width) + " wide");
    HistoryView view;
    QFont font = view.font();
    font.setPixelSize(c.Pixels);
    view.setFont(font);
    view.resize(c.Width == 700 ? 1000 : c.Width, 600);
    view.Show(whole);
    view.show();
    if (c.Width == 700) view.resize(c.Width, 600);  // drawn again, narrower
    const QMargins margins = view.widget()->layout()->contentsMargins();
    const int inner = view.viewport()->width() - margins.left() - margins.right();
    const QList<ChartWidget*> charts = view.widget()->findChildren<ChartWidget*>();
    ASSERT_EQ(charts.size(), 4);
    for (const ChartWidget* chart : charts) {
      SCOPED_TRACE(chart->accessibleName().toStdString());
      const double scale = chart->width() / chart->renderer()->viewBoxF().width();
      EXPECT_GE(12 * scale, c.Pixels - 0.5);
      const bool heat = chart->accessibleName().toStdString() == heatCaption;
      if (heat) {
        EXPECT_NE(chart->Svg().find(">\xE7\x99\xBA\xE8\xA8\x80\xE6\x95\xB0</text>"), std::string::npos);  // 発言数
        EXPECT_LE(chart->renderer()->viewBoxF().width(), std::max(inner / scale, 336.0));
      } else if (inner / scale >= 336) {
        EXPECT_NEAR(chart->width(), inner, scale + 1);
      } else {
        EXPECT_EQ(chart->width(), 336 * c.Pixels / 12);
      }
    }
  }
  // The page's heat map has no scale.
  EXPECT_EQ(ChartSvg(whole, PageChart::kHeatmap).find(">\xE7\x99\xBA\xE8\xA8\x80\xE6\x95\xB0</text>"),
            std::string::npos);
}

// The scale's figures stand right-aligned left of the plot ("text-anchor:
// end"). Qt SVG draws them as dots when the widget's font is sized in
// pixels, as the main form's is: inside such a parent they are still text,
// several pixels wide and tall.
TEST(HistoryViewTest, TheScalesFiguresAreTextInAFormSizedInPixels) {
  QWidget form;
  QFont pixels = form.font();
  pixels.setPixelSize(12);
  form.setFont(pixels);
  auto* view = new HistoryView(&form);
  view->resize(900, 700);
  view->Show(ThreeYearHistory());
  form.show();
  const QList<QSvgWidget*> charts = Charts(*view);
  ASSERT_FALSE(charts.isEmpty());
  const QImage shot = charts.front()->grab().toImage();
  // The figures' column, left of the plot (56 units of the chart's width).
  const int right = static_cast<int>(shot.width() * 54 / charts.front()->renderer()->viewBoxF().width());
  int dark = 0;
  for (int y = 0; y < shot.height(); ++y) {
    for (int x = 0; x < right; ++x) dark += qGray(shot.pixel(x, y)) < 128 ? 1 : 0;
  }
  EXPECT_GT(dark, 40);  // a dot each is 4 pixels or so; a figure is dozens
}

}  // namespace
}  // namespace zunkaro::testing
