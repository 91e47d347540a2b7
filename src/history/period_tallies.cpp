#include "history/period_tallies.hpp"

#include <algorithm>

namespace zunkaro {

ArchiveTally& PeriodTallies::TallyOf(Period period) {
  if (last_ < entries_.size() && entries_[last_].Of == period) {
    return entries_[last_].Tally;
  }
  // A few hundred periods at most (a century of months): a scan is enough.
  const auto found = std::ranges::find(entries_, period, &Entry::Of);
  last_ = static_cast<std::size_t>(found - entries_.begin());
  if (found == entries_.end()) {
    entries_.push_back(Entry{period, ArchiveTally(times_)});
  }
  return entries_[last_].Tally;
}

void PeriodTallies::Append(const PeriodTallies& later) {
  for (const Entry& theirs : later.entries_) {
    TallyOf(theirs.Of).Append(theirs.Tally);
  }
}

void PeriodTallies::Rank() {
  std::ranges::sort(entries_, {}, &Entry::Of);
  last_ = entries_.size();
  for (Entry& entry : entries_) {
    entry.Tally.Rank();
  }
}

}  // namespace zunkaro
