// The page's charts on their own: an SVG document per chart that an XML
// parser reads, with the figures of the page's and its log text inert, and
// the very marks the page embeds.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "export/charts.hpp"
#include "export/html_export.hpp"
#include "support/history_views.hpp"
#include "support/log_builder.hpp"

namespace zunkaro {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::Not;
using ::testing::StartsWith;

// The text of the SVG document in `file` as Python's XML parser reads it,
// entities resolved: the parser refuses what is not well-formed XML.
std::optional<std::string> XmlText(const std::filesystem::path& file) {
  const std::string command = std::string(ZUNKARO_PYTHON) +
                              " -c 'import sys, xml.etree.ElementTree as t; "
                              "r = t.parse(sys.argv[1]).getroot(); "
                              "assert r.tag == \"{http://www.w3.org/2000/svg}svg\"; "
                              "sys.stdout.write(\"|\".join(r.itertext()))' '" +
                              file.string() + "'";
  FILE* pipe = ::popen(command.c_str(), "r");
  if (pipe == nullptr) return std::nullopt;
  std::string text;
  char buffer[4096];
  for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;) text.append(buffer, n);
  return ::pclose(pipe) == 0 ? std::optional(text) : std::nullopt;
}

struct FigureCase {
  PageChart Which;
  std::string Caption;            // UTF-8, as the page's figure has it
  std::vector<std::string> Holds; // in the SVG as written
};

// 件, 位, 人, 継続, 時
const std::vector<FigureCase> kFigures = {
    {PageChart::kActivity, "\xE6\x99\x82\xE6\x9C\x9F\xE5\x88\xA5\xE3\x81\xAE\xE7\x99\xBA\xE8\xA8\x80\xE6\x95\xB0",
     {"<title>1995-01: 3\xE4\xBB\xB6</title>", "<title>1997-12: 1\xE4\xBB\xB6</title>", ">1996</text>"}},
    {PageChart::kRankMovement, "\xE9\xA0\x86\xE4\xBD\x8D\xE3\x81\xAE\xE7\xA7\xBB\xE3\x82\x8A\xE5\xA4\x89\xE3\x82\x8F\xE3\x82\x8A",
     {"&lt;img src=x&gt; (AAA00001) 1996: 2\xE4\xBD\x8D</title>",
      ">1. &lt;img src=x&gt; <tspan class=\"id\">AAA00001</tspan></text>",
      ">3. ]]&gt; <tspan class=\"id\">CCC00003</tspan></text>"}},
    {PageChart::kNewAndReturning, "\xE6\x96\xB0\xE8\xA6\x8F\xE3\x81\xA8\xE7\xB6\x99\xE7\xB6\x9A",
     {"<title>1996: \xE7\xB6\x99\xE7\xB6\x9A 4\xE4\xBA\xBA</title>"}},
    {PageChart::kHeatmap, "\xE6\x9B\x9C\xE6\x97\xA5\xE3\x83\xBB\xE6\x99\x82\xE5\x88\xBB",
     {"<title>\xE6\x97\xA5 21\xE6\x99\x82: 3\xE4\xBB\xB6</title>"}},  // Sunday, 21時
    {PageChart::kTopPosters, "\xE7\x99\xBA\xE8\xA8\x80\xE6\x96\x87\xE5\xAD\x97\xE6\x95\xB0\xE3\x81\xAE\xE5\xA4\x9A\xE3\x81\x84",
     {">&amp;amp; <tspan class=\"id\">BBB00002</tspan></text>", ">999</text>"}},
};

