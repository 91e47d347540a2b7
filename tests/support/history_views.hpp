// A whole result over three years, as the page's history and the window's
// draw it, with hostile handles among its leaders.
#pragma once

#include <cstdint>
#include <string>

#include "export/result_view.hpp"
#include "log/message_record.hpp"

namespace zunkaro::testing {

inline MessageRecord PostAt(int year, int month, int day, int hour) {
  MessageRecord m;
  m.Year = static_cast<std::int8_t>(year);
  m.Month = static_cast<std::int8_t>(month);
  m.Day = static_cast<std::int8_t>(day);
  m.Hour = static_cast<std::int8_t>(hour);
  return m;
}

inline UserRow Ranked(std::string id, std::string handle, std::int32_t rank, std::int32_t postRank) {
  UserRow user;
  user[UserColumn::kRank] = rank;
  user.UserId = std::move(id);
  user.Handle = std::move(handle);
  user[UserColumn::kChars] = 1000 - rank;
  user[UserColumn::kPosts] = 100 - postRank;
  user[UserColumn::kPostRank] = postRank;
  return user;
}

// 1995 to 1997: three posts on Sunday 1 January 1995 at 21, one in 1996,
// one on 31 December 1997 at 22 and one in 1997 at an hour of 99, which the
// weekday chart leaves out. Leaders "<img src=x>", "&amp;" and "]]>"; the
// new and the returning of each year 5+0, 2+4, 1+5.
inline ResultView ThreeYearHistory() {
  ResultView whole;
  whole.Log = "history.log";
  for (int i = 0; i < 3; ++i) whole.Calendar.Add(PostAt(95, 1, 1, 21));
  whole.Calendar.Add(PostAt(96, 6, 15, 9));
  whole.Calendar.Add(PostAt(97, 12, 31, 22));
  whole.Calendar.Add(PostAt(97, 3, 3, 99));
  whole.Users = {Ranked("AAA00001", "<img src=x>", 1, 2), Ranked("BBB00002", "&amp;", 2, 1),
                 Ranked("CCC00003", "]]>", 3, 3)};
  whole.Total = Totals{.Users = 3, .Chars = 2994, .Posts = 6, .Average = 499};
  const std::int64_t people[3][2] = {{5, 0}, {2, 4}, {1, 5}};
  for (const int year : {1995, 1996, 1997}) {
    ResultView& period = whole.Years.emplace_back();
    period.Of = Period::Year(year);
    period.Users = {Ranked("BBB00002", "&amp;", 1, 2), Ranked("AAA00001", "<img src=x>", 2, 1)};
    const auto y = static_cast<std::size_t>(year - 1995);
    period.Activity = ActivityRow{.Active = people[y][0] + people[y][1], .New = people[y][0],
                                  .Returning = people[y][1], .Lapsed = 0, .Top10Share = 0.5, .Gini = 0.25};
  }
  whole.Years.back().Users.push_back(Ranked("CCC00003", "]]>", 3, 3));
  whole.Activity = ActivityRow{.Active = 8, .New = 8, .Returning = 0, .Lapsed = 0, .Top10Share = 0.375, .Gini = 0.5};
  return whole;
}

}  // namespace zunkaro::testing
