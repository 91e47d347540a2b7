#include "calendar/real_date.hpp"

namespace zunkaro {
namespace {

constexpr int kFebruary = 2;

// Howard Hinnant's days_from_civil and civil_from_days
// (https://howardhinnant.github.io/date_algorithms.html): the proleptic
// Gregorian calendar counted in eras of 400 years (146097 days), with the
// year taken to start in March so that the leap day falls last. Exact for
// every date of an int year; we use years 0 to 9999.
constexpr int kDaysPerEra = 146097;
constexpr int kYearsPerEra = 400;
constexpr int kEpochShift = 719468;  // days from 0000-03-01 to 1970-01-01

}  // namespace

int DayNumber(RealDate date) noexcept {
  const int month = date.Month;
  const int year = date.Year - (month <= kFebruary ? 1 : 0);
  const int era = (year >= 0 ? year : year - (kYearsPerEra - 1)) / kYearsPerEra;
  const int yearOfEra = year - era * kYearsPerEra;                                  // 0..399
  const int dayOfYear = (153 * (month + (month > kFebruary ? -3 : 9)) + 2) / 5 + date.Day - 1;  // 0..365
  const int dayOfEra = yearOfEra * 365 + yearOfEra / 4 - yearOfEra / 100 + dayOfYear;  // 0..146096
  return era * kDaysPerEra + dayOfEra - kEpochShift;
}

RealDate DateOfDay(int dayNumber) noexcept {
  const int z = dayNumber + kEpochShift;
  const int era = (z >= 0 ? z : z - (kDaysPerEra - 1)) / kDaysPerEra;
  const int dayOfEra = z - era * kDaysPerEra;                                                  // 0..146096
  const int yearOfEra = (dayOfEra - dayOfEra / 1460 + dayOfEra / 36524 - dayOfEra / 146096) / 365;  // 0..399
  const int dayOfYear = dayOfEra - (365 * yearOfEra + yearOfEra / 4 - yearOfEra / 100);        // 0..365
  const int shifted = (5 * dayOfYear + 2) / 153;                                               // 0..11, from March
  const int day = dayOfYear - (153 * shifted + 2) / 5 + 1;
  const int month = shifted < 10 ? shifted + 3 : shifted - 9;
  const int year = yearOfEra + era * kYearsPerEra + (month <= kFebruary ? 1 : 0);
  return RealDate{static_cast<std::int16_t>(year), static_cast<std::int8_t>(month),
                  static_cast<std::int8_t>(day)};
}

std::optional<int> DayNumber(int twoDigitYear, int month, int day) noexcept {
  const std::optional<RealDate> date = RealDateOf(twoDigitYear, month, day);
  if (!date) return std::nullopt;
  return DayNumber(*date);
}

std::string IsoDate(RealDate date, bool withDay) {
  // Written digit by digit: a table of many rows writes two dates a row.
  std::string text(withDay ? 10 : 7, '-');
  const auto digits = [&text](std::size_t at, int value, int width) {
    for (int i = width - 1; i >= 0; --i) {
      text[at + static_cast<std::size_t>(i)] = static_cast<char>('0' + value % 10);
      value /= 10;
    }
  };
  digits(0, date.Year, 4);
  digits(5, date.Month, 2);
  if (withDay) digits(8, date.Day, 2);
  return text;
}

}  // namespace zunkaro
