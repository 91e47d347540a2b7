// When the posts of a result were made, read once out of its calendar, for
// the page's figures and its charts.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "calendar/period.hpp"
#include "calendar/real_date.hpp"
#include "tally/post_calendar.hpp"

namespace zunkaro::html {

// The weekday of a day number, Sunday 0 to Saturday 6: 1 January 1970,
// day 0, was a Thursday.
[[nodiscard]] constexpr int WeekdayOf(int day) noexcept {
  constexpr int kWeek = 7;
  constexpr int kThursday = 4;
  return ((day % kWeek) + kWeek + kThursday) % kWeek;
}

// "1997-03-05", or without the day "1997-03".
[[nodiscard]] inline std::string DateText(const RealDate& date, bool withDay) { return IsoDate(date, withDay); }

struct PostTimes {
  // Posts on each real date with one, by day number, in time order.
  std::vector<std::pair<int, std::int64_t>> ByDay;
  std::int64_t Undated = 0;           // posts without a real date
  // Posts with a real date and hour, by weekday (Sunday first) and hour.
  std::array<std::array<std::int64_t, PostCalendar::kHours>, 7> ByWeekdayHour{};
  std::int64_t Untimed = 0;  // posts left out of ByWeekdayHour
};

// The posts of `calendar` by day, and by weekday and hour.
[[nodiscard]] PostTimes TimesOf(const PostCalendar& calendar);

// Whether the span of `times` is long enough to be told by years; a history
// so told was tallied without its months (see HistoryTally::Months).
[[nodiscard]] inline bool ByYears(const PostTimes& times) noexcept {
  return !times.ByDay.empty() && ToldByYears(times.ByDay.front().first, times.ByDay.back().first);
}

}  // namespace zunkaro::html
