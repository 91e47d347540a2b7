#include "history/history_tally.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "reference/literal_analysis.hpp"
#include "support/analyse_log.hpp"
#include "support/state_builder.hpp"

namespace zunkaro {
namespace {

using testing::AddMessage;
using testing::NewState;
using testing::ReportOf;

using Report = std::vector<std::string>;

// The report of `messages` as one log, by the literal analysis.
Report LiteralReport(const std::vector<MessageRecord>& messages) {
  auto state = NewState();
  for (const MessageRecord& m : messages) {
    MessageRecord& added = AddMessage(*state, "", "", 0);
    added = m;
  }
  return reference::Report(*state);
}

// Random messages with random date fields: real dates across the century
// turn, and impossible ones (month 0 or 13, 30 February, negative fields).
std::vector<MessageRecord> RandomMessages(std::mt19937& random) {
  static const std::vector<std::string> kIds = {"AAA00001", "BBB00002", "CCC00003", "DDD00004",
                                                "********", "ABC*****"};
  const auto pick = [&random](int low, int high) {
    return std::uniform_int_distribution<int>(low, high)(random);
  };
  auto state = NewState();
  const int count = pick(1, 80);
  for (int i = 0; i < count; ++i) {
    const std::string& id = kIds[static_cast<std::size_t>(pick(0, static_cast<int>(kIds.size()) - 1))];
    const MessageFlags flags = id == "********" ? mfSysopDeleted : pick(0, 5) == 0 ? mfPosterDeleted : mfNone;
    MessageRecord& m = AddMessage(*state, id, std::string(1, static_cast<char>('a' + i % 26)), pick(0, 9), flags);
    m.Number = i;
    // Mostly 1998 to 2001; some anywhere a field can be.
    const bool odd = pick(0, 7) == 0;
    const int years[] = {98, 99, 0, 1};
    m.Year = static_cast<std::int8_t>(odd ? pick(-9, 99) : years[pick(0, 3)]);
    m.Month = static_cast<std::int8_t>(odd ? pick(-9, 13) : pick(1, 12));
    m.Day = static_cast<std::int8_t>(odd ? pick(-9, 31) : pick(1, 30));
  }
  std::vector<MessageRecord> messages;
  for (std::int32_t i = 0; i < state->MessageCount; ++i) {
    messages.push_back(*state->Messages[static_cast<std::size_t>(i)]);
  }
  return messages;
}

// The history of `messages` cut into parts, each tallied on its own and
// appended in order, as the logs of an archive are: copied, or taken over
// (which counts the periods of several parts at once).
HistoryTally ArchiveHistory(const std::vector<MessageRecord>& messages, const HistoryPlan& plan,
                            std::mt19937& random) {
  HistoryTally whole(plan);
  HistoryTally part(plan);
  const auto append = [&] {
    if (random() % 3 == 0) {
      whole.Append(part);
    } else {
      whole.Append(std::move(part));
    }
    part = HistoryTally(plan);
  };
  for (const MessageRecord& m : messages) {
    if (random() % 5 == 0) {
      append();
    }
    part.Add(m);
  }
  append();
  whole.Rank();
  return whole;
}

// Each period of a history, of one log or of an archive cut anywhere, has
// the report of its messages as one log, in their order; the range keeps
// only the messages with a real date inside it.
TEST(HistoryTallyTest, EachPeriodIsTheReportOfItsMessagesAsOneLog) {
  std::mt19937 random(15);
  const DateRange ranges[] = {{}, {RealDate{1999, 3, 1}, RealDate{2000, 2, 29}}, {std::nullopt, RealDate{1999, 12, 31}}};
  for (int round = 0; round < 150; ++round) {
    const std::vector<MessageRecord> messages = RandomMessages(random);
    for (const By by : {By::kNone, By::kYear, By::kMonth}) {
      for (const DateRange& range : ranges) {
        const HistoryPlan plan{.Split = by, .Range = range, .YearsAndMonths = round % 2 == 0};
        std::map<Period, std::vector<MessageRecord>> expected;
        std::int64_t outside = 0;
        std::int64_t undated = 0;
        for (const MessageRecord& m : messages) {
          const std::optional<RealDate> date = RealDateOf(m);
          if (!range.Contains(date)) {
            ++outside;
            undated += date ? 0 : 1;
            continue;
          }
          expected[by == By::kNone ? Period() : Period::Of(date, by)].push_back(m);
        }
        const HistoryTally history = ArchiveHistory(messages, plan, random);
        SCOPED_TRACE("round " + std::to_string(round) + ", by " + std::to_string(static_cast<int>(by)));
        EXPECT_EQ(history.OutsideRange(), range.IsOpen() ? 0 : outside);
        EXPECT_EQ(history.OutsideWithoutDate(), range.IsOpen() ? 0 : undated);
        if (by == By::kNone) {
          ASSERT_EQ(ReportOf(history.Whole()), LiteralReport(expected[Period()]));
          continue;
        }
        ASSERT_EQ(history.Periods().Periods().size(), expected.size());
        auto want = expected.begin();
        for (const PeriodTallies::Entry& period : history.Periods().Periods()) {
          ASSERT_EQ(period.Of, want->first);
          ASSERT_EQ(ReportOf(period.Tally), LiteralReport(want->second)) << period.Of.Name();
          ++want;
        }
      }
    }
  }
}

// The page's years and months: every year, and every month while the posts
// in the range span less than two years, each the report of its messages as
// one log; from two years on no month at all. Only posts count to the span:
// a message deleted by its poster, or without a real date, or outside the
// range, stretches nothing. Cut anywhere into parts, the same.
struct SpanCase {
  const char* Name;
  RealDate First;
  RealDate Last;
  DateRange Range;
  bool MonthsKept;
};

TEST(HistoryTallyTest, MonthsAreKeptOnlyWhileThePageGoesByMonths) {
  const SpanCase cases[] = {
      {"729 days", {1997, 1, 1}, {1998, 12, 31}, {}, true},
      {"730 days", {1997, 1, 1}, {1999, 1, 1}, {}, false},
      {"730 days over a leap day", {1999, 3, 1}, {2001, 2, 28}, {}, false},
      {"the last post outside the range", {1997, 1, 1}, {1999, 6, 1}, {std::nullopt, RealDate{1998, 12, 31}}, true},
  };
  std::mt19937 random(23);
  for (const SpanCase& c : cases) {
    for (int round = 0; round < 20; ++round) {
      SCOPED_TRACE(std::string(c.Name) + ", round " + std::to_string(round));
      auto state = NewState();
      const auto add = [&state](const char* id, RealDate date, MessageFlags flags = mfNone) {
        MessageRecord& m = AddMessage(*state, id, "h", 10 + state->MessageCount, flags);
        m.Year = static_cast<std::int8_t>(date.Year % 100);
        m.Month = date.Month;
        m.Day = date.Day;
      };
      add("AAA00001", c.First);
      for (int i = 0; i < 30; ++i) {
        // Between the two, in the months of 1997 and 1998.
        add(i % 3 == 0 ? "BBB00002" : "CCC00003", RealDate{static_cast<std::int16_t>(1997 + i % 2),
                                                           static_cast<std::int8_t>(1 + i % 12), 15});
      }
      add("DDD00004", RealDate{2010, 5, 5}, mfPosterDeleted);  // no post
      add("EEE00005", RealDate{2010, 2, 30});                   // no real date
      add("AAA00001", c.Last);
      std::vector<MessageRecord> messages;
      for (std::int32_t i = 0; i < state->MessageCount; ++i) {
        messages.push_back(*state->Messages[static_cast<std::size_t>(i)]);
      }
      const HistoryPlan plan{.Split = By::kNone, .Range = c.Range, .YearsAndMonths = true, .Times = PostTimes::kCounted};
      const HistoryTally history = ArchiveHistory(messages, plan, random);

      std::map<Period, std::vector<MessageRecord>> years;
      std::map<Period, std::vector<MessageRecord>> months;
      for (const MessageRecord& m : messages) {
        const std::optional<RealDate> date = RealDateOf(m);
        if (!c.Range.Contains(date)) continue;
        years[Period::Of(date, By::kYear)].push_back(m);
        months[Period::Of(date, By::kMonth)].push_back(m);
      }
      const auto check = [](const PeriodTallies& tallies, const std::map<Period, std::vector<MessageRecord>>& want) {
        ASSERT_EQ(tallies.Periods().size(), want.size());
        auto expected = want.begin();
        for (const PeriodTallies::Entry& period : tallies.Periods()) {
          ASSERT_EQ(period.Of, expected->first);
          ASSERT_EQ(ReportOf(period.Tally), LiteralReport(expected->second)) << period.Of.Name();
          ++expected;
        }
      };
      check(history.Years(), years);
      if (c.MonthsKept) {
        check(history.Months(), months);
      } else {
        EXPECT_TRUE(history.Months().Periods().empty());
      }
    }
  }
}

// The months between the first and the last real date of the messages in
// the range, any status, in which none was written; of a merge, over its
// logs.
TEST(HistoryTallyTest, MissingMonthsLieBetweenTheFirstAndLastRealDate) {
  const auto message = [](int year, int month, int day, MessageFlags flags = mfNone) {
    MessageRecord m;
    std::ranges::copy(std::string_view(flags == mfSysopDeleted ? "********" : "AAA00001"), m.UserId.begin());
    m.Year = static_cast<std::int8_t>(year);
    m.Month = static_cast<std::int8_t>(month);
    m.Day = static_cast<std::int8_t>(day);
    m.Flags = flags;
    return m;
  };
  const auto names = [](const HistoryTally& history) {
    std::vector<std::string> months;
    for (const Period& month : history.MissingMonths()) months.push_back(month.Name());
    return months;
  };
  const HistoryPlan plain;
  const HistoryPlan since{.Split = By::kYear,
                          .Range = {RealDate{1997, 3, 1}, std::nullopt},
                          .YearsAndMonths = false,
                          .Times = PostTimes::kLeftOut};
  using Months = std::vector<std::string>;

  HistoryTally unreal(plain);
  for (const MessageRecord& m : {message(97, 13, 1), message(97, 2, 30), message(-1, 5, 5)}) unreal.Add(m);
  EXPECT_EQ(names(unreal), Months{});

  // A gap in the middle, over the turn of a year; deleted messages fill
  // their months, an unreal date none.
  HistoryTally gap(plain);
  for (const MessageRecord& m : {message(99, 10, 31), message(0, 3, 1, mfPosterDeleted), message(99, 13, 1),
                                 message(99, 11, 2, mfSysopDeleted), message(99, 10, 1)}) {
    gap.Add(m);
  }
  EXPECT_EQ(names(gap), (Months{"1999-12", "2000-01", "2000-02"}));

  // Outside the range, a message makes no span.
  HistoryTally ranged(since);
  for (const MessageRecord& m : {message(96, 1, 1), message(97, 3, 5), message(97, 5, 5)}) ranged.Add(m);
  EXPECT_EQ(names(ranged), (Months{"1997-04"}));

  // Merged: the months of every log.
  HistoryTally merged(plain);
  HistoryTally first(plain);
  first.Add(message(97, 1, 1));
  HistoryTally second(plain);
  second.Add(message(97, 4, 1));
  HistoryTally third(plain);
  third.Add(message(97, 2, 1));
  merged.Append(std::move(first));
  merged.Append(second);
  EXPECT_EQ(names(merged), (Months{"1997-02", "1997-03"}));
  merged.Append(std::move(third));
  EXPECT_EQ(names(merged), (Months{"1997-03"}));
}

}  // namespace
}  // namespace zunkaro