TEST(ChartSvgTest, EveryChartStandsAloneAsTheFigureThePageEmbeds) {
  const ResultView view = testing::ThreeYearHistory();
  const std::string page = HtmlPage({&view, 1});
  EXPECT_THAT(ChartsOf(view), ElementsAre(PageChart::kActivity, PageChart::kRankMovement, PageChart::kNewAndReturning,
                                          PageChart::kHeatmap, PageChart::kTopPosters));
  for (const FigureCase& c : kFigures) {
    SCOPED_TRACE(c.Caption);
    const std::optional<Chart> chart = ChartOf(view, c.Which);
    ASSERT_TRUE(chart);
    EXPECT_THAT(chart->Caption, StartsWith(c.Caption));
    const std::string svg = ChartSvg(view, c.Which);
    const std::string size = "width=\"" + std::to_string(chart->Width) + "\" height=\"" +
                             std::to_string(chart->Height) + "\"";
    EXPECT_THAT(svg, StartsWith("<svg xmlns=\"http://www.w3.org/2000/svg\" " + size));
    EXPECT_THAT(svg, HasSubstr("<title>" + chart->Caption + "</title>"));
    EXPECT_THAT(svg, HasSubstr("<style>"));
    for (const std::string& figure : c.Holds) EXPECT_THAT(svg, HasSubstr(figure));
    EXPECT_THAT(svg, Not(HasSubstr("<img")));
    // The page draws the same marks under the same caption.
    EXPECT_THAT(page, HasSubstr("<figcaption>" + chart->Caption + "</figcaption>"));
    EXPECT_THAT(page, HasSubstr(chart->Marks));

    // Well-formed XML whose text is the handles as the log has them.
    const testing::TempFile file(svg);
    const std::optional<std::string> text = XmlText(file.path());
    ASSERT_TRUE(text) << svg;
    EXPECT_THAT(*text, HasSubstr(chart->Caption));
    if (c.Which == PageChart::kRankMovement) {
      EXPECT_THAT(*text, HasSubstr("<img src=x>"));
      EXPECT_THAT(*text, HasSubstr("3. ]]> |CCC00003"));
      EXPECT_THAT(*text, HasSubstr("&amp;"));
    }
  }
  // The hour of 99 is left out of the weekdays, and told below them.
  EXPECT_THAT(ChartOf(view, PageChart::kHeatmap)->Note, HasSubstr("1\xE4\xBB\xB6"));  // 1件
}

TEST(ChartSvgTest, NothingToDrawGivesNoChart) {
  const ResultView empty;
  EXPECT_THAT(ChartsOf(empty), ElementsAre());
  EXPECT_EQ(ChartSvg(empty, PageChart::kActivity), "");
  EXPECT_TRUE(LeadersOf(empty).Rows.empty());

  // One year: no movement, and no new against returning over one period.
  ResultView oneYear = testing::ThreeYearHistory();
  oneYear.Years.resize(1);
  EXPECT_FALSE(ChartOf(oneYear, PageChart::kRankMovement));
  EXPECT_FALSE(ChartOf(oneYear, PageChart::kNewAndReturning));
  EXPECT_TRUE(ChartOf(oneYear, PageChart::kActivity));
}

TEST(ChartSvgTest, LeadersOfEachYearAsThePageListsThem) {
  const ResultView view = testing::ThreeYearHistory();
  const LeadersTable leaders = LeadersOf(view);
  EXPECT_EQ(leaders.Caption, "\xE5\xB9\xB4\xE3\x81\x94\xE3\x81\xA8\xE3\x81\xAE\xE4\xB8\x8A\xE4\xBD\x8D");  // 年ごとの上位
  ASSERT_EQ(leaders.Rows.size(), 3U);
  const PeriodLeaders& last = leaders.Rows.back();
  EXPECT_EQ(last.Label, "1997");
  ASSERT_EQ(last.ByChars.size(), 3U);
  // Plain text, for a list that is no markup: the handle as the log has it.
  EXPECT_EQ(last.ByChars[0].Text, "&amp; (BBB00002) 999\xE6\x96\x87\xE5\xAD\x97");  // 文字
  EXPECT_EQ(last.ByPosts[0].Text, "<img src=x> (AAA00001) 99\xE4\xBB\xB6");       // 件
  EXPECT_EQ(last.ByChars[2].Rank, 3);
  const std::string page = HtmlPage({&view, 1});
  EXPECT_THAT(page, HasSubstr("<li value=\"1\" title=\"BBB00002\">&amp;amp; <span class=\"id\">BBB00002</span> "
                              "<span class=\"figure\">999"));
}

}  // namespace
}  // namespace zunkaro
