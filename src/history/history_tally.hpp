// The tally of a log or an archive as a history asks for it: the messages
// of a date range only, as one result or one per period, and, for the page,
// the rankings of each year and each month besides. All of it is counted in
// one pass over the messages, so an archive that keeps no message can give
// every period.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <map>
#include <string_view>
#include <optional>
#include <utility>
#include <vector>

#include "calendar/period.hpp"
#include "history/period_tallies.hpp"
#include "people/people_tally.hpp"
#include "tally/forum_tally.hpp"

namespace zunkaro {

// What to count.
struct HistoryPlan {
  By Split = By::kNone;        // one result, or one per period
  DateRange Range;             // the messages counted; open: all
  bool YearsAndMonths = false; // the rankings of each year and month too
  PostTimes Times = PostTimes::kLeftOut;
  PeoplePlan People = {};      // the people tables besides the rankings
  // With YearsAndMonths: keep every month's ranking whatever the span of
  // the posts, for a window that shows any month (the page drops them from
  // two years on).
  bool KeepMonths = false;
  // With YearsAndMonths, no split and People: the handles and topics of
  // each year and each month too (PeopleOf), for a window that shows the
  // people of any of them. Only the handles, the topics and the longest
  // messages are counted there: the activity comes from the rankings, and
  // the cards read the whole.
  bool PeoplePerPeriod = false;

  // Counts nothing that a plain tally does not: one result of every message.
  [[nodiscard]] bool IsPlain() const noexcept {
    return Split == By::kNone && Range.IsOpen() && !YearsAndMonths && !People.Any();
  }
};

class HistoryTally {
 public:
  explicit HistoryTally(const HistoryPlan& plan);

  // Counts one message, the latest so far, whose title is `title`
  // (TitleOf); only the people tables read the title.
  void Add(const MessageRecord& message, std::string_view title = {}) {
    if (plain_) {
      whole_.Add(message);
      written_.Add(message);
      return;
    }
    AddDated(message, title);
  }
  // Asks the processor to fetch what an Add of `message` a little later
  // looks up first (see ForumTally::Prefetch).
  void Prefetch(const MessageRecord& message) const noexcept {
    if (plan_.Split == By::kNone) {
      whole_.Prefetch(message);
    }
  }

  // Counts the messages of `later`, made with the same plan, which all come
  // after those counted so far.
  void Append(const HistoryTally& later);
  // The same, taking `later` over, which lets the periods count it when it
  // suits their cache (see PeriodTallies::Flush).
  void Append(HistoryTally&& later);

  // Ranks every tally. Counting more afterwards is not allowed.
  void Rank();

  [[nodiscard]] const HistoryPlan& Plan() const noexcept { return plan_; }
  // Every message in the range, without a split.
  [[nodiscard]] const ForumTally& Whole() const noexcept { return whole_; }
  [[nodiscard]] ForumTally TakeWhole() && noexcept { return std::move(whole_); }
  // One tally per period, with a split.
  [[nodiscard]] const PeriodTallies& Periods() const noexcept { return periods_; }
  // Each year's and each month's, when the plan asks for them. The page
  // shows the months only of a history told by months (ToldByYears): once
  // the posts counted span two years, the months are dropped and counted no
  // more, and Months() is empty.
  [[nodiscard]] const PeriodTallies& Years() const noexcept { return years_; }
  [[nodiscard]] const PeriodTallies& Months() const noexcept { return months_; }

  // The people of every message in the range, and of each period with a
  // split, or of each year and month with PeoplePerPeriod; null unless the
  // plan asks for them.
  [[nodiscard]] const PeopleTally* People() const noexcept {
    return people_ ? &people_->Whole : nullptr;
  }
  [[nodiscard]] const PeopleTally* PeopleOf(Period period) const noexcept;
  // Once ranked, with PeoplePlan::Activity: who came and went in the whole
  // (By::kNone: counted without a split only) or in a period of the split,
  // or of the page's years and months. Null for a period without a counted
  // message.
  [[nodiscard]] const ActivityFigures* Activity(By grain, Period period = {}) const noexcept;

