#include "export/post_times.hpp"

#include <algorithm>
#include <cstddef>
#include <optional>

namespace zunkaro::html {

[[nodiscard]] PostTimes TimesOf(const PostCalendar& calendar) {
  PostTimes times;
  // The calendar has an entry for each hour, hundreds of thousands over the
  // years of an archive; the posts of a day are summed in a table of the
  // days from the first to the last, which a two-digit year bounds to a
  // century or so. One pass finds the first and the last day, the next
  // sums.
  int first = 0;
  int last = -1;
  calendar.ForEachHour([&](const PostCalendar::WrittenHour& when, std::int64_t /*count*/) {
    const std::optional<int> day = DayNumber(when.Date.Year, when.Date.Month, when.Date.Day);
    if (!day) return;
    if (last < first) {
      first = last = *day;
    } else {
      first = std::min(first, *day);
      last = std::max(last, *day);
    }
  });
  const auto days = static_cast<std::size_t>(last - first + 1);
  std::vector<std::int64_t> posts(days, 0);
  std::vector<bool> counted(days, false);
  calendar.ForEachHour([&](const PostCalendar::WrittenHour& when, std::int64_t count) {
    const std::optional<int> day = DayNumber(when.Date.Year, when.Date.Month, when.Date.Day);
    if (!day) {
      times.Undated += count;
      times.Untimed += count;
      return;
    }
    const auto slot = static_cast<std::size_t>(*day - first);
    posts[slot] += count;
    counted[slot] = true;
    if (static_cast<std::size_t>(when.Hour) < PostCalendar::kHours) {
      times.ByWeekdayHour[static_cast<std::size_t>(WeekdayOf(*day))][static_cast<std::size_t>(when.Hour)] += count;
    } else {
      times.Untimed += count;
    }
  });
  for (std::size_t slot = 0; slot < days; ++slot) {
    if (counted[slot]) times.ByDay.emplace_back(first + static_cast<int>(slot), posts[slot]);
  }
  return times;
}

}  // namespace zunkaro::html
