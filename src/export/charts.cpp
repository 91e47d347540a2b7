#include "export/charts.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <tuple>
#include <vector>

#include "calendar/period.hpp"
#include "calendar/real_date.hpp"
#include "encoding/shift_jis.hpp"
#include "encoding/utf8.hpp"
#include "export/page_charts.hpp"
#include "export/page_text.hpp"
#include "export/page_words.hpp"
#include "export/post_times.hpp"

namespace zunkaro::html {
namespace {

constexpr std::size_t kTopPosters = 10;

// Chart geometry, in SVG user units (the widths in page_charts.hpp).
constexpr int kLabelWidth = 190;  // the top posters' names
constexpr int kBarHeight = 18;
constexpr int kRowHeight = 24;
constexpr int kPlotTop = 10;      // above the highest tick, for its label
constexpr int kPlotHeight = 160;
constexpr int kAxisRoom = 24;     // below the plot, for the period labels
constexpr int kScaleRoom = 56;    // left of the plot, for the scale's figures
constexpr int kPlotRight = 12;    // right of the plot
constexpr double kDigitWidth = 7.0;   // a digit or a Latin letter at 12 units
constexpr double kWideWidth = 12.0;   // a full-width character at 12 units
constexpr double kLabelGap = 10.0;

// The width a label of ASCII and full-width characters takes at 12 units.
[[nodiscard]] double LabelWidth(std::string_view utf8) noexcept {
  double width = 0;
  for (const char c : utf8) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte < 0x80) {
      width += kDigitWidth;  // ASCII
    } else if (byte >= 0xC0) {
      width += kWideWidth;  // the first byte of a character beyond ASCII
    }
  }
  return width;
}

// ---------------------------------------------------------------------------
// The activity chart's periods: the finest grain that keeps the bars to
// about 120, at most.

enum class Grain : std::uint8_t { kDay, kWeek, kMonth, kQuarter, kYear };

constexpr int kMostDays = 100;      // about three months
constexpr int kMostWeeks = 106;     // about two years
constexpr int kMostMonths = 120;    // ten years
constexpr int kMostQuarters = 60;   // fifteen years

struct Timeline {
  Grain Unit = Grain::kDay;
  int Origin = 0;  // the first period: a day number (days, weeks) or a count of months, quarters or years
  std::size_t Bars = 0;

  [[nodiscard]] static int MonthIndex(const RealDate& date) noexcept { return date.Year * 12 + date.Month - 1; }
  // The period of `day` in this grain, counted from the year 0.
  [[nodiscard]] static int PeriodOf(Grain unit, int day) noexcept {
    const RealDate date = DateOfDay(day);
    switch (unit) {
      case Grain::kDay: return day;
      case Grain::kWeek: return day - WeekdayOf(day);  // the Sunday it starts on
      case Grain::kMonth: return MonthIndex(date);
      case Grain::kQuarter: return MonthIndex(date) / 3;
      case Grain::kYear: return date.Year;
    }
    return day;
  }
  [[nodiscard]] static std::size_t Count(Grain unit, int first, int last) noexcept {
    const int span = PeriodOf(unit, last) - PeriodOf(unit, first);
    return static_cast<std::size_t>((unit == Grain::kWeek ? span / 7 : span) + 1);
  }

  [[nodiscard]] static Timeline Of(int first, int last) noexcept {
    Timeline line;
    line.Unit = Count(Grain::kDay, first, last) <= kMostDays       ? Grain::kDay
                : Count(Grain::kWeek, first, last) <= kMostWeeks   ? Grain::kWeek
                : Count(Grain::kMonth, first, last) <= kMostMonths ? Grain::kMonth
                : Count(Grain::kQuarter, first, last) <= kMostQuarters ? Grain::kQuarter
                                                                        : Grain::kYear;
    line.Origin = PeriodOf(line.Unit, first);
    line.Bars = Count(line.Unit, first, last);
    return line;
  }

  [[nodiscard]] std::size_t BarOf(int day) const noexcept {
    const int span = PeriodOf(Unit, day) - Origin;
    return static_cast<std::size_t>(Unit == Grain::kWeek ? span / 7 : span);
  }
  // The first day of bar `i`.
  [[nodiscard]] RealDate StartOf(std::size_t i) const noexcept {
    const int n = static_cast<int>(i);
    const auto monthStart = [](int months) {
      return RealDate{static_cast<std::int16_t>(months / 12), static_cast<std::int8_t>(months % 12 + 1), 1};
    };
    switch (Unit) {
      case Grain::kDay: return DateOfDay(Origin + n);
      case Grain::kWeek: return DateOfDay(Origin + 7 * n);
      case Grain::kMonth: return monthStart(Origin + n);
      case Grain::kQuarter: return monthStart(3 * (Origin + n));
      case Grain::kYear: return monthStart(12 * (Origin + n));
    }
    return DateOfDay(Origin + n);
  }
  // What bar `i` covers, for its tooltip.
  [[nodiscard]] std::string Name(std::size_t i) const {
    const RealDate start = StartOf(i);
    switch (Unit) {
      case Grain::kDay: return DateText(start, true);
      case Grain::kWeek: return DateText(start, true) + "\xE3\x80\x9C";  // 〜
      case Grain::kMonth: return DateText(start, false);
      case Grain::kQuarter:
        return std::to_string(start.Year) + " Q" + std::to_string((start.Month - 1) / 3 + 1);
      case Grain::kYear: return std::to_string(start.Year);
    }
    return {};
  }
  // Whether bar `i` holds the start of a larger period, which its label
  // then names: a month for days and weeks, a year beyond. `key` counts
  // those larger periods, so that every second, fifth, ... can be chosen.
  [[nodiscard]] bool Labelled(std::size_t i, int& key, std::string& text) const {
    const RealDate start = StartOf(i);
    switch (Unit) {
      case Grain::kDay:
      case Grain::kWeek: {
        // The month whose first day falls in the bar.
        const RealDate last = Unit == Grain::kDay ? start : DateOfDay(DayNumber(start) + 6);
        if (start.Day != 1 && last.Month == start.Month) return false;
        const RealDate first = start.Day == 1 ? start : RealDate{last.Year, last.Month, 1};
        key = MonthIndex(first);
        text = DateText(first, false);
        return true;
      }
      case Grain::kMonth:
      case Grain::kQuarter:
      case Grain::kYear:
        if (start.Month != 1) return false;
        key = start.Year;
        text = std::to_string(key);
        return true;
    }
    return false;
  }
  // The strides, in larger periods, between labels that read well.
  [[nodiscard]] std::span<const int> Strides() const noexcept {
    static constexpr std::array<int, 5> kMonths = {1, 2, 3, 6, 12};
    static constexpr std::array<int, 7> kYears = {1, 2, 5, 10, 20, 50, 100};
    if (Unit == Grain::kDay || Unit == Grain::kWeek) return kMonths;
    return kYears;
  }
};

