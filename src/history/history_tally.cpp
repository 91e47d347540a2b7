#include "history/history_tally.hpp"

#include <utility>
#include <vector>

namespace zunkaro {

HistoryTally::HistoryTally(const HistoryPlan& plan)
    : plan_(plan),
      plain_(plan.IsPlain()),
      // Split, the whole is never counted: it takes the least room.
      whole_(plan.Times, plan.Split == By::kNone ? UserIndex::kSmallRoom : UserIndex::kTinyRoom),
      periods_(plan.Split, plan.Times),
      // The page ranks each year and month, and charts only the whole or
      // the periods: their times are never read.
      years_(By::kYear, PostTimes::kLeftOut),
      months_(By::kMonth, PostTimes::kLeftOut) {
  if (plan.People.Any()) {
    people_.emplace(plan.People);
  }
}

const PeopleTally* HistoryTally::PeopleOf(Period period) const noexcept {
  if (!people_) return nullptr;
  const auto found = people_->Periods.find(period.Key());
  return found == people_->Periods.end() ? nullptr : &found->second;
}

const ActivityFigures* HistoryTally::Activity(By grain, Period period) const noexcept {
  if (!people_) return nullptr;
  const auto& figures = people_->Activity[static_cast<std::size_t>(grain)];
  const auto found = figures.find(grain == By::kNone ? 0 : period.Key());
  return found == figures.end() ? nullptr : &found->second;
}

void HistoryTally::AddPeople(const MessageRecord& message, std::string_view title, Period period) {
  PeopleParts& people = *people_;
  people.Whole.Add(message, title);
  if (plan_.Split != By::kNone) {
    PeoplePlan plan = plan_.People;
    plan.Months = false;  // the page's cards read the whole only
    auto [at, added] = people.Periods.try_emplace(period.Key(), plan);
    at->second.Add(message, title);
  }
}

void HistoryTally::AddPeriodPeople(const MessageRecord& message, std::string_view title,
                                   const std::optional<RealDate>& date) {
  // Small: no cards and no activity in a period's people; each person's
  // longest message of the period, when the whole counts it.
  const PeoplePlan plan{.Handles = plan_.People.Handles, .Topics = plan_.People.Topics, .Longest = plan_.People.Longest};
  const auto add = [&](Period period) {
    auto [at, added] = people_->Periods.try_emplace(period.Key(), plan);
    at->second.Add(message, title);
  };
  add(Period::Of(date, By::kYear));
  if (date && !byYears_) {
    // The unknown period is a year and a month at once: counted once above.
    add(Period::Of(date, By::kMonth));
  }
}

void HistoryTally::AddDated(const MessageRecord& message, std::string_view title) {
  const std::optional<RealDate> date = RealDateOf(message);
  if (people_ && plan_.People.Activity) {
    // Who is new is told by the whole input, the range aside.
    people_->First.Add(message);
  }
  if (!plan_.Range.Contains(date)) {
    ++outside_;
    outsideUndated_ += date ? 0 : 1;
    return;
  }
  ++inRange_;
  written_.Add(date);
  if (plan_.Split == By::kNone) {
    whole_.Add(message);
  } else {
    periods_.Add(message, Period::Of(date, plan_.Split));
  }
  if (people_) {
    AddPeople(message, title, Period::Of(date, plan_.Split == By::kNone ? By::kYear : plan_.Split));
  }
  if (people_ && plan_.PeoplePerPeriod && plan_.YearsAndMonths && plan_.Split == By::kNone) {
    AddPeriodPeople(message, title, date);
  }
  if (plan_.YearsAndMonths) {
    years_.Add(message, Period::Of(date, By::kYear));
    if (!byYears_) {
      months_.Add(message, Period::Of(date, By::kMonth));
      if (date && IsPost(message)) {
        NotePost(*date);
      }
    }
  }
}

void HistoryTally::NotePost(RealDate date) {
  if (!firstPost_) {
    firstPost_ = date;
    lastPost_ = date;
    return;
  }
  if (date < *firstPost_) {
    firstPost_ = date;
  } else if (lastPost_ < date) {
    lastPost_ = date;
  } else {
    // Within the span: the day numbers need no new look.
    return;
  }
  if (!plan_.KeepMonths && ToldByYears(DayNumber(*firstPost_), DayNumber(lastPost_))) {
    DropMonths();
  }
}

bool HistoryTally::TakeSpan(const HistoryTally& later) {
  if (!byYears_ && later.byYears_) {
    DropMonths();
  }
  if (byYears_) {
    return false;
  }
  if (later.firstPost_) {
    NotePost(*later.firstPost_);
    if (!byYears_) {
      NotePost(later.lastPost_);
    }
  }
  return !byYears_;
}

void HistoryTally::DropMonths() {
  byYears_ = true;
  firstPost_.reset();
  months_ = PeriodTallies(By::kMonth, PostTimes::kLeftOut);
  if (people_ && plan_.PeoplePerPeriod) {
    // Their people go with them.
    std::erase_if(people_->Periods, [](const auto& entry) {
      return Period::FromKey(entry.first).MonthOfYear() != 0;
    });
  }
}

void HistoryTally::Append(const HistoryTally& later) {
  whole_.Append(later.whole_);
  periods_.Append(later.periods_);
  years_.Append(later.years_);
  if (TakeSpan(later)) {
    months_.Append(later.months_);
  }
  written_.Add(later.written_);
  inRange_ += later.inRange_;
  outside_ += later.outside_;
  outsideUndated_ += later.outsideUndated_;
  AppendPeople(later);
}

void HistoryTally::Append(HistoryTally&& later) {
  if (IsEmpty()) {
    // Nothing counted yet: the sum is `later` itself, taken over whole
    // rather than copied user by user (the first log of a merge, or the
    // only one).
    *this = std::move(later);
    return;
  }
  whole_.Append(later.whole_);
  periods_.Append(std::move(later.periods_));
  years_.Append(std::move(later.years_));
  if (TakeSpan(later)) {
    months_.Append(std::move(later.months_));
  }
  written_.Add(later.written_);
  inRange_ += later.inRange_;
  outside_ += later.outside_;
  outsideUndated_ += later.outsideUndated_;
  AppendPeople(later);
}

void HistoryTally::AppendPeople(const HistoryTally& later) {
  if (!people_ || !later.people_) {
    return;
  }
  people_->Whole.Append(later.people_->Whole);
  for (const auto& [key, theirs] : later.people_->Periods) {
    if (byYears_ && plan_.PeoplePerPeriod && Period::FromKey(key).MonthOfYear() != 0) {
      continue;  // the months are no longer counted
    }
    auto [at, added] = people_->Periods.try_emplace(key, theirs.Plan());
    at->second.Append(theirs);
  }
  people_->First.Append(later.people_->First);
}

std::vector<Period> HistoryTally::MonthsWritten::Missing() const {
  const auto written = [this](std::size_t month) { return (bits_[month / 64] >> (month % 64) & 1) != 0; };
  std::size_t first = 0;
  while (first < kMonths && !written(first)) ++first;
  std::size_t last = kMonths;
  while (last > first && !written(last - 1)) --last;
  // [first, last): from the first month written to the last.
  std::vector<Period> missing;
  for (std::size_t month = first; month < last; ++month) {
    if (!written(month)) {
      missing.push_back(Period::Month(kFirstYear + static_cast<int>(month / 12), static_cast<int>(month % 12) + 1));
    }
  }
  return missing;
}

void HistoryTally::Rank() {
  whole_.Rank();
  periods_.Rank();
  years_.Rank();
  months_.Rank();
  if (people_ && plan_.People.Activity) {
    RankActivity();
  }
}

void HistoryTally::RankActivity() {
  PeopleParts& people = *people_;
  if (plan_.Split == By::kNone) {
    std::optional<int> since;
    if (plan_.Range.Since) {
      since = DayNumber(*plan_.Range.Since);
    }
    people.Activity[static_cast<std::size_t>(By::kNone)][0] =
        ActivityOfSpan(whole_, since, people.First);
  }
  // Each grain once: the split's periods, then the page's years and months.
  const auto rank = [&](const PeriodTallies& tallies) {
    auto& figures = people.Activity[static_cast<std::size_t>(tallies.Grain())];
    if (tallies.Grain() == By::kNone || !figures.empty()) {
      return;
    }
    std::vector<const ForumTally*> of;
    std::vector<Period> periods;
    for (const PeriodTallies::Entry& entry : tallies.Periods()) {
      of.push_back(&entry.Tally);
      periods.push_back(entry.Of);
    }
    const std::vector<std::optional<ActivityFigures>> rows =
        ActivityOf(of, periods, tallies.Grain(), people.First);
    for (std::size_t i = 0; i < rows.size(); ++i) {
      if (rows[i]) {
        figures[periods[i].Key()] = *rows[i];
      }
    }
  };
  rank(periods_);
  rank(years_);
  rank(months_);
}

}  // namespace zunkaro
