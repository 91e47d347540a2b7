// A tally per period: the messages of each year or month counted as the
// messages of a log of their own, in their order. Each period's tally is an
// archive tally, so it adds up across the logs of an archive the way a
// whole archive's does, and its report is that of a log holding only the
// period's messages. Memory follows the users of each period.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "history/period.hpp"
#include "tally/archive_tally.hpp"

namespace zunkaro {

class PeriodTallies {
 public:
  struct Entry {
    Period Of;
    ArchiveTally Tally;
  };

  PeriodTallies(By by, PostTimes times) noexcept : by_(by), times_(times) {}

  // Counts `message`, the latest so far, in its period.
  void Add(const MessageRecord& message) { Add(message, Period::Of(message, by_)); }
  // Counts `message` in `period`, which the caller found.
  void Add(const MessageRecord& message, Period period) { TallyOf(period).Add(message); }

  // Counts the messages of `later`, of the same grain, which all come after
  // those counted so far.
  void Append(const PeriodTallies& later);

  // Puts the periods in time order and ranks each one. Counting more
  // afterwards is not allowed.
  void Rank();

  [[nodiscard]] By Grain() const noexcept { return by_; }
  // The periods that have a message, in time order once ranked.
  [[nodiscard]] std::span<const Entry> Periods() const noexcept { return entries_; }

 private:
  [[nodiscard]] ArchiveTally& TallyOf(Period period);

  By by_;
  PostTimes times_;
  std::vector<Entry> entries_;
  // The entry of the last message's period: the messages of a log come
  // mostly in date order, so the next message is mostly in it too.
  std::size_t last_ = 0;
};

}  // namespace zunkaro