// A scale for values up to `most`: a step of 1, 2 or 5 times a power of
// ten giving four or five ticks, and the top of the axis, a whole number of
// steps.
struct Scale {
  std::int64_t Step = 1;
  std::int64_t Top = 1;
  [[nodiscard]] static Scale For(std::int64_t most) noexcept {
    constexpr std::int64_t kTicks = 4;
    Scale scale;
    std::int64_t power = 1;
    while (scale.Step * kTicks < most) {
      for (const std::int64_t m : {1, 2, 5}) {
        scale.Step = m * power;
        if (scale.Step * kTicks >= most) break;
      }
      if (scale.Step * kTicks < most) power *= 10;
    }
    scale.Top = std::max<std::int64_t>(1, (most + scale.Step - 1) / scale.Step) * scale.Step;
    return scale;
  }
};


// A chart's frame, its marks to come.
[[nodiscard]] Chart ChartStart(std::string_view caption, int width, int height, bool wide = false) {
  return Chart{.Caption = std::string(caption), .Width = width, .Height = height, .Wide = wide, .Marks = {}, .Note = {}};
}

// A bar's length in units, for a value out of `most`.
[[nodiscard]] double Scaled(std::int64_t value, std::int64_t most, int length) noexcept {
  if (most <= 0 || value <= 0) return 0;
  return std::max(1.0, static_cast<double>(value) / static_cast<double>(most) * length);
}

// The scale of a chart whose plot ends at `bottom`: a line and a figure at
// every step, the first line the axis.
void ScaleLines(Page& page, const Scale& scale, int bottom, int width) {
  for (std::int64_t tick = 0; tick <= scale.Top; tick += scale.Step) {
    const double y = bottom - Scaled(tick, scale.Top, kPlotHeight);
    page.Raw("<line class=\"").Raw(tick == 0 ? "axis" : "grid").Raw("\" x1=\"").Number(kScaleRoom);
    page.Raw("\" y1=\"").Units(y).Raw("\" x2=\"").Number(width - kPlotRight).Raw("\" y2=\"").Units(y);
    page.Raw("\"/><text x=\"").Number(kScaleRoom - 6).Raw("\" y=\"").Units(y + 4).Raw("\" text-anchor=\"end\">");
    page.Number(tick).Raw("</text>\n");
  }
}

}  // namespace

// The first ten by characters, a bar each: the names in a column on their
// left or, on a narrow chart, each above its bar.
[[nodiscard]] Chart TopPostersChart(const ResultView& view, int width) {
  constexpr int kFigureRoom = 80;   // right of the longest bar, for its figure
  constexpr int kNameRoom = 16;     // above a bar, for its name
  const bool above = width < 2 * kLabelWidth + kFigureRoom;
  const int left = above ? 0 : kLabelWidth;
  const int row = above ? kRowHeight + kNameRoom : kRowHeight;
  const std::size_t shown = std::min(view.Users.size(), kTopPosters);
  const int barRoom = width - left - kFigureRoom;
  Chart chart = ChartStart(kTopCaption, width, std::max<int>(1, static_cast<int>(shown)) * row);
  Page page;
  const std::int64_t most = view.Users.empty() ? 0 : view.Users.front()[UserColumn::kChars];
  for (std::size_t i = 0; i < shown; ++i) {
    const UserRow& user = view.Users[i];
    const int y = static_cast<int>(i) * row + (above ? kNameRoom : 0);
    const double length = Scaled(user[UserColumn::kChars], most, barRoom);
    if (above) {
      page.Raw("<text x=\"0\" y=\"").Number(y - 4).Raw("\">");
    } else {
      page.Raw("<text x=\"").Number(kLabelWidth - 6).Raw("\" y=\"").Number(y + kBarHeight - 4);
      page.Raw("\" text-anchor=\"end\">");
    }
    Poster(page, user, "tspan");
    page.Raw("</text><rect class=\"bar\" x=\"").Number(left).Raw("\" y=\"").Number(y);
    page.Raw("\" width=\"").Units(length).Raw("\" height=\"").Number(kBarHeight).Raw("\"><title>");
    PlainPoster(page, user);
    page.Raw(": ").Number(user[UserColumn::kChars]).Raw("</title></rect>");
    page.Raw("<text x=\"").Units(left + length + 6).Raw("\" y=\"").Number(y + kBarHeight - 4);
    page.Raw("\">").Number(user[UserColumn::kChars]).Raw("</text>\n");
  }
  chart.Marks = page.Take();
  return chart;
}

