#include "history/history_tally.hpp"

namespace zunkaro {

HistoryTally::HistoryTally(const HistoryPlan& plan)
    : plan_(plan),
      plain_(plan.IsPlain()),
      // Split, the whole is never counted: it takes the least room.
      whole_(plan.Times, plan.Split == By::kNone ? UserIndex::kSmallRoom : UserIndex::kTinyRoom),
      periods_(plan.Split, plan.Times),
      years_(By::kYear, plan.Times),
      months_(By::kMonth, plan.Times) {}

void HistoryTally::AddDated(const MessageRecord& message) {
  const std::optional<RealDate> date = RealDateOf(message);
  if (!plan_.Range.Contains(date)) {
    ++outside_;
    outsideUndated_ += date ? 0 : 1;
    return;
  }
  ++inRange_;
  if (plan_.Split == By::kNone) {
    whole_.Add(message);
  } else {
    periods_.Add(message, Period::Of(date, plan_.Split));
  }
  if (plan_.YearsAndMonths) {
    years_.Add(message, Period::Of(date, By::kYear));
    months_.Add(message, Period::Of(date, By::kMonth));
  }
}

void HistoryTally::Append(const HistoryTally& later) {
  whole_.Append(later.whole_);
  periods_.Append(later.periods_);
  years_.Append(later.years_);
  months_.Append(later.months_);
  inRange_ += later.inRange_;
  outside_ += later.outside_;
  outsideUndated_ += later.outsideUndated_;
}

void HistoryTally::Append(HistoryTally&& later) {
  whole_.Append(later.whole_);
  periods_.Append(std::move(later.periods_));
  years_.Append(std::move(later.years_));
  months_.Append(std::move(later.months_));
  inRange_ += later.inRange_;
  outside_ += later.outside_;
  outsideUndated_ += later.outsideUndated_;
}

void HistoryTally::Rank() {
  whole_.Rank();
  periods_.Rank();
  years_.Rank();
  months_.Rank();
}

HistoryTally TallyHistory(const AnalysisState& log, const HistoryPlan& plan) {
  HistoryTally history(plan);
  for (std::int32_t i = 0; i < log.MessageCount; ++i) {
    history.Add(*log.Messages[static_cast<std::size_t>(i)]);
  }
  history.Rank();
  return history;
}

}  // namespace zunkaro
