// The page's charts, each drawn in one place for the page and for the
// window: the posts over time, the leaders of each year or month, the rank
// movement of the whole span's leaders, the new and the returning posters,
// the posts by weekday and hour, the top posters. The page embeds each in
// its figure; ChartSvg gives the same drawing as an SVG document of its own,
// coloured without the page's style sheet. The drawing is in charts.cpp.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "export/html_export.hpp"
#include "export/result_view.hpp"

namespace zunkaro {

// The charts of a whole result, in the order the page shows them.
enum class PageChart : std::uint8_t {
  kActivity,         // 時期別の発言数: posts per day, week, month, quarter or year
  kRankMovement,     // 順位の移り変わり: the whole span's leaders' rank in each year
  kNewAndReturning,  // 新規と継続の参加者: per year or month
  kHeatmap,          // 曜日・時刻別の発言数
  kTopPosters,       // 発言文字数の多い順
};

// One chart as drawn: its caption, its size in SVG units, whether the page
// draws it as wide as itself (else at its size, shrunk on a narrow page),
// its marks (the SVG elements inside the root, with the page's classes:
// bar, unknown, axis, grid, heat, empty, line, new, returning, id) and a
// note to show below it, if any. Caption and note are UTF-8 text; the marks
// are escaped for HTML and XML alike.
struct Chart {
  std::string Caption;
  int Width = 0;
  int Height = 0;
  bool Wide = false;
  std::string Marks;
  std::string Note;
};

// What a view needs to hold for its charts and its leaders: when the posts
// were made, its years and months with the users the page shows of them,
// and their activity rows.
inline constexpr ViewParts kChartParts{.Times = true, .OfPeriods = kPagePeriodUsers, .People = true};

// How a chart is drawn where the page's way is not the only one: the window
// draws its charts as wide as its tab, and the heat map with a scale of its
// shades. The defaults are the page's.
struct ChartLayout {
  int Width = 0;           // in SVG units; 0: the page's (720)
  bool HeatScale = false;  // the heat map with its shades' figures below it
};

// The charts the page draws of whole result `view`, in its order; none
// that would be empty.
[[nodiscard]] std::vector<PageChart> ChartsOf(const ResultView& view);
// Chart `which` of whole result `view`, as the page draws it (or as `layout`
// asks); none when the page draws none (too few years, no activity counted,
// no post).
[[nodiscard]] std::optional<Chart> ChartOf(const ResultView& view, PageChart which, const ChartLayout& layout = {});

// `chart` as an SVG document: <svg xmlns=… width=… height=…>, its colours
// and fonts in an embedded style sheet, its caption as its <title>.
// Well-formed XML.
[[nodiscard]] std::string StandaloneSvg(const Chart& chart);
// ChartOf as an SVG document; empty when the page draws none.
[[nodiscard]] std::string ChartSvg(const ResultView& view, PageChart which);

// The leaders of each year or month, as the page lists them beside its
// charts: the first three by characters and by posts.
struct Leader {
  const UserRow* User = nullptr;
  std::int32_t Rank = 0;     // among every user of the period
  std::int64_t Figure = 0;   // characters or posts
  std::string Text;          // UTF-8: "handle (ID) 999文字", or the ID alone for a blank handle or one that is the ID
};
struct PeriodLeaders {
  const ResultView* Period = nullptr;
  std::string Label;  // UTF-8: "1997", "1997-03"
  std::vector<Leader> ByChars;
  std::vector<Leader> ByPosts;
};
struct LeadersTable {
  std::string Caption;  // 年ごとの上位 or 月ごとの上位
  std::vector<PeriodLeaders> Rows;
};
// The headings of the table's columns: 時期, 発言文字数, 発言数.
[[nodiscard]] std::span<const std::string_view> LeadersHeadings() noexcept;
// The leaders of whole result `view` by year, or by month when its span is
// too short to be told by years; none (no rows) under two periods.
[[nodiscard]] LeadersTable LeadersOf(const ResultView& view);

}  // namespace zunkaro
