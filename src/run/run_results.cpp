#include "run/run_results.hpp"

#include <algorithm>
#include <vector>

#include "export/formats.hpp"
#include "export/html_export.hpp"

namespace zunkaro {

HistoryPlan PrintPlan(const PrintOptions& options, By split, const DateRange& range) {
  const bool history = TraitsOf(options.Format).History;
  return HistoryPlan{.Split = split,
                     .Range = range,
                     .YearsAndMonths = history && split == By::kNone,
                     .Times = history ? PostTimes::kCounted : PostTimes::kLeftOut,
                     .People = PeopleOf(options)};
}

ResultNames NamesOf(std::string_view name, const LogTally& log) {
  return ResultNames{.Name = name,
                     .Logs = {},
                     .Skipped = std::span<const std::int64_t>(&log.SkippedNumbers, 1),
                     .LogEncoding = log.Input.Found,
                     .Messages = log.Messages ? &*log.Messages : nullptr};
}

std::string MergedName(std::span<const std::string> named, bool unique, bool page) {
  std::vector<std::string> names;
  for (const std::string& name : named) {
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
void Use(const HistoryTally& history, const ArchiveTally& tally, std::optional<Period> period,
         const ResultNames& names, std::span<const Period> missing,
         const std::function<void(const ResultSource&)>& use) {
  const HistoryPlan& plan = history.Plan();
  std::int64_t skipped = 0;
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

void WithResult(const HistoryTally& history, std::optional<Period> period, const ResultNames& names,
                const std::function<void(const ResultSource&)>& use) {
  const std::vector<Period> missing = history.MissingMonths();
  if (!period) {
    if (history.Plan().Split == By::kNone) {
      Use(history, history.Whole(), std::nullopt, names, missing, use);
    }
    return;
  }
  const PeriodTallies& tallies = history.Plan().Split != By::kNone ? history.Periods()
                                 : period->MonthOfYear() != 0     ? history.Months()
                                                                  : history.Years();
  for (const PeriodTallies::Entry& entry : tallies.Periods()) {
    if (entry.Of == *period) {
      Use(history, entry.Tally, period, names, missing, use);
      return;
    }
  }
}

void EachResult(const HistoryTally& history, const ResultNames& names,
                const std::function<void(const ResultSource&)>& use) {
  const std::vector<Period> missing = history.MissingMonths();
  if (history.Plan().Split == By::kNone) {
    Use(history, history.Whole(), std::nullopt, names, missing, use);
    return;
  }
  for (const PeriodTallies::Entry& period : history.Periods().Periods()) {
    Use(history, period.Tally, period.Of, names, missing, use);
  }
}

}  // namespace zunkaro