  // Messages in the range, counted in the results.
  [[nodiscard]] std::int64_t MessageCount() const noexcept {
    return plain_ ? whole_.MessageCount() : inRange_;
  }
  // The months between the first and the last real date of the messages
  // in the range (any status) in which none was written, in time order;
  // none when no message had a real date.
  [[nodiscard]] std::vector<Period> MissingMonths() const { return written_.Missing(); }
  // The first and the last real date of a post of the range, while the
  // months are counted (KeepMonths keeps them); none without such a post.
  [[nodiscard]] std::optional<RealDate> FirstPost() const noexcept { return firstPost_; }
  [[nodiscard]] std::optional<RealDate> LastPost() const noexcept {
    return firstPost_ ? std::optional<RealDate>(lastPost_) : std::nullopt;
  }

  // Messages outside the range, and of them those without a real date.
  [[nodiscard]] std::int64_t OutsideRange() const noexcept { return outside_; }
  [[nodiscard]] std::int64_t OutsideWithoutDate() const noexcept { return outsideUndated_; }

 private:
  void AddDated(const MessageRecord& message, std::string_view title);
  void AddPeople(const MessageRecord& message, std::string_view title, Period period);
  // PeoplePerPeriod: `message` in the people of its year and its month.
  void AddPeriodPeople(const MessageRecord& message, std::string_view title,
                       const std::optional<RealDate>& date);
  void RankActivity();
  void AppendPeople(const HistoryTally& later);
  // Notes the real date of a post counted in the years and months; drops
  // the months once the posts so far span two years.
  void NotePost(RealDate date);
  // Takes in the span of `later`'s posts; true when the months are still
  // counted afterwards.
  [[nodiscard]] bool TakeSpan(const HistoryTally& later);
  void DropMonths();
  // Whether no message has been counted, in the range or outside it.
  [[nodiscard]] bool IsEmpty() const noexcept {
    return whole_.MessageCount() == 0 && inRange_ == 0 && outside_ == 0;
  }

  // The months of 1970 to 2069, the years a real date can have, each one
  // bit: set when a message of the range was written in it. 150 bytes, and
  // one OR per word to add another log's.
  class MonthsWritten {
   public:
    void Add(const std::optional<RealDate>& date) noexcept {
      if (date) {
        const auto month = static_cast<std::size_t>((date->Year - kFirstYear) * 12 + date->Month - 1);
        bits_[month / 64] |= std::uint64_t{1} << (month % 64);
      }
    }
    // The same for a message's date, looked at only when it is not the
    // date of the message before, as a forum's messages come day by day.
    void Add(const MessageRecord& message) noexcept {
      const std::array<std::int8_t, 3> fields{message.Year, message.Month, message.Day};
      if (fields != last_) {
        last_ = fields;
        Add(RealDateOf(message));
      }
    }
    void Add(const MonthsWritten& other) noexcept {
      for (std::size_t i = 0; i < bits_.size(); ++i) bits_[i] |= other.bits_[i];
    }
    [[nodiscard]] std::vector<Period> Missing() const;

   private:
    static constexpr int kFirstYear = 1970;
    static constexpr std::size_t kMonths = 100 * 12;
    std::array<std::uint64_t, (kMonths + 63) / 64> bits_{};
    std::array<std::int8_t, 3> last_{0, 0, 0};  // year, month, day: no real date
  };

  HistoryPlan plan_;
  bool plain_;
  MonthsWritten written_;
  ForumTally whole_;
  PeriodTallies periods_;
  PeriodTallies years_;
  PeriodTallies months_;
  // The first and the last real date of a post (IsPost) in the range, as
  // the page's charts count them, while the months are counted.
  std::optional<RealDate> firstPost_;
  RealDate lastPost_{};
  bool byYears_ = false;  // the months dropped
  std::int64_t inRange_ = 0;  // counted by AddDated; a plain tally counts in whole_
  std::int64_t outside_ = 0;
  std::int64_t outsideUndated_ = 0;

  // The people tables, when the plan asks for them.
  struct PeopleParts {
    explicit PeopleParts(const PeoplePlan& plan) : Whole(plan) {}
    PeopleTally Whole;
    // With a split, by Period key; with PeoplePerPeriod, the years' and the
    // months' (their keys differ, and the unknown period is one of both).
    std::map<std::uint32_t, PeopleTally> Periods;
    FirstPosts First;                              // of every message, in range or not
    // Once ranked: the activity of the whole (By::kNone), and of the
    // periods of each grain, by Period key.
    std::array<std::map<std::uint32_t, ActivityFigures>, 3> Activity;
  };
  std::optional<PeopleParts> people_;
};

}  // namespace zunkaro