// Posts over the whole span, one bar per day, week, month, quarter or year,
// with a scale on the left, the starts of months or years named below, and
// the posts without a real date in a grey bar of their own at the end.
[[nodiscard]] std::optional<Chart> ActivityChart(const PostTimes& times, int width) {
  if (times.ByDay.empty() && times.Undated == 0) return std::nullopt;
  Timeline line;
  std::vector<std::int64_t> counts;
  if (!times.ByDay.empty()) {
    line = Timeline::Of(times.ByDay.begin()->first, times.ByDay.rbegin()->first);
    counts.assign(line.Bars, 0);
    for (const auto& [day, count] : times.ByDay) counts[line.BarOf(day)] += count;
  }
  const std::int64_t most = std::max(times.Undated, counts.empty() ? 0 : *std::ranges::max_element(counts));
  const Scale scale = Scale::For(most);
  // The undated bar stands one slot apart from the others.
  const std::size_t slots = counts.size() + (times.Undated > 0 ? (counts.empty() ? 1 : 2) : 0);
  const double plotWidth = width - kScaleRoom - kPlotRight;
  const double slot = plotWidth / static_cast<double>(slots);
  const double barWidth = std::max(1.0, slot * (slot > 6 ? 0.8 : 0.9));
  const int bottom = kPlotTop + kPlotHeight;
  const auto x = [slot](std::size_t i) { return kScaleRoom + static_cast<double>(i) * slot; };
  const auto height = [&scale](std::int64_t count) { return Scaled(count, scale.Top, kPlotHeight); };

  static constexpr std::array<std::string_view, 5> kGrains = {"\xE6\x97\xA5\xE3\x81\x94\xE3\x81\xA8", "\xE9\x80\xB1\xE3\x81\x94\xE3\x81\xA8", "\xE6\x9C\x88\xE3\x81\x94\xE3\x81\xA8", "\xE5\x9B\x9B\xE5\x8D\x8A\xE6\x9C\x9F\xE3\x81\x94\xE3\x81\xA8", "\xE5\xB9\xB4\xE3\x81\x94\xE3\x81\xA8"};  // 日ごと, 週ごと, 月ごと, 四半期ごと, 年ごと
  std::string caption(kActivityCaption);
  if (!counts.empty()) caption.append(" (").append(kGrains[static_cast<std::size_t>(line.Unit)]).append(")");
  Chart chart = ChartStart(caption, width, bottom + kAxisRoom, true);
  Page page;

  ScaleLines(page, scale, bottom, width);

  for (std::size_t i = 0; i < counts.size(); ++i) {
    if (counts[i] == 0) continue;
    page.Raw("<rect class=\"bar\" x=\"").Units(x(i) + (slot - barWidth) / 2).Raw("\" y=\"");
    page.Units(bottom - height(counts[i])).Raw("\" width=\"").Units(barWidth).Raw("\" height=\"");
    page.Units(height(counts[i])).Raw("\"><title>").Raw(line.Name(i)).Raw(": ").Number(counts[i]);
    page.Raw(kPostsUnit).Raw("</title></rect>\n");
  }

  // The labels: the starts of the larger periods, every `stride`-th of
  // them, the smallest stride at which no two labels meet.
  struct Label {
    std::size_t Bar;
    int Key;
    std::string Text;
  };
  std::vector<Label> labels;
  for (std::size_t i = 0; i < counts.size(); ++i) {
    Label label{i, 0, {}};
    if (line.Labelled(i, label.Key, label.Text)) labels.push_back(std::move(label));
  }
  if (labels.empty() && !counts.empty()) {
    // A span inside one month: its first day.
    labels.push_back(Label{0, 0, DateText(line.StartOf(0), true)});
  }
  int stride = 1;
  for (const int candidate : line.Strides()) {
    stride = candidate;
    double end = -kLabelGap;
    bool fits = true;
    for (const Label& label : labels) {
      if (label.Key % stride != 0) continue;
      if (x(label.Bar) < end + kLabelGap) fits = false;
      end = x(label.Bar) + LabelWidth(label.Text);
    }
    if (fits) break;
  }
  for (const Label& label : labels) {
    if (label.Key % stride != 0) continue;
    // Anchored at the period's start, or where it would run past the
    // chart's right edge, at that edge.
    const bool atEdge = x(label.Bar) + LabelWidth(label.Text) > width;
    page.Raw("<line class=\"axis\" x1=\"").Units(x(label.Bar)).Raw("\" y1=\"").Number(bottom);
    page.Raw("\" x2=\"").Units(x(label.Bar)).Raw("\" y2=\"").Number(bottom + 5).Raw("\"/>");
    page.Raw("<text x=\"").Units(atEdge ? width : x(label.Bar)).Raw("\" y=\"").Number(bottom + 18);
    page.Raw(atEdge ? "\" text-anchor=\"end\">" : "\">").Raw(label.Text).Raw("</text>\n");
  }

  if (times.Undated > 0) {
    const std::size_t i = slots - 1;
    page.Raw("<rect class=\"unknown\" x=\"").Units(x(i) + (slot - barWidth) / 2).Raw("\" y=\"");
    page.Units(bottom - height(times.Undated)).Raw("\" width=\"").Units(barWidth).Raw("\" height=\"");
    page.Units(height(times.Undated)).Raw("\"><title>").Raw(kUnknown).Raw(": ").Number(times.Undated);
    page.Raw(kPostsUnit).Raw("</title></rect>\n<text x=\"").Units(std::min(x(i) + slot / 2, width - 13.0));
    page.Raw("\" y=\"").Number(bottom + 18).Raw("\" text-anchor=\"middle\">").Raw(kUnknown).Raw("</text>\n");
  }
  chart.Marks = page.Take();
  return chart;
}

