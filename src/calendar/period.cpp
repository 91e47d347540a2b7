/*
 * Turns periods into their output names and reads the --since and --until texts into a DateRange.
 * ParseRange sends each given side through ParseRangeDate, which wants four year digits and then
 * an optional "-MM" and "-DD". A bare year or month stands for its first or last day, depending on
 * RangeEnd. CalendarDate refuses any day that does not exist. Only after both sides are read is a
 * backwards range refused.
 */
#include "calendar/period.hpp"

#include <array>
#include <charconv>
#include <cstdio>
#include <utility>

namespace zunkaro {
namespace {

constexpr int kMonths = 12;

// A field of exactly `digits` decimal digits.
[[nodiscard]] std::optional<int> Digits(std::string_view text, std::size_t digits) noexcept {
  // The size check rejects "123" for a four-digit field, and also a substr cut short by a shorter
  // text, so "199" fails as a year.
  if (text.size() != digits) return std::nullopt;
  int value = 0;
  for (const char c : text) {
    if (c < '0' || c > '9') return std::nullopt;
    value = value * 10 + (c - '0');
  }
  return value;
}

}  // namespace

std::string Period::Name() const {
  if (IsUnknown()) return "unknown";
  std::array<char, 16> text{};
  // Month 0 marks a year, so Period::Month(1997, 3) writes "1997-03" and Period::Year(997) writes
  // "0997", padded by %04d.
  const int n = MonthOfYear() == 0
                    ? std::snprintf(text.data(), text.size(), "%04d", FullYear())
                    : std::snprintf(text.data(), text.size(), "%04d-%02d", FullYear(), MonthOfYear());
  return {text.data(), static_cast<std::size_t>(n)};
}

std::string Period::Label() const {
  return IsUnknown() ? std::string(kUnknownPeriodSjis) : Name();
}

std::optional<RealDate> ParseRangeDate(std::string_view text, RangeEnd end) noexcept {
  constexpr std::size_t kYearDigits = 4;
  constexpr std::size_t kFieldDigits = 2;
  const std::optional<int> year = Digits(text.substr(0, kYearDigits), kYearDigits);
  if (!year) return std::nullopt;
  text.remove_prefix(kYearDigits);
  const bool last = end == RangeEnd::kEnd;
  // "1997" as an end gives 1997-12-31, and as a start 1997-01-01.
  if (text.empty()) {
    // A year: its 1 January or its 31 December.
    return CalendarDate(*year, last ? kMonths : 1, last ? 31 : 1);
  }
  if (text.front() != '-') return std::nullopt;
  // substr(1, 2) of "-3" is "3", whose size fails, so "1997-3" is refused.
  const std::optional<int> month = Digits(text.substr(1, kFieldDigits), kFieldDigits);
  if (!month || *month < 1 || *month > kMonths) return std::nullopt;
  text.remove_prefix(1 + kFieldDigits);
  if (text.empty()) {
    // A month: its first or its last day.
    return CalendarDate(*year, *month, last ? DaysInMonth(*year, *month) : 1);
  }
  if (text.front() != '-') return std::nullopt;
  // substr(1) takes all the rest, so "1997-03-051" fails on size; CalendarDate then refuses a day
  // such as 1997-02-30.
  const std::optional<int> day = Digits(text.substr(1), kFieldDigits);
  if (!day) return std::nullopt;
  return CalendarDate(*year, *month, *day);
}

std::variant<DateRange, RangeError> ParseRange(std::optional<std::string_view> since,
                                               std::optional<std::string_view> until) {
  DateRange range;
  // A side whose text is absent leaves `into` empty, so that side stays open.
  const auto read = [](const char* name, std::optional<std::string_view> text, RangeEnd end,
                       std::optional<RealDate>& into) -> std::optional<RangeError> {
    if (!text) return std::nullopt;
    into = ParseRangeDate(*text, end);
    if (into) return std::nullopt;
    return RangeError{"invalid date '" + std::string(*text) + "' for " + name +
                      " (YYYY, YYYY-MM or YYYY-MM-DD)"};
  };
  if (auto error = read("--since", since, RangeEnd::kStart, range.Since)) return *std::move(error);
  if (auto error = read("--until", until, RangeEnd::kEnd, range.Until)) return *std::move(error);
  // IsBackwards needs both dates, so both texts were given when this dereferences them.
  if (range.IsBackwards()) {
    return RangeError{"--since " + std::string(*since) + " comes after --until " + std::string(*until)};
  }
  return range;
}

}  // namespace zunkaro
