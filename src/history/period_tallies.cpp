#include "history/period_tallies.hpp"

#include <algorithm>

namespace zunkaro {

ForumTally& PeriodTallies::NewTally(Period period, std::optional<std::size_t> place) {
  const auto found = std::ranges::find(entries_, period, &Entry::Of);
  const auto at = static_cast<std::size_t>(found - entries_.begin());
  if (found == entries_.end()) {
    if (entries_.empty()) {
      // A log's periods: a few years, or a few dozen months.
      entries_.reserve(by_ == By::kMonth ? kFirstMonths : kFirstYears);
    }
    // A period of a log holds few users: its index starts at the least room.
    entries_.push_back(Entry{period, ForumTally(times_, UserIndex::kTinyRoom)});
  }
  if (place) {
    entryAt_.resize(kPlaces);
    entryAt_[*place] = static_cast<std::uint32_t>(at + 1);
  }
  return entries_[at].Tally;
}

void PeriodTallies::Append(const PeriodTallies& later) {
  Flush();
  for (const Entry& theirs : later.entries_) {
    TallyOf(theirs.Of).Append(theirs.Tally);
  }
}

void PeriodTallies::Append(PeriodTallies&& later) {
  pending_.push_back(std::move(later));
  if (pending_.size() >= kPendingLogs) {
    Flush();
  }
}

void PeriodTallies::Flush() {
  // Every part, by period, and within a period in the order taken over.
  struct Part {
    std::uint32_t Key;
    std::uint32_t Log;
    std::uint32_t Entry;
  };
  std::vector<Part> parts;
  for (std::size_t log = 0; log < pending_.size(); ++log) {
    const std::vector<Entry>& theirs = pending_[log].entries_;
    for (std::size_t entry = 0; entry < theirs.size(); ++entry) {
      parts.push_back({theirs[entry].Of.Key(), static_cast<std::uint32_t>(log),
                       static_cast<std::uint32_t>(entry)});
    }
  }
  std::ranges::stable_sort(parts, {}, &Part::Key);
  for (const Part& part : parts) {
    const Entry& theirs = pending_[part.Log].entries_[part.Entry];
    TallyOf(theirs.Of).Append(theirs.Tally);
  }
  pending_.clear();
}

void PeriodTallies::Rank() {
  Flush();
  std::ranges::sort(entries_, {}, &Entry::Of);
  entryAt_.clear();
  for (Entry& entry : entries_) {
    entry.Tally.Rank();
  }
}

}  // namespace zunkaro
