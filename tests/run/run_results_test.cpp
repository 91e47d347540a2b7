// A read history by its periods, as the command and the window both take
// it: which period lies within which, the years and the months of each,
// the tally and the days of a period, the charts' scope and the activity.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "run/run.hpp"
#include "run/run_results.hpp"
#include "support/log_builder.hpp"

namespace zunkaro::testing {
namespace {

TEST(RunResultsTest, WhatLiesWithinAPeriod) {
  const Period unknown;
  const struct {
    Period Part;
    std::optional<Period> Of;
    bool Within;
  } cases[] = {
      {Period::Month(1997, 3), std::nullopt, true},       {unknown, std::nullopt, true},
      {Period::Month(1997, 3), Period::Year(1997), true}, {Period::Year(1997), Period::Year(1997), true},
      {Period::Month(1997, 3), Period::Year(1996), false}, {Period::Year(1997), Period::Month(1997, 3), false},
      {Period::Month(1997, 3), Period::Month(1997, 3), true}, {Period::Month(1997, 4), Period::Month(1997, 3), false},
      {unknown, unknown, true},                           {unknown, Period::Year(1997), false},
      {Period::Year(1997), unknown, false},               {Period::Month(1997, 1), unknown, false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(Within(c.Part, c.Of), c.Within) << c.Part.Name() << " in " << (c.Of ? c.Of->Name() : "whole");
  }
}

class NoEvents final : public RunEvents {
 public:
  void LogDone(LogResult& /*log*/) override {}
  void LogFailed(const InputNote& failure) override { ADD_FAILURE() << failure.Name << ": " << failure.Reason; }
};

// Two years of a forum and a message without a real date, read as the
// window reads it: every year and month, with their people.
class PeriodsTest : public ::testing::Test {
 protected:
  PeriodsTest() {
    LogBuilder log;
    const Date dates[] = {{96, 3, 10, 21, 0}, {96, 11, 2, 12, 0}, {97, 1, 5, 8, 0},
                          {97, 3, 3, 22, 0},  {97, 3, 20, 1, 0},  {97, 12, 31, 2, 0},
                          {97, 13, 1, 1, 1}};
    int number = 0;
    for (const Date& date : dates) {
      ++number;
      log.LongHeader(number, number % 2 != 0 ? "AAA00001" : "BBB00002", "h", "t", date).BodyOfChars(10).Separator();
    }
    const TempFile file(log.Bytes(), "forum.log");
    NoEvents events;
    RunOutcome outcome = zunkaro::Run(
        RunPlan{.Names = {file.path().string()},
                .Rules = {},
                .Forced = {},
                .History = HistoryPlan{.Split = By::kNone,
                                       .Range = {},
                                       .YearsAndMonths = true,
                                       .Times = PostTimes::kCounted,
                                       .People = PeoplePlan{.Handles = true, .Topics = true, .Activity = true, .Months = true},
                                       .KeepMonths = true,
                                       .PeoplePerPeriod = true},
                .Merge = true,
                .Messages = KeepMessages::kNo,
                .Threads = 1,
                .Unique = false},
        events);
    history_.emplace(std::move(*outcome.Merged));
  }

  [[nodiscard]] const HistoryTally& History() const { return *history_; }

 private:
  std::optional<HistoryTally> history_;
};

TEST_F(PeriodsTest, YearsTheirMonthsAndTheirTallies) {
  EXPECT_EQ(YearsOf(History()), (std::vector<Period>{Period::Year(1996), Period::Year(1997), Period()}));
  EXPECT_EQ(MonthsOf(History(), Period::Year(1997)),
            (std::vector<Period>{Period::Month(1997, 1), Period::Month(1997, 3), Period::Month(1997, 12)}));
  EXPECT_TRUE(MonthsOf(History(), Period()).empty());
  EXPECT_TRUE(MonthsOf(History(), Period::Year(1995)).empty());

  EXPECT_EQ(TallyOf(History(), std::nullopt), &History().Whole());
  const struct {
    Period Of;
    std::int64_t Messages;  // none: no such period
  } tallies[] = {{Period::Year(1996), 2}, {Period::Month(1997, 3), 2}, {Period(), 1}, {Period::Month(1997, 2), -1},
                 {Period::Year(1995), -1}};
  for (const auto& t : tallies) {
    const ForumTally* tally = TallyOf(History(), t.Of);
    EXPECT_EQ(tally == nullptr ? -1 : tally->MessageCount(), t.Messages) << t.Of.Name();
  }
}

TEST_F(PeriodsTest, TheDaysOfAPeriodWithinThePosts) {
  const auto day = [](int year, int month, int date) {
    return RealDate{static_cast<std::int16_t>(year), static_cast<std::int8_t>(month), static_cast<std::int8_t>(date)};
  };
  const struct {
    std::optional<Period> Of;
    DateRange Days;
  } cases[] = {
      {std::nullopt, {day(1996, 3, 10), day(1997, 12, 31)}},
      {Period::Year(1996), {day(1996, 3, 10), day(1996, 12, 31)}},
      {Period::Year(1997), {day(1997, 1, 1), day(1997, 12, 31)}},
      {Period::Month(1997, 3), {day(1997, 3, 1), day(1997, 3, 31)}},
      {Period::Month(1996, 3), {day(1996, 3, 10), day(1996, 3, 31)}},
      {Period(), {}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(DaysOf(History(), c.Of), c.Days) << (c.Of ? c.Of->Name() : "whole");
  }
}

// A month's charts are its year's; the whole's have every year; the
// activity has the whole, each year and each month, whatever is shown.
TEST_F(PeriodsTest, TheChartsOfAPeriodAndTheActivityOfTheReading) {
  const auto periods = [](const std::vector<ResultView>& parts) {
    std::vector<std::string> names;
    for (const ResultView& part : parts) names.push_back(part.Of ? part.Of->Name() : "whole");
    return names;
  };
  using Names = std::vector<std::string>;
  EXPECT_EQ(periods(ChartsOf(History(), std::nullopt, nullptr).Years), (Names{"1996", "1997", "unknown"}));
  for (const std::optional<Period> shown : {std::optional(Period::Year(1997)), std::optional(Period::Month(1997, 3))}) {
    const ResultView charts = ChartsOf(History(), shown, nullptr);
    EXPECT_EQ(periods(charts.Years), Names{"1997"});
    EXPECT_EQ(periods(charts.Months), (Names{"1997-01", "1997-03", "1997-12"}));
  }
  // When the posts were made is the year's own, though only the whole
  // counted it: the posts over time and the heat map of the year.
  const auto posts = [](const ResultView& view) {
    std::int64_t sum = 0;
    for (const std::int64_t count : view.Calendar.ByHour()) sum += count;
    return sum;
  };
  EXPECT_EQ(posts(ChartsOf(History(), std::nullopt, nullptr)), 7);
  EXPECT_EQ(posts(ChartsOf(History(), Period::Year(1996), nullptr)), 2);
  EXPECT_EQ(posts(ChartsOf(History(), Period::Month(1997, 3), nullptr)), 4);
  EXPECT_EQ(posts(ChartsOf(History(), Period(), nullptr)), 1);
  for (const auto& [when, count] : ChartsOf(History(), Period::Year(1997), nullptr).Calendar.ByDateAndHour()) {
    EXPECT_EQ(when.Date.Year, 97);
  }
  EXPECT_EQ(periods(ActivityOf(History())),
            (Names{"whole", "1996", "1997", "unknown", "1996-03", "1996-11", "1997-01", "1997-03", "1997-12", "unknown"}));
}

}  // namespace
}  // namespace zunkaro::testing
