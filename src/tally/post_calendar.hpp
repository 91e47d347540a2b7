// When the posts were made: how many in each hour of the day and in each
// hour of each date, as the date lines give them, for the charts of a report. A post is a
// message counted in the posts total (IsPost).
// Dates are kept as written, two-digit fields and all, so counting one costs
// a few instructions; what a date means is settled when it is read out.
// The charts of a whole archive add up one calendar per log.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <map>
#include <vector>

#include "log/message_record.hpp"

namespace zunkaro {

class PostCalendar {
 public:
  static constexpr std::size_t kHours = 24;

  // A date as written: year, month and day fields of -9..99 each.
  struct WrittenDate {
    std::int8_t Year;
    std::int8_t Month;
    std::int8_t Day;
    friend auto operator<=>(const WrittenDate&, const WrittenDate&) = default;
  };
  // An hour of a date as written: `Hour` is 0 to 23, or kHours for an hour
  // that is none of them.
  struct WrittenHour {
    WrittenDate Date;
    std::int8_t Hour;
    friend auto operator<=>(const WrittenHour&, const WrittenHour&) = default;
  };

  // Counts `message` when it is a post.
  void Add(const MessageRecord& message);
  // Counts the posts of `later` too.
  void Append(const PostCalendar& later);
  // The posts of the dates that `keep(const WrittenDate&)` keeps, as if
  // only they had been counted: a year's calendar out of the whole's.
  template <typename Keep>
  [[nodiscard]] PostCalendar Where(Keep keep) const {
    PostCalendar part;
    for (const DateCount& d : dates_) {
      if (d.Key == 0) continue;
      const WrittenHour when = HourOf(d.Key);
      if (!keep(when.Date)) continue;
      part.hours_[static_cast<std::size_t>(when.Hour)] += d.Count;
      part.Count(d.Key, d.Count);
    }
    return part;
  }

  // Posts in hours 0 to 23, then those whose hour is none of them.
  [[nodiscard]] const std::array<std::int64_t, kHours + 1>& ByHour() const noexcept { return hours_; }
  // Calls `visit(hour, posts)` for each hour of a date with posts, in no
  // particular order.
  template <typename Visit>
  void ForEachHour(Visit visit) const {
    for (const DateCount& d : dates_) {
      if (d.Key != 0) {
        visit(HourOf(d.Key), d.Count);
      }
    }
  }
  // Posts in each hour of each date, in time order.
  [[nodiscard]] std::map<WrittenHour, std::int64_t> ByDateAndHour() const;

 private:
  // The hours counted, in a table by open addressing (linear probing) on
  // the date's three bytes and the hour: a post and the merging of two calendars cost a
  // probe or two each, whatever the order of the dates, and the order is
  // made only when the dates are read out.
  struct DateCount {
    std::uint32_t Key = 0;  // the date's bytes, the hour and a mark, or 0 where empty
    std::int64_t Count = 0;
  };
  static constexpr std::size_t kFirstRoom = 64;
  [[nodiscard]] static std::uint32_t KeyOf(const WrittenHour& hour) noexcept;
  [[nodiscard]] static WrittenHour HourOf(std::uint32_t key) noexcept;
  // Adds `count` posts in the hour of `key`.
  void Count(std::uint32_t key, std::int64_t count);

  std::array<std::int64_t, kHours + 1> hours_{};
  std::vector<DateCount> dates_;
  std::size_t dateCount_ = 0;
};

}  // namespace zunkaro