// Posts by weekday (rows, Sunday first) and hour (columns): the darker a
// cell, the more posts.
[[nodiscard]] std::optional<Chart> HeatmapChart(const PostTimes& times, int width, bool scale) {
  constexpr int kCellHeight = 20;
  constexpr int kLeft = 28;
  constexpr int kTop = 18;
  constexpr auto kHours = static_cast<int>(PostCalendar::kHours);
  // The hours side by side in `width`, a cell 24 units wide at most.
  const int cell = std::clamp((width - kLeft - 4) / kHours, 8, 24);
  std::int64_t most = 0;
  for (const auto& row : times.ByWeekdayHour) most = std::max(most, *std::ranges::max_element(row));
  if (most == 0) return std::nullopt;
  // The scale: the heading, then a cell for none, one post and every
  // quarter of the most, each with its figure below it.
  constexpr int kScaleHeight = 40;
  Chart chart = ChartStart(kHeatmapCaption, kLeft + kHours * cell + 4,
                           kTop + 7 * kCellHeight + 4 + (scale ? kScaleHeight : 0));
  const auto shade = [most](std::int64_t count) { return 0.12 + 0.88 * static_cast<double>(count) / static_cast<double>(most); };
  Page page;
  for (std::size_t hour = 0; hour < PostCalendar::kHours; hour += 3) {
    page.Raw("<text x=\"").Number(kLeft + static_cast<int>(hour) * cell + cell / 2).Raw("\" y=\"12\" ");
    page.Raw("text-anchor=\"middle\">").Number(static_cast<std::int64_t>(hour)).Raw("</text>");
  }
  page.Raw("\n");
  for (std::size_t weekday = 0; weekday < kWeekdays.size(); ++weekday) {
    const int y = kTop + static_cast<int>(weekday) * kCellHeight;
    page.Raw("<text x=\"").Number(kLeft - 6).Raw("\" y=\"").Number(y + kCellHeight - 5);
    page.Raw("\" text-anchor=\"end\">").Raw(kWeekdays[weekday]).Raw("</text>\n");
    for (std::size_t hour = 0; hour < PostCalendar::kHours; ++hour) {
      const std::int64_t count = times.ByWeekdayHour[weekday][hour];
      page.Raw("<rect class=\"").Raw(count == 0 ? "empty" : "heat").Raw("\" x=\"");
      page.Number(kLeft + static_cast<int>(hour) * cell).Raw("\" y=\"").Number(y).Raw("\" width=\"");
      page.Number(cell - 2).Raw("\" height=\"").Number(kCellHeight - 2);
      if (count > 0) {
        page.Raw("\" opacity=\"").Units(shade(count));
      }
      page.Raw("\"><title>").Raw(kWeekdays[weekday]).Raw(" ").Number(static_cast<std::int64_t>(hour));
      page.Raw(kHourUnit).Raw(": ").Number(count).Raw(kPostsUnit).Raw("</title></rect>\n");
    }
  }
  if (scale) {
    const int top = kTop + 7 * kCellHeight + 12;
    page.Raw("<text x=\"0\" y=\"").Number(top + 12).Raw("\">").Raw(kPostsHeading).Raw("</text>\n");
    std::vector<std::int64_t> steps = {0, 1};
    for (std::int64_t quarter = 1; quarter <= 4; ++quarter) {
      const std::int64_t count = (most * quarter + 3) / 4;
      if (count > steps.back()) steps.push_back(count);
    }
    const int left = kLeft + 3 * cell;  // clear of the heading
    const int step = std::max(cell, 6 * static_cast<int>(kDigitWidth));  // room for a figure of six digits
    for (std::size_t i = 0; i < steps.size(); ++i) {
      const int x = left + static_cast<int>(i) * step;
      page.Raw("<rect class=\"").Raw(steps[i] == 0 ? "empty" : "heat").Raw("\" x=\"").Number(x);
      page.Raw("\" y=\"").Number(top).Raw("\" width=\"").Number(cell - 2).Raw("\" height=\"").Number(14);
      if (steps[i] > 0) page.Raw("\" opacity=\"").Units(shade(steps[i]));
      page.Raw("\"/><text x=\"").Number(x + (cell - 2) / 2).Raw("\" y=\"").Number(top + 28);
      page.Raw("\" text-anchor=\"middle\">").Number(steps[i]).Raw("</text>\n");
    }
  }
  chart.Marks = page.Take();
  if (times.Untimed > 0) {
    chart.Note.append(kHeatmapLeftOut).append(std::to_string(times.Untimed)).append(kPostsUnit);
  }
  return chart;
}

// ---------------------------------------------------------------------------
// The forum's history: who led each period, and how the leaders' ranks moved.

constexpr std::size_t kLeadersShown = kPagePeriodUsers.Leaders;  // per period and figure
constexpr std::size_t kMovers = kPagePeriodUsers.Followed;       // the leaders of the whole span
constexpr std::array<std::string_view, kMovers> kLineColours = {
    "#4e79a7", "#f28e2b", "#e15759", "#76b7b2", "#59a14f",
    "#b8a000", "#b07aa1", "#ff7f9a", "#9c755f", "#7f7f7f"};


namespace {

// The first `count` users of `users` by posts: by their rank by posts, the
// report's order among equals.
[[nodiscard]] std::vector<const UserRow*> ByPosts(const std::vector<UserRow>& users, std::size_t count) {
  std::vector<const UserRow*> order;
  order.reserve(users.size());
  for (const UserRow& user : users) order.push_back(&user);
  const auto end = order.begin() + static_cast<std::ptrdiff_t>(std::min(count, order.size()));
  std::partial_sort(order.begin(), end, order.end(), [](const UserRow* a, const UserRow* b) {
    const std::int64_t rankA = (*a)[UserColumn::kPostRank];
    const std::int64_t rankB = (*b)[UserColumn::kPostRank];
    return rankA != rankB ? rankA < rankB : a < b;
  });
  order.erase(end, order.end());
  return order;
}

}  // namespace

