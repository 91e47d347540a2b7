// The charts as the page draws them, each at a width in SVG units: the
// page draws each twice (see kChartWidth), the window and ChartOf at
// kChartWidth. The drawing is in charts.cpp.
#pragma once

#include <cstddef>
#include <optional>
#include <span>
#include <vector>

#include "export/charts.hpp"
#include "export/post_times.hpp"
#include "export/result_view.hpp"

namespace zunkaro::html {

// Chart geometry, in SVG user units. The page draws each chart twice: at
// kChartWidth for a screen of a laptop's width, where one unit is one pixel
// or more, and at kNarrowWidth for a phone's, shown at its size, so that no
// text is ever scaled down to a few pixels; the window draws the first.
inline constexpr int kChartWidth = 720;
inline constexpr int kNarrowWidth = 336;

[[nodiscard]] Chart TopPostersChart(const ResultView& view, int width);
[[nodiscard]] std::optional<Chart> ActivityChart(const PostTimes& times, int width);
// With `scale`, a row below the grid shows what its shades stand for.
[[nodiscard]] std::optional<Chart> HeatmapChart(const PostTimes& times, int width, bool scale = false);
[[nodiscard]] std::optional<Chart> RankMovementChart(const ResultView& whole, std::span<const ResultView> years,
                                                     int width);
[[nodiscard]] std::optional<Chart> MonthChart(std::span<const MonthPosts> months);
[[nodiscard]] std::optional<Chart> NewAndReturningChart(std::span<const ResultView* const> periods, int width);
// The leaders of each of `periods`, as LeadersOf(const ResultView&) lists them.
[[nodiscard]] std::vector<PeriodLeaders> LeadersOf(std::span<const ResultView> periods);

}  // namespace zunkaro::html
