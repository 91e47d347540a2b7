// The real date of a message: the calendar date its date line names, if it
// names one. A log writes two-digit years; 70 to 99 are 1970 to 1999 and 00
// to 69 are 2000 to 2069. A date line may hold anything a field can hold
// (-9..99 each), so a month 13 or a 30 February is no real date. The one
// definition that the periods, the date range and the page's charts share.
#pragma once

#include <array>
#include <compare>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

#include "log/message_record.hpp"

namespace zunkaro {

struct RealDate {
  std::int16_t Year = 0;  // in full: 1970 to 2069 for a message
  std::int8_t Month = 0;  // 1 to 12
  std::int8_t Day = 0;    // 1 to the last day of the month

  friend auto operator<=>(const RealDate&, const RealDate&) = default;
};

// The two-digit years that stand for the 1900s: 70 to 99.
inline constexpr int kCenturySplit = 70;
inline constexpr int kLastTwoDigitYear = 99;

// A log's two-digit year in full; nothing for a year outside 0 to 99.
[[nodiscard]] constexpr std::optional<int> FullYear(int twoDigitYear) noexcept {
  if (twoDigitYear < 0 || twoDigitYear > kLastTwoDigitYear) return std::nullopt;
  return twoDigitYear >= kCenturySplit ? 1900 + twoDigitYear : 2000 + twoDigitYear;
}

// Whether February of the full year `year` has 29 days (Gregorian rule).
[[nodiscard]] constexpr bool IsLeapYear(int year) noexcept {
  return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
}

// Days in `month` (1 to 12) of the full year `year`.
[[nodiscard]] constexpr int DaysInMonth(int year, int month) noexcept {
  constexpr int kFebruary = 2;
  constexpr std::array<std::int8_t, 12> kDays{31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  if (month == kFebruary && IsLeapYear(year)) return 29;
  return kDays[static_cast<std::size_t>(month - 1)];
}

// The date a full year, month and day make, or nothing when no such day
// exists.
[[nodiscard]] constexpr std::optional<RealDate> CalendarDate(int year, int month, int day) noexcept {
  constexpr int kMonths = 12;
  if (month < 1 || month > kMonths || day < 1 || day > DaysInMonth(year, month)) {
    return std::nullopt;
  }
  return RealDate{static_cast<std::int16_t>(year), static_cast<std::int8_t>(month),
                  static_cast<std::int8_t>(day)};
}

// The real date of a date line's fields as read (two-digit year), or
// nothing. Inline: a history asks it of every message.
[[nodiscard]] constexpr std::optional<RealDate> RealDateOf(int twoDigitYear, int month,
                                                           int day) noexcept {
  const std::optional<int> year = FullYear(twoDigitYear);
  if (!year) return std::nullopt;
  return CalendarDate(*year, month, day);
}
[[nodiscard]] constexpr std::optional<RealDate> RealDateOf(const MessageRecord& message) noexcept {
  return RealDateOf(message.Year, message.Month, message.Day);
}

// Days since 1970-01-01 (negative before it).
[[nodiscard]] int DayNumber(RealDate date) noexcept;

// "1997-03-05", or without the day "1997-03": the date as the outputs write it.
[[nodiscard]] std::string IsoDate(RealDate date, bool withDay = true);
// The date `DayNumber` days after 1970-01-01.
[[nodiscard]] RealDate DateOfDay(int dayNumber) noexcept;

// Days since 1970-01-01 of a date line's fields as read (two-digit year),
// or nothing when they make no real date.
[[nodiscard]] std::optional<int> DayNumber(int twoDigitYear, int month, int day) noexcept;

}  // namespace zunkaro