// The top three posters of each period by characters and by posts, with
// the user's name and figure in `Text` for a plain list.
[[nodiscard]] std::vector<PeriodLeaders> LeadersOf(std::span<const ResultView> periods) {
  std::vector<PeriodLeaders> rows;
  const auto entry = [](const UserRow& user, UserColumn rankColumn, UserColumn figureColumn, std::string_view unit) {
    const std::int64_t figure = user[figureColumn];
    ShiftJisDecoder decoder;
    const bool idAlone = IdAlone(user.UserId, user.Handle);
    std::string text = decoder.ToUtf8(idAlone ? user.UserId : user.Handle);
    if (!idAlone) text.append(" (").append(decoder.ToUtf8(user.UserId)).append(")");
    text.append(" ").append(std::to_string(figure)).append(unit);
    return Leader{.User = &user, .Rank = static_cast<std::int32_t>(user[rankColumn]), .Figure = figure, .Text = std::move(text)};
  };
  for (const ResultView& period : periods) {
    PeriodLeaders& row = rows.emplace_back();
    row.Period = &period;
    row.Label = ValidUtf8(period.Of ? period.Of->Label() : std::string());
    const std::size_t shown = std::min(period.Users.size(), kLeadersShown);
    for (std::size_t i = 0; i < shown; ++i) {
      row.ByChars.push_back(entry(period.Users[i], UserColumn::kRank, UserColumn::kChars, kCharsUnit));
    }
    for (const UserRow* user : ByPosts(period.Users, kLeadersShown)) {
      row.ByPosts.push_back(entry(*user, UserColumn::kPostRank, UserColumn::kPosts, kPostsUnit));
    }
  }
  return rows;
}


