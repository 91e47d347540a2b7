/*
 * Turns a ranked HistoryTally into what the command and the window show. PrintPlan sets what the
 * tallies count, and NamesOf or MergedName names one log or a merged run. TallyOf picks the whole,
 * a split period, a year or a month, and Within decides which periods lie inside another.
 * WithResult and EachResult pass each chosen tally through Use, which fills a ResultSource and
 * hands it to the caller's function. The sources and views point into the history and the names
 * given, so they live only as long as those do.
 */
#include "run/run_results.hpp"

#include <algorithm>
#include <vector>

#include "export/charts.hpp"
#include "export/formats.hpp"
#include "export/html_export.hpp"

namespace zunkaro {

// Years and months are ranked only for a history format with no split; with a split, each split
// period is its own result.
HistoryPlan PrintPlan(const PrintOptions& options, By split, const DateRange& range) {
  const bool history = TraitsOf(options.Format).History;
  return HistoryPlan{.Split = split,
                     .Range = range,
                     .YearsAndMonths = history && split == By::kNone,
                     .Times = history ? PostTimes::kCounted : PostTimes::kLeftOut,
                     .People = PeopleOf(options)};
}

ResultNames NamesOf(std::string_view name, const LogTally& log) {
  // Skipped is a one-element span over the tally's own field, so these names must not outlive
  // `log`; empty Logs marks them as one log's.
  return ResultNames{.Name = name,
                     .Logs = {},
                     .Skipped = std::span<const std::int64_t>(&log.SkippedNumbers, 1),
                     .LogEncoding = log.Input.Found,
                     .Messages = log.Messages ? &*log.Messages : nullptr,
                     .Words = log.Words ? &*log.Words : nullptr};
}

std::string MergedName(std::span<const std::string> named, bool unique, bool page) {
  std::vector<std::string> names;
  for (const std::string& name : named) {
    // With `unique`, a name given again is dropped and the first order is kept: {"a","b","a"}
    // gives {"a","b"}.
    if (!unique || std::ranges::find(names, name) == names.end()) {
      names.push_back(name);
    }
  }
  if (page) {
    std::ranges::transform(names, names.begin(), [](const std::string& name) { return PageName(name); });
  }
  // The page counts the logs in Japanese, as the rest of it is.
  return ArchiveName(names, page ? LogCount::kJapanese : LogCount::kEnglish);
}

namespace {

// The result of `tally`, period `period` of `history`, as `names` names it;
// `missing` are the history's months without a message.
void Use(const HistoryTally& history, const ForumTally& tally, std::optional<Period> period,
         const ResultNames& names, std::span<const Period> missing,
         const std::function<void(const ResultSource&)>& use) {
  const HistoryPlan& plan = history.Plan();
  std::int64_t skipped = 0;
  // A merged run's skipped numbers are summed over its logs; one log's is its own.
  for (const std::int64_t figure : names.Skipped) skipped += figure;
  ResultSource source = SourceOf(tally);
  source.Log = names.Name;
  source.Logs = names.Logs;
  source.SkippedNumbers = skipped;
  // Each log's count is told only of a merged run's logs.
  source.SkippedByLog = names.Logs.empty() ? std::span<const std::int64_t>() : names.Skipped;
  source.MissingMonths = missing;
  source.LogEncoding = names.LogEncoding;
  source.Messages = names.Messages;
  source.Words = names.Words;
  source.Of = period;
  source.Only = MessageFilter{plan.Range, plan.Split, period.value_or(Period())};
  // The page's years and months belong to a whole; a year's or a month's
  // page is that of --by, with none within it.
  if (plan.YearsAndMonths && !period) {
    source.History = &history;
  }
  SetPeople(source, history, period);
  use(source);
}

}  // namespace

bool Within(Period part, std::optional<Period> period) noexcept {
  if (!period) return true;
  // A month or the unknown period holds only itself. A year holds every period of that full year,
  // so a month of 2020 is within year 2020, but year 2020 is not within one of its months.
  if (period->IsUnknown() || part.IsUnknown() || period->MonthOfYear() != 0) return part == *period;
  return part.FullYear() == period->FullYear();
}

const ForumTally* TallyOf(const HistoryTally& history, std::optional<Period> period) {
  if (!period) {
    return &history.Whole();
  }
  // A split history keeps its periods in Periods(); otherwise a period naming a month is looked up
  // among the months, and any other among the years.
  const PeriodTallies& tallies = history.Plan().Split != By::kNone ? history.Periods()
                                 : period->MonthOfYear() != 0     ? history.Months()
                                                                  : history.Years();
  for (const PeriodTallies::Entry& entry : tallies.Periods()) {
    if (entry.Of == *period) return &entry.Tally;
  }
  return nullptr;
}

std::vector<Period> YearsOf(const HistoryTally& history) {
  std::vector<Period> years;
  for (const PeriodTallies::Entry& entry : history.Years().Periods()) years.push_back(entry.Of);
  return years;
}

std::vector<Period> MonthsOf(const HistoryTally& history, Period year) {
  std::vector<Period> months;
  // The unknown year holds no real month, as Within would match only itself.
  if (year.IsUnknown()) return months;
  for (const PeriodTallies::Entry& entry : history.Months().Periods()) {
    if (!entry.Of.IsUnknown() && Within(entry.Of, year)) months.push_back(entry.Of);
  }
  return months;
}

DateRange DaysOf(const HistoryTally& history, std::optional<Period> period) {
  // The whole keeps the first and last post as they are.
  DateRange days{history.FirstPost(), history.LastPost()};
  if (!period) return days;
  if (period->IsUnknown()) return {};
  const std::string name = period->Name();
  const std::optional<RealDate> since = ParseRangeDate(name, RangeEnd::kStart);
  const std::optional<RealDate> until = ParseRangeDate(name, RangeEnd::kEnd);
  // Clipped to the posts, when they are within the period at all.
  if (!days.Since || *days.Since < *since || *until < *days.Since) days.Since = since;
  if (!days.Until || *until < *days.Until || *days.Until < *since) days.Until = until;
  return days;
}

ResultView ChartsOf(const HistoryTally& history, std::optional<Period> period, const Pseudonyms* pseudonyms) {
  std::optional<Period> scope = period;
  // A month is widened to its year, so the charts compare that year's months.
  if (scope && scope->MonthOfYear() != 0) scope = Period::Year(scope->FullYear());
  const ForumTally* tally = TallyOf(history, scope);
  // A year the history lacks falls back to the whole's tally.
  ResultSource source = SourceOf(tally != nullptr ? *tally : history.Whole());
  source.History = &history;
  SetPeople(source, history, scope);
  source.Pseudonymize = pseudonyms;
  // A year's tally may leave out when its posts were made, which the
  // whole's counts: then its part of the whole's calendar stands for it.
  PostCalendar within;
  if (scope && tally != nullptr && tally->Times() == PostTimes::kLeftOut && history.Whole().Times() == PostTimes::kCounted) {
    within = history.Whole().Calendar.Where([year = *scope](const PostCalendar::WrittenDate& date) {
      return Period::Of(RealDateOf(date.Year, date.Month, date.Day), By::kYear) == year;
    });
    source.Calendar = &within;
  }
  ResultView view = ViewOf(source, kChartParts);
  // The years and months of the whole outside the year go.
  const auto outside = [scope](const ResultView& part) { return part.Of && !Within(*part.Of, scope); };
  std::erase_if(view.Years, outside);
  std::erase_if(view.Months, outside);
  return view;
}

std::vector<ResultView> ActivityOf(const HistoryTally& history) {
  ResultSource whole = SourceOf(history.Whole());
  whole.History = &history;
  SetPeople(whole, history, std::nullopt);
  ResultView periods = ViewOf(whole, ViewParts{.Times = true, .OfPeriods = PeriodUsers{}, .People = true});
  std::vector<ResultView> rows;
  rows.push_back(std::move(periods));
  // The whole's years and then its months are moved out to rows of their own. The emptied vectors
  // are cleared so that the first row holds the whole alone.
  for (ResultView& year : rows.front().Years) rows.push_back(std::move(year));
  for (ResultView& month : rows.front().Months) rows.push_back(std::move(month));
  rows.front().Years.clear();
  rows.front().Months.clear();
  return rows;
}

void WithResult(const HistoryTally& history, std::optional<Period> period, const ResultNames& names,
                const std::function<void(const ResultSource&)>& use) {
  if (!period && history.Plan().Split != By::kNone) {
    return;  // the whole of a split is none of its results
  }
  if (const ForumTally* tally = TallyOf(history, period)) {
    Use(history, *tally, period, names, history.MissingMonths(), use);
  }
}

void EachResult(const HistoryTally& history, const ResultNames& names,
                const std::function<void(const ResultSource&)>& use) {
  const std::vector<Period> missing = history.MissingMonths();
  // With no split, the only result is the whole, with no period.
  if (history.Plan().Split == By::kNone) {
    Use(history, history.Whole(), std::nullopt, names, missing, use);
    return;
  }
  // Each split period is handed over in the history's order, and every period shares the same list
  // of missing months.
  for (const PeriodTallies::Entry& period : history.Periods().Periods()) {
    Use(history, period.Tally, period.Of, names, missing, use);
  }
}

}  // namespace zunkaro
