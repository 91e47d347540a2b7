// The periods a forum's history is told in: a year, or a month of a year,
// of a message's real date; a message without one belongs to the unknown
// period, which comes after every other. And the range of real dates that
// --since and --until keep.
#pragma once

#include <compare>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

#include "calendar/real_date.hpp"
#include "log/message_record.hpp"

namespace zunkaro {

// How a result is split in time.
enum class By : std::uint8_t { kNone, kYear, kMonth };

class Period {
 public:
  // The unknown period.
  constexpr Period() noexcept = default;
  [[nodiscard]] static constexpr Period Year(int year) noexcept { return Period(year, 0); }
  [[nodiscard]] static constexpr Period Month(int year, int month) noexcept {
    return Period(year, month);
  }
  // The period of a date, or of no date, at the grain `by` (not kNone).
  [[nodiscard]] static constexpr Period Of(const std::optional<RealDate>& date, By by) noexcept {
    if (!date) return Period();
    return by == By::kMonth ? Month(date->Year, date->Month) : Year(date->Year);
  }
  [[nodiscard]] static constexpr Period Of(const MessageRecord& message, By by) noexcept {
    return Of(RealDateOf(message), by);
  }

  [[nodiscard]] constexpr bool IsUnknown() const noexcept { return key_ == kUnknownKey; }
  [[nodiscard]] constexpr int FullYear() const noexcept { return static_cast<int>(key_ / kMonthsKey); }
  // 1 to 12 for a month; 0 for a year or the unknown period.
  [[nodiscard]] constexpr int MonthOfYear() const noexcept {
    return IsUnknown() ? 0 : static_cast<int>(key_ % kMonthsKey);
  }

  // "1997", "1997-03", or "unknown": the name in JSON and CSV.
  [[nodiscard]] std::string Name() const;
  // The same for people, in Shift-JIS: "1997", "1997-03", or "不明".
  [[nodiscard]] std::string Label() const;

  // In time order, the unknown period last.
  friend constexpr auto operator<=>(const Period&, const Period&) = default;

  // A number per period, in the same order: for tables of periods.
  [[nodiscard]] constexpr std::uint32_t Key() const noexcept { return key_; }
  // The period whose Key() is `key`.
  [[nodiscard]] static constexpr Period FromKey(std::uint32_t key) noexcept {
    Period period;
    period.key_ = key;
    return period;
  }

 private:
  static constexpr std::uint32_t kMonthsKey = 13;  // a year's key, then its twelve months
  static constexpr std::uint32_t kUnknownKey = UINT32_MAX;
  constexpr Period(int year, int month) noexcept
      : key_(static_cast<std::uint32_t>(year) * kMonthsKey + static_cast<std::uint32_t>(month)) {}

  std::uint32_t key_ = kUnknownKey;
};

// Whether the history of posts from day `firstDay` to day `lastDay` (as
// DayNumber counts them) is told by its years, as it is from two years on;
// a shorter one is told by its months. The page's rule, and the tallies'
// that count a month's ranking only while the page may show it.
inline constexpr int kDaysToldByYears = 730;
[[nodiscard]] constexpr bool ToldByYears(int firstDay, int lastDay) noexcept {
  return lastDay - firstDay >= kDaysToldByYears;
}

// "不明" in Shift-JIS.
inline constexpr std::string_view kUnknownPeriodSjis = "\x95\x73\x96\xbe";

// Real dates from Since to Until, both included; a side not given is open.
// A message without a real date lies outside every range but the open one.
struct DateRange {
  std::optional<RealDate> Since;
  std::optional<RealDate> Until;

  // Open on both sides: every message, real date or not.
  [[nodiscard]] bool IsOpen() const noexcept { return !Since && !Until; }
  [[nodiscard]] bool Contains(const std::optional<RealDate>& date) const noexcept {
    if (IsOpen()) return true;
    if (!date) return false;
    return (!Since || *Since <= *date) && (!Until || *date <= *Until);
  }
  // Whether Since comes after Until: a range that nothing could lie in,
  // which is refused wherever one is named.
  [[nodiscard]] bool IsBackwards() const noexcept { return Since && Until && *Until < *Since; }

  friend bool operator==(const DateRange&, const DateRange&) = default;
};

// Which end of a range a date stands for: YYYY and YYYY-MM stand for their
// first day as a start and for their last as an end.
enum class RangeEnd : bool { kStart, kEnd };

// "YYYY", "YYYY-MM" or "YYYY-MM-DD" as the first or the last day it stands
// for; nothing when it is none of them, or names no day that exists.
[[nodiscard]] std::optional<RealDate> ParseRangeDate(std::string_view text, RangeEnd end) noexcept;

// Why --since and --until name no range, in the programs' words.
struct RangeError {
  std::string Message;
};

// The range that `--since SINCE` and `--until UNTIL` name, each side open
// when its text is not given: every program reads them so. An error when a
// text is no date ParseRangeDate takes, or when the range is backwards.
[[nodiscard]] std::variant<DateRange, RangeError> ParseRange(
    std::optional<std::string_view> since, std::optional<std::string_view> until);

}  // namespace zunkaro