// A bump chart: the ten leaders of the whole span, and their rank by
// characters in each year; a rank below ten on the lowest line, no mark in
// a year without a post. Each leader is named at the last point of their
// line, on a white ground where later lines pass; a name that would meet
// another moves a line's height down or up.
[[nodiscard]] std::optional<Chart> RankMovementChart(const ResultView& whole, std::span<const ResultView> years,
                                                     int width) {
  std::vector<const ResultView*> known;
  for (const ResultView& year : years) {
    if (year.Of && !year.Of->IsUnknown()) known.push_back(&year);
  }
  const std::size_t movers = std::min(whole.Users.size(), kMovers);
  if (known.size() < 2 || movers == 0) return std::nullopt;

  // ranks[k][j]: the rank of leader k in year j, 0 without a post.
  std::vector<std::vector<std::int32_t>> ranks(movers, std::vector<std::int32_t>(known.size(), 0));
  for (std::size_t j = 0; j < known.size(); ++j) {
    for (const UserRow& user : known[j]->Users) {
      for (std::size_t k = 0; k < movers; ++k) {
        if (user.UserId == whole.Users[k].UserId) ranks[k][j] = static_cast<std::int32_t>(user[UserColumn::kRank]);
      }
    }
  }

  constexpr int kLeft = 40;         // the ranks' labels
  constexpr int kTop = 24;          // the years' labels
  constexpr int kRow = 22;
  constexpr double kNameGap = 13;   // between the baselines of two names
  constexpr double kPointGap = 8;   // between a line's last point and its name
  constexpr auto kLowest = static_cast<std::int32_t>(kMovers) + 1;  // the line of ranks below ten
  const auto y = [](std::int32_t rank) { return kTop + ((rank < kLowest ? rank : kLowest) - 1) * kRow + kRow / 2; };

  // The names, their widths, and the year of each one's last point.
  struct Name {
    std::size_t Leader = 0;
    std::size_t Last = 0;
    double Width = 0;
    double X = 0;
    double Y = 0;
    double Point = 0;     // the baseline of a name at the point
    bool Before = false;  // to the left of the point, where the right has no room
  };
  std::vector<Name> names;
  ShiftJisDecoder decoder;
  // Right of the last year: room for the names of those there at the end,
  // and for half the year's label at the least.
  double room = 2 * kDigitWidth + 2;
  for (std::size_t k = 0; k < movers; ++k) {
    const auto last = std::ranges::find_if(ranks[k].rbegin(), ranks[k].rend(), [](std::int32_t r) { return r != 0; });
    if (last == ranks[k].rend()) continue;  // no year with a date: no line to name
    const UserRow& leader = whole.Users[k];
    const bool once = IdAlone(leader.UserId, leader.Handle);
    Name name{.Leader = k, .Last = static_cast<std::size_t>(ranks[k].rend() - last) - 1};
    name.Width = LabelWidth(std::to_string(k + 1) + ". " + decoder.ToUtf8(once ? leader.UserId : leader.Handle));
    if (!once) name.Width += LabelWidth(" ") + LabelWidth(leader.UserId) * 10 / 12;  // the ID at 10 units
    if (name.Last + 1 == known.size()) room = std::max(room, kPointGap + name.Width);
    names.push_back(name);
  }
  const double left = kLeft + 10;
  const double right = width - std::min(room, width / 2.0);
  const double step = (right - left) / static_cast<double>(known.size() - 1);
  const auto x = [&](std::size_t j) { return left + static_cast<double>(j) * step; };

  // Each name at its point, in the order of the leaders, or the nearest
  // place above or below it that no other name nor any point takes.
  constexpr double kDot = 5;  // a point's half-width, with a little room
  std::vector<std::pair<double, double>> dots;
  for (std::size_t k = 0; k < movers; ++k) {
    for (std::size_t j = 0; j < known.size(); ++j) {
      if (ranks[k][j] != 0) dots.emplace_back(x(j), y(ranks[k][j]));
    }
  }
  std::vector<const Name*> placed;
  double lowest = y(kLowest);
  for (Name& name : names) {
    const double last = x(name.Last);
    name.Before = last + kPointGap + name.Width > width;
    name.X = name.Before ? last - kPointGap : last + kPointGap;
    const double from = name.Before ? name.X - name.Width : name.X;
    name.Point = y(ranks[name.Leader][name.Last]) + 4;
    const auto meets = [&](double at, bool points) {
      return std::ranges::any_of(placed, [&](const Name* other) {
        const double otherFrom = other->Before ? other->X - other->Width : other->X;
        return std::abs(other->Y - at) < kNameGap && from < otherFrom + other->Width && otherFrom < from + name.Width;
      }) || (points && std::ranges::any_of(dots, [&](const std::pair<double, double>& dot) {
        // The name's box: from 10 units above its baseline to 3 below.
        return from < dot.first + kDot && dot.first - kDot < from + name.Width && at - 10 < dot.second + kDot &&
               dot.second - kDot < at + 3;
      }));
    };
    // Clear of the points within two names' height; else over them, on
    // its white ground, clear of the other names only.
    name.Y = name.Point;
    bool found = false;
    for (const int reach : {2, static_cast<int>(kMovers) + 2}) {
      for (int tries = 0; tries <= 2 * reach && !found; ++tries) {
        const double at = name.Point + (tries % 2 == 1 ? 1 : -1) * ((tries + 1) / 2) * kNameGap;
        if (at >= kTop + 4 && !meets(at, reach == 2)) {
          name.Y = at;
          found = true;
        }
      }
    }
    lowest = std::max(lowest, name.Y);
    placed.push_back(&name);
  }

  Chart chart = ChartStart(kMovementCaption, width, std::max(kTop + kLowest * kRow + 4, static_cast<int>(lowest) + 6),
                           true);
  Page page;
  for (std::int32_t rank = 1; rank <= kLowest; ++rank) {
    page.Raw("<line class=\"grid\" x1=\"").Units(left).Raw("\" y1=\"").Number(y(rank)).Raw("\" x2=\"");
    page.Units(right).Raw("\" y2=\"").Number(y(rank)).Raw("\"/><text x=\"").Number(kLeft - 4).Raw("\" y=\"");
    page.Number(y(rank) + 4).Raw("\" text-anchor=\"end\">");
    if (rank == kLowest) {
      page.Number(kLowest).Raw("+");
    } else {
      page.Number(rank);
    }
    page.Raw("</text>\n");
  }
  // The years, every stride-th where they would crowd.
  int stride = 1;
  for (const int candidate : {1, 2, 5, 10, 20, 50}) {
    stride = candidate;
    if (step * candidate >= 4 * kDigitWidth + kLabelGap) break;
  }
  double shown = -1e9;  // where the last year named is
  for (std::size_t j = 0; j < known.size(); ++j) {
    const int year = known[j]->Of->FullYear();
    if ((year % stride != 0 && j != 0) || x(j) - shown < 4 * kDigitWidth + kLabelGap) continue;
    shown = x(j);
    page.Raw("<text x=\"").Units(x(j)).Raw("\" y=\"14\" text-anchor=\"middle\">").Number(year).Raw("</text>");
  }
  page.Raw("\n");

  for (std::size_t k = movers; k-- > 0;) {  // the leader drawn last, on top
    const UserRow& leader = whole.Users[k];
    const std::string_view colour = kLineColours[k];
    // A line through each run of years with a post.
    for (std::size_t j = 0; j < known.size();) {
      std::size_t end = j;
      while (end < known.size() && ranks[k][end] != 0) ++end;
      if (end - j >= 2) {
        page.Raw("<polyline class=\"line\" stroke=\"").Raw(colour).Raw("\" points=\"");
        for (std::size_t p = j; p < end; ++p) {
          page.Units(x(p)).Raw(",").Number(y(ranks[k][p])).Raw(p + 1 < end ? " " : "");
        }
        page.Raw("\"/>\n");
      }
      j = std::max(end, j + 1);
    }
    for (std::size_t j = 0; j < known.size(); ++j) {
      if (ranks[k][j] == 0) continue;
      page.Raw("<circle cx=\"").Units(x(j)).Raw("\" cy=\"").Number(y(ranks[k][j])).Raw("\" r=\"4\" fill=\"");
      page.Raw(colour).Raw("\"><title>");
      PlainPoster(page, leader);
      page.Raw(" ").Number(known[j]->Of->FullYear());
      page.Raw(": ").Number(ranks[k][j]).Raw(kRankUnit).Raw("</title></circle>\n");
    }
  }
  // The names over the lines: each first in white, a little wider, as its
  // ground; a line to a name moved from its point.
  for (const Name& name : names) {
    if (std::abs(name.Y - name.Point) >= kNameGap / 2) {
      const double to = name.Y - 4;
      page.Raw("<line x1=\"").Units(x(name.Last)).Raw("\" y1=\"").Units(name.Point - 4).Raw("\" x2=\"");
      page.Units(name.Before ? name.X + 2 : name.X - 2).Raw("\" y2=\"").Units(to).Raw("\" stroke=\"");
      page.Raw(kLineColours[name.Leader]).Raw("\" stroke-width=\"1\"/>\n");
    }
    for (const bool ground : {true, false}) {
      page.Raw("<text x=\"").Units(name.X).Raw("\" y=\"").Units(name.Y).Raw(name.Before ? "\" text-anchor=\"end" : "");
      if (ground) {
        page.Raw("\" style=\"fill:#fff;stroke:#fff;stroke-width:4px;stroke-linejoin:round\">");
      } else {
        page.Raw("\" style=\"fill:").Raw(kLineColours[name.Leader]).Raw("\">");
      }
      page.Number(static_cast<std::int64_t>(name.Leader + 1)).Raw(". ");
      Poster(page, whole.Users[name.Leader], "tspan");
      page.Raw("</text>\n");
    }
  }
  chart.Marks = page.Take();
  return chart;
}

