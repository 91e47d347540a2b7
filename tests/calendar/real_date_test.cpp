/*
 * Checks the calendar code against fixed cases and against the standard library's calendar.
 * Two-digit years read from a date line map into 1970 to 2069, RealDateOf gives a date only for
 * days that exist, and DayNumber is defined on exactly the same fields. A walk over every day of
 * that century checks that DayNumber counts days one by one from 1970-01-01 and that DateOfDay
 * turns each number back into its date. ParseRangeDate reads four-digit year, month or day texts
 * into their first and last days. Period and DateRange are checked for order, names and their
 * handling of an unknown date.
 */
#include "calendar/real_date.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <optional>

#include "calendar/period.hpp"
#include "support/case_name.hpp"

namespace zunkaro {
namespace {

// A date line's fields as read, and the real date they make, if any.
struct DateCase {
  const char* Name;
  int Year;
  int Month;
  int Day;
  // Real is nullopt when the fields name no day that exists; years are two digits, so 0 is 2000
  // and 69 is 2069, but 70 is 1970.
  std::optional<RealDate> Real;
};

class RealDateTest : public ::testing::TestWithParam<DateCase> {};

TEST_P(RealDateTest, TwoDigitYearsMonthsAndDaysThatExist) {
  const DateCase& c = GetParam();
  EXPECT_EQ(RealDateOf(c.Year, c.Month, c.Day), c.Real);
  // The day number is defined on the same dates.
  EXPECT_EQ(DayNumber(c.Year, c.Month, c.Day).has_value(), c.Real.has_value());
}

// The cases bracket the century window at 70 and 69, set leap days in 1996 and 2000 against 1997,
// and put each field out of range, negatives included.
INSTANTIATE_TEST_SUITE_P(
    Dates, RealDateTest,
    ::testing::Values(DateCase{"FirstDay", 70, 1, 1, RealDate{1970, 1, 1}},
                      DateCase{"LastOfTheNineties", 99, 12, 31, RealDate{1999, 12, 31}},
                      DateCase{"CenturyTurn", 0, 1, 1, RealDate{2000, 1, 1}},
                      DateCase{"LastDay", 69, 12, 31, RealDate{2069, 12, 31}},
                      DateCase{"LeapDay", 96, 2, 29, RealDate{1996, 2, 29}},
                      DateCase{"LeapDayOf2000", 0, 2, 29, RealDate{2000, 2, 29}},
                      DateCase{"NoLeapDay", 97, 2, 29, std::nullopt},
                      DateCase{"ThirtiethOfFebruary", 96, 2, 30, std::nullopt},
                      DateCase{"ThirtyFirstOfApril", 97, 4, 31, std::nullopt},
                      DateCase{"MonthZero", 97, 0, 1, std::nullopt},
                      DateCase{"MonthThirteen", 97, 13, 1, std::nullopt},
                      DateCase{"DayZero", 97, 1, 0, std::nullopt},
                      DateCase{"NegativeYear", -1, 1, 1, std::nullopt},
                      DateCase{"NegativeDay", 97, 1, -9, std::nullopt},
                      DateCase{"AllNines", 99, 99, 99, std::nullopt}),
    testing::CaseName{});

// Every day of the hundred years a log can name, against the standard
// library's calendar: consecutive numbers, and back again.
TEST(CalendarTest, EveryDayOfTheTwoDigitCentury) {
  using namespace std::chrono;
  // Starts at the chrono day count of 1970-01-01, which is zero since the epoch, so DayNumber must
  // count days from that date, one more for each day walked.
  int expected = sys_days{year{1970} / January / 1}.time_since_epoch().count();
  for (int y = 1970; y <= 2069; ++y) {
    for (int m = 1; m <= 12; ++m) {
      for (int d = 1; d <= DaysInMonth(y, m); ++d) {
        const year_month_day ymd{year{y}, month{static_cast<unsigned>(m)}, day{static_cast<unsigned>(d)}};
        ASSERT_TRUE(ymd.ok()) << y << "-" << m << "-" << d;
        // CalendarDate takes a four-digit year, unlike RealDateOf; each date walked has already
        // passed chrono's check, so a value is expected here.
        const RealDate date = *CalendarDate(y, m, d);
        ASSERT_EQ(DayNumber(date), expected);
        ASSERT_EQ(DateOfDay(expected), date);
        ++expected;
      }
      // Chrono must reject the day after DaysInMonth, so DaysInMonth is never short, while the
      // walk above shows it is never too long.
      ASSERT_FALSE((year_month_day{year{y}, month{static_cast<unsigned>(m)},
                                   day{static_cast<unsigned>(DaysInMonth(y, m) + 1)}}
                        .ok()));
    }
  }
}

struct RangeCase {
  const char* Name;
  const char* Text;
  std::optional<RealDate> Start;
  std::optional<RealDate> End;
};

class RangeDateTest : public ::testing::TestWithParam<RangeCase> {};

TEST_P(RangeDateTest, AYearAMonthOrADay) {
  const RangeCase& c = GetParam();
  // kStart gives the first day the text covers and kEnd the last: 1997-02 ends on the 28th,
  // 2000-02 on the 29th; texts outside the exact YYYY, YYYY-MM or YYYY-MM-DD forms, like 97,
  // 1997-3 or +1997, give nullopt at both ends.
  EXPECT_EQ(ParseRangeDate(c.Text, RangeEnd::kStart), c.Start);
  EXPECT_EQ(ParseRangeDate(c.Text, RangeEnd::kEnd), c.End);
}

INSTANTIATE_TEST_SUITE_P(
    Texts, RangeDateTest,
    ::testing::Values(RangeCase{"Year", "1997", RealDate{1997, 1, 1}, RealDate{1997, 12, 31}},
                      RangeCase{"Month", "1997-02", RealDate{1997, 2, 1}, RealDate{1997, 2, 28}},
                      RangeCase{"LeapMonth", "2000-02", RealDate{2000, 2, 1}, RealDate{2000, 2, 29}},
                      RangeCase{"Day", "1996-02-29", RealDate{1996, 2, 29}, RealDate{1996, 2, 29}},
                      RangeCase{"NoSuchDay", "1997-02-29", std::nullopt, std::nullopt},
                      RangeCase{"MonthThirteen", "1997-13", std::nullopt, std::nullopt},
                      RangeCase{"MonthZero", "1997-00", std::nullopt, std::nullopt},
                      RangeCase{"TwoDigitYear", "97", std::nullopt, std::nullopt},
                      RangeCase{"OneDigitMonth", "1997-3", std::nullopt, std::nullopt},
                      RangeCase{"OneDigitDay", "1997-03-1", std::nullopt, std::nullopt},
                      RangeCase{"NoDashes", "19970301", std::nullopt, std::nullopt},
                      RangeCase{"Slashes", "1997/03", std::nullopt, std::nullopt},
                      RangeCase{"TrailingText", "1997-03-01x", std::nullopt, std::nullopt},
                      RangeCase{"LeadingSpace", " 1997", std::nullopt, std::nullopt},
                      RangeCase{"Signed", "+1997", std::nullopt, std::nullopt},
                      RangeCase{"Empty", "", std::nullopt, std::nullopt}),
    testing::CaseName{});

TEST(PeriodTest, TimeOrderNamesAndTheUnknownPeriodLast) {
  const Period unknown;
  EXPECT_TRUE(unknown.IsUnknown());
  EXPECT_LT(Period::Year(1999), Period::Year(2000));
  // The default Period is the unknown one, and it sorts after every dated period, even 2069's.
  EXPECT_LT(Period::Year(2069), unknown);
  EXPECT_LT(Period::Month(1999, 12), Period::Month(2000, 1));
  EXPECT_LT(Period::Month(2069, 12), unknown);
  EXPECT_EQ(Period::Year(1997).Name(), "1997");
  EXPECT_EQ(Period::Month(1997, 3).Name(), "1997-03");
  EXPECT_EQ(unknown.Name(), "unknown");
  // Name gives the unknown period as plain text, while Label is compared with kUnknownPeriodSjis.
  EXPECT_EQ(unknown.Label(), kUnknownPeriodSjis);
  EXPECT_EQ(Period::Of(RealDate{1997, 3, 9}, By::kYear), Period::Year(1997));
  EXPECT_EQ(Period::Of(RealDate{1997, 3, 9}, By::kMonth), Period::Month(1997, 3));
  EXPECT_EQ(Period::Of(std::nullopt, By::kMonth), unknown);

  const DateRange range{RealDate{1997, 1, 1}, RealDate{1997, 12, 31}};
  EXPECT_TRUE(range.Contains(RealDate{1997, 1, 1}));
  EXPECT_TRUE(range.Contains(RealDate{1997, 12, 31}));
  EXPECT_FALSE(range.Contains(RealDate{1998, 1, 1}));
  EXPECT_FALSE(range.Contains(std::nullopt));
  // A range with no bounds holds an unknown date, but a range with a start and no end does not,
  // and neither does a range bounded at both ends.
  EXPECT_TRUE(DateRange{}.Contains(std::nullopt));
  EXPECT_FALSE((DateRange{RealDate{1997, 1, 1}, std::nullopt}.Contains(std::nullopt)));
}

}  // namespace
}  // namespace zunkaro
