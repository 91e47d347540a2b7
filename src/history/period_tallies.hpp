// A tally per period: the messages of each year or month counted as the
// messages of a log of their own, in their order. Each period's tally is an
// archive tally, so it adds up across the logs of an archive the way a
// whole archive's does, and its report is that of a log holding only the
// period's messages. Memory follows the users of each period.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "calendar/period.hpp"
#include "tally/forum_tally.hpp"

namespace zunkaro {

class PeriodTallies {
 public:
  struct Entry {
    Period Of;
    ForumTally Tally;
  };

  PeriodTallies(By by, PostTimes times) noexcept : by_(by), times_(times) {}

  // Counts `message`, the latest so far, in its period.
  void Add(const MessageRecord& message) { Add(message, Period::Of(message, by_)); }
  // Counts `message` in `period`, which the caller found.
  void Add(const MessageRecord& message, Period period) { TallyOf(period).Add(message); }

  // Counts the messages of `later`, of the same grain, which all come after
  // those counted so far.
  void Append(const PeriodTallies& later);
  // The same, taking `later` over: it is counted with the next few taken
  // over, period by period (see Flush), and at the latest by Rank.
  void Append(PeriodTallies&& later);

  // Puts the periods in time order and ranks each one. Counting more
  // afterwards is not allowed.
  void Rank();

  [[nodiscard]] By Grain() const noexcept { return by_; }
  // The periods that have a message, in time order once ranked.
  [[nodiscard]] std::span<const Entry> Periods() const noexcept { return entries_; }

 private:
  [[nodiscard]] ForumTally& TallyOf(Period period) {
    const std::optional<std::size_t> place = PlaceOf(period);
    if (place && *place < entryAt_.size() && entryAt_[*place] != 0) {
      // Looked up by place: one load, whatever the order of the dates.
      return entries_[entryAt_[*place] - 1].Tally;
    }
    return NewTally(period, place);
  }
  // Counts the tallies taken over so far. The periods are independent
  // tallies, so each one's parts may be counted period after period, as
  // long as the logs keep their order within it: the tally of one period
  // then stays in the cache while it counts the parts of many logs, where
  // counting log after log would visit every period's tally for each log
  // (each a few tens of KB for an archive's users: together far more than
  // a cache holds).
  void Flush();
  // The tally of a period new to this one, or of a period no message can
  // have (only a caller that names its own periods gives one).
  [[nodiscard]] ForumTally& NewTally(Period period, std::optional<std::size_t> place);
  // The place of a period among those of real dates (years 1970 to 2069,
  // each with its months) and the unknown one, after them all; none for a
  // period no message can have.
  [[nodiscard]] static constexpr std::optional<std::size_t> PlaceOf(Period period) noexcept {
    if (period.IsUnknown()) return kPlaces - 1;
    if (period.Key() < kFirstKey || period.Key() > kLastKey) return std::nullopt;
    return period.Key() - kFirstKey;
  }
  // The first and the last period of a real date, as keys.
  static constexpr std::uint32_t kFirstKey = Period::Year(1970).Key();
  static constexpr std::uint32_t kLastKey = Period::Month(2069, 12).Key();
  static constexpr std::size_t kPlaces = kLastKey - kFirstKey + 2;  // and the unknown period

  static constexpr std::size_t kPendingLogs = 8;
  static constexpr std::size_t kFirstMonths = 48;
  static constexpr std::size_t kFirstYears = 8;

  By by_;
  PostTimes times_;
  std::vector<Entry> entries_;
  // The entry of each period a message can have, by its place among them
  // (see PlaceOf), plus one; 0 for none yet. Filled as periods come.
  std::vector<std::uint32_t> entryAt_;
  // Tallies taken over and not yet counted, in order.
  std::vector<PeriodTallies> pending_;
};

}  // namespace zunkaro