// A person's posts month by month over the months from their first to
// their last, as small bars; the first and the last month named below.
[[nodiscard]] std::optional<Chart> MonthChart(std::span<const MonthPosts> months) {
  const auto index = [](const Period& month) { return month.FullYear() * 12 + month.MonthOfYear() - 1; };
  int first = 0;
  int last = -1;
  std::int64_t most = 0;
  for (const MonthPosts& m : months) {
    if (m.Month.IsUnknown() || m.Month.MonthOfYear() == 0) continue;  // no month of a real date
    const int at = index(m.Month);
    first = last < first ? at : std::min(first, at);
    last = last < first ? at : std::max(last, at);
    most = std::max(most, m.Posts);
  }
  if (most == 0) return std::nullopt;
  constexpr int kWidth = 320;
  constexpr int kTop = 4;
  constexpr int kPlot = 48;
  constexpr int kRoom = 16;  // below the plot, for the months' names
  const double slot = static_cast<double>(kWidth) / static_cast<double>(last - first + 1);
  constexpr double kWidest = 24;  // a bar of a few months stays a bar
  const double bar = std::clamp(slot * (slot > 6 ? 0.8 : 1.0), 1.0, kWidest);
  Chart chart = ChartStart(kMonthlyPosts, kWidth, kTop + kPlot + kRoom, true);
  Page page;
  for (const MonthPosts& m : months) {
    if (m.Month.IsUnknown() || m.Month.MonthOfYear() == 0 || m.Posts <= 0) continue;
    const double height = Scaled(m.Posts, most, kPlot);
    page.Raw("<rect class=\"bar\" x=\"").Units(static_cast<double>(index(m.Month) - first) * slot + (slot - bar) / 2);
    page.Raw("\" y=\"").Units(kTop + kPlot - height).Raw("\" width=\"").Units(bar).Raw("\" height=\"").Units(height);
    page.Raw("\"><title>").Raw(m.Month.Name()).Raw(": ").Number(m.Posts).Raw(kPostsUnit).Raw("</title></rect>\n");
  }
  const auto monthName = [](int at) { return DateText(RealDate{static_cast<std::int16_t>(at / 12), static_cast<std::int8_t>(at % 12 + 1), 1}, false); };
  page.Raw("<line class=\"axis\" x1=\"0\" y1=\"").Number(kTop + kPlot).Raw("\" x2=\"").Number(kWidth);
  page.Raw("\" y2=\"").Number(kTop + kPlot).Raw("\"/>\n<text x=\"0\" y=\"").Number(kTop + kPlot + 13).Raw("\">");
  page.Raw(monthName(first)).Raw("</text>\n");
  if (last != first) {
    page.Raw("<text x=\"").Number(kWidth).Raw("\" y=\"").Number(kTop + kPlot + 13).Raw("\" text-anchor=\"end\">");
    page.Raw(monthName(last)).Raw("</text>\n");
  }
  chart.Marks = page.Take();
  return chart;
}

// The new and the returning of each period, stacked: the new below.
[[nodiscard]] std::optional<Chart> NewAndReturningChart(std::span<const ResultView* const> periods, int width) {
  std::int64_t most = 0;
  for (const ResultView* period : periods) most = std::max(most, period->Activity->New + period->Activity->Returning);
  if (most == 0) return std::nullopt;
  const Scale scale = Scale::For(most);
  const double plotWidth = width - kScaleRoom - kPlotRight;
  const double slot = plotWidth / static_cast<double>(periods.size());
  const double barWidth = std::max(1.0, slot * (slot > 6 ? 0.8 : 0.9));
  const int bottom = kPlotTop + kPlotHeight;
  constexpr int kLegendRoom = 20;
  const auto x = [slot](std::size_t i) { return kScaleRoom + static_cast<double>(i) * slot; };
  const auto height = [&scale](std::int64_t count) { return Scaled(count, scale.Top, kPlotHeight); };
  Chart chart = ChartStart(kNewAndReturning, width, bottom + kAxisRoom + kLegendRoom, true);
  Page page;
  ScaleLines(page, scale, bottom, width);
  // Every stride-th period named, the smallest stride at which the
  // longest name ("1997-03") fits.
  std::size_t stride = 1;
  while (slot * static_cast<double>(stride) < 7 * kDigitWidth + kLabelGap) ++stride;
  for (std::size_t i = 0; i < periods.size(); ++i) {
    const ActivityRow& a = *periods[i]->Activity;
    const std::string label = periods[i]->Of ? periods[i]->Of->Label() : std::string();
    const double left = x(i) + (slot - barWidth) / 2;
    const double newHeight = height(a.New);
    const double returningHeight = height(a.Returning);
    for (const auto& [kind, count, top, length, name] :
         {std::tuple{"new", a.New, bottom - newHeight, newHeight, kNewHeading},
          std::tuple{"returning", a.Returning, bottom - newHeight - returningHeight, returningHeight, kReturningHeading}}) {
      if (count <= 0) continue;
      page.Raw("<rect class=\"").Raw(kind).Raw("\" x=\"").Units(left).Raw("\" y=\"").Units(top);
      page.Raw("\" width=\"").Units(barWidth).Raw("\" height=\"").Units(length).Raw("\"><title>").Log(label);
      page.Raw(": ").Raw(name).Raw(" ").Number(count).Raw(kPeople).Raw("</title></rect>\n");
    }
    if (i % stride == 0) {
      page.Raw("<text x=\"").Units(x(i) + slot / 2).Raw("\" y=\"").Number(bottom + 18);
      page.Raw("\" text-anchor=\"middle\">").Log(label).Raw("</text>\n");
    }
  }
  // The legend.
  const int legend = bottom + kAxisRoom + 6;
  page.Raw("<rect class=\"new\" x=\"").Number(kScaleRoom).Raw("\" y=\"").Number(legend).Raw("\" width=\"10\" height=\"10\"/>");
  page.Raw("<text x=\"").Number(kScaleRoom + 14).Raw("\" y=\"").Number(legend + 10).Raw("\">").Raw(kNewHeading).Raw("</text>");
  page.Raw("<rect class=\"returning\" x=\"").Number(kScaleRoom + 60).Raw("\" y=\"").Number(legend);
  page.Raw("\" width=\"10\" height=\"10\"/><text x=\"").Number(kScaleRoom + 74).Raw("\" y=\"").Number(legend + 10);
  page.Raw("\">").Raw(kReturningHeading).Raw("</text>\n");
  chart.Marks = page.Take();
  return chart;
}

namespace {

// The page's colours and fonts for a chart on its own, as its style sheet
// has them for the charts it embeds.
constexpr std::string_view kChartStyle =
    "text{fill:#1f2328;font-size:12px;font-family:\"Hiragino Kaku Gothic ProN\",\"Hiragino Sans\","
    "\"Yu Gothic UI\",\"Yu Gothic\",Meiryo,\"MS PGothic\",\"Noto Sans CJK JP\",\"IPAexGothic\",\"IPAPGothic\","
    "\"IPAGothic\",\"VL PGothic\",sans-serif}\n"
    ".bar{fill:#4a7bd0}.unknown{fill:#b0b7c0}.axis{stroke:#8c959f;stroke-width:1}"
    ".grid{stroke:#e4e8ec;stroke-width:1}.heat{fill:#2f5fb3}.empty{fill:#f2f4f6}"
    ".line{fill:none;stroke-width:2.5}.new{fill:#59a14f}.returning{fill:#4a7bd0}"
    ".id{fill:#59636e;font-size:10px}\n";

constexpr std::array<std::string_view, 3> kLeadersHeadings = {kPeriodHeading, kCharsHeading, kPostsHeading};

}  // namespace

}  // namespace zunkaro::html

namespace zunkaro {

std::vector<PageChart> ChartsOf(const ResultView& view) {
  std::vector<PageChart> charts;
  for (const PageChart which : {PageChart::kActivity, PageChart::kRankMovement, PageChart::kNewAndReturning,
                                PageChart::kHeatmap, PageChart::kTopPosters}) {
    if (ChartOf(view, which)) charts.push_back(which);
  }
  return charts;
}

// As WholeSection draws them.
std::optional<Chart> ChartOf(const ResultView& view, PageChart which, const ChartLayout& layout) {
  const auto times = html::TimesOf(view.Calendar);
  const bool byYears = html::ByYears(times);
  const int width = layout.Width > 0 ? layout.Width : html::kChartWidth;
  switch (which) {
    case PageChart::kActivity: return html::ActivityChart(times, width);
    case PageChart::kRankMovement:
      if (!byYears) return std::nullopt;
      return html::RankMovementChart(view, view.Years, width);
    case PageChart::kNewAndReturning: {
      std::vector<const ResultView*> rows;
      for (const ResultView& period : byYears ? view.Years : view.Months) {
        if (period.Activity) rows.push_back(&period);
      }
      if (rows.size() < 2) return std::nullopt;
      return html::NewAndReturningChart(rows, width);
    }
    case PageChart::kHeatmap: return html::HeatmapChart(times, width, layout.HeatScale);
    case PageChart::kTopPosters:
      if (view.Users.empty()) return std::nullopt;
      return html::TopPostersChart(view, width);
  }
  return std::nullopt;
}

std::string StandaloneSvg(const Chart& chart) {
  html::Page svg;
  svg.Raw("<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"").Number(chart.Width).Raw("\" height=\"");
  svg.Number(chart.Height).Raw("\" viewBox=\"0 0 ").Number(chart.Width).Raw(" ").Number(chart.Height);
  svg.Raw("\">\n<title>").Text(chart.Caption).Raw("</title>\n<style>\n").Raw(html::kChartStyle).Raw("</style>\n");
  // The page's white behind it, whatever the window's colours.
  svg.Raw("<rect width=\"").Number(chart.Width).Raw("\" height=\"").Number(chart.Height);
  svg.Raw("\" fill=\"#fff\"/>\n").Raw(chart.Marks).Raw("</svg>\n");
  return svg.Take();
}

std::string ChartSvg(const ResultView& view, PageChart which) {
  const std::optional<Chart> chart = ChartOf(view, which);
  return chart ? StandaloneSvg(*chart) : std::string();
}

std::span<const std::string_view> LeadersHeadings() noexcept { return html::kLeadersHeadings; }

// As WholeSection lists them.
LeadersTable LeadersOf(const ResultView& view) {
  const bool byYears = html::ByYears(html::TimesOf(view.Calendar));
  const std::vector<ResultView>& periods = byYears ? view.Years : view.Months;
  LeadersTable table;
  table.Caption = byYears ? html::kYearLeaders : html::kMonthLeaders;
  if (periods.size() >= 2) table.Rows = html::LeadersOf(std::span<const ResultView>(periods));
  return table;
}

}  // namespace zunkaro
