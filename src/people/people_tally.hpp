// The people of a forum beside its ranking: the handles each User-ID used,
// the topics its titles carry, and, from the rankings of its periods, who
// came and who went. Counted in the same pass as the ranking, from the same
// messages: those the ranking counts (neither deleted by their posters nor
// by the SYSOP). Memory follows the users, their handles and the topics,
// never the messages.
#pragma once

#include <array>
#include <cstdint>
#include <cstring>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "calendar/period.hpp"
#include "calendar/real_date.hpp"
#include "log/message_record.hpp"

namespace zunkaro {

class ForumTally;

// What the people tables count; each costs only when asked for.
struct PeoplePlan {
  bool Handles = false;  // every handle of each User-ID
  bool Topics = false;   // the topics, and who started and answered them
  bool Activity = false; // who came and went per period
  bool Months = false;   // each user's posts per month, for the page's cards
  bool Longest = false;  // each user's longest counted message, for the window's person

  [[nodiscard]] bool Any() const noexcept { return Handles || Topics || Activity || Months || Longest; }
  friend bool operator==(const PeoplePlan&, const PeoplePlan&) = default;
};

// A User-ID as one number: its 8 bytes. Two IDs are the same exactly when
// their keys are.
[[nodiscard]] inline std::uint64_t UserKey(const UserIdText& id) noexcept {
  std::uint64_t key = 0;
  std::memcpy(&key, id.data(), sizeof key);
  return key;
}
[[nodiscard]] inline UserIdText UserIdOf(std::uint64_t key) noexcept {
  UserIdText id{};
  std::memcpy(id.data(), &key, sizeof key);
  return id;
}

// The first and the last real date among some messages, as day numbers
// (DayNumber); none while no message had a real date.
struct DateSpan {
  std::optional<int> First;
  int Last = 0;

  void Add(int day) noexcept {
    if (!First || day < *First) First = day;
    if (!First || day > Last) Last = day;
  }
  void Add(const DateSpan& other) noexcept {
    if (other.First) {
      Add(*other.First);
      Add(other.Last);
    }
  }
};

// One handle of a User-ID.
struct HandleCount {
  HandleText Handle{};   // the header's 16 bytes
  std::int64_t Posts = 0;
  DateSpan Dates;
};

// One topic, by its key (TopicKey).
struct TopicCount {
  std::string Key;
  UserIdText Starter{};    // of its first counted message
  HandleText StarterHandle{};
  std::int64_t Posts = 0;
  std::int64_t Chars = 0;
  DateSpan Dates;
  std::int64_t Participants = 0;  // User-IDs with a counted message in it
};

// Who came and who went in one period, or in the whole span.
struct ActivityFigures {
  std::int64_t Active = 0;
  std::int64_t New = 0;
  std::int64_t Returning = 0;
  std::int64_t Lapsed = 0;
  double Top10Share = 0;
  double Gini = 0;
};

// The people of one result: a log, an archive, or a period of either.
class PeopleTally {
 public:
  explicit PeopleTally(const PeoplePlan& plan) : plan_(plan) {}

  // Counts `message`, the latest so far, whose title is `title` (TitleOf).
  // A message the ranking does not count is passed over.
  void Add(const MessageRecord& message, std::string_view title);
  // Counts the messages of `later`, which all come after these.
  void Append(const PeopleTally& later);

  [[nodiscard]] const PeoplePlan& Plan() const noexcept { return plan_; }

  // The handles of `id`, in the order of first use; empty for an ID with
  // no counted message.
  [[nodiscard]] std::span<const HandleCount> HandlesOf(const UserIdText& id) const;
  // The topics in the order of their first message.
  [[nodiscard]] std::span<const TopicCount> Topics() const noexcept { return topics_; }
  // The topics ordered as the table lists them: by posts, most first;
  // equal ones in the order of their first message.
  [[nodiscard]] std::vector<const TopicCount*> TopicsByPosts() const;
  // The topics a user started, and its counted messages in topics others
  // started.
  struct TopicShare {
    std::int64_t Started = 0;
    std::int64_t Replies = 0;
  };
  // Those of every user with a share, by UserKey, in one pass.
  [[nodiscard]] std::unordered_map<std::uint64_t, TopicShare> TopicShares() const;
  // The counted posts of `id` in each month with a real date, in time
  // order (with PeoplePlan::Months).
  [[nodiscard]] std::vector<std::pair<Period, std::int64_t>> MonthsOf(const UserIdText& id) const;
  // The longest counted message of `id`, the first of equals (with
  // PeoplePlan::Longest); none for an ID with no counted message.
  [[nodiscard]] std::optional<MessageRecord> LongestOf(const UserIdText& id) const;

 private:
  struct Person {
    std::vector<HandleCount> Handles;
    // Posts by month (Period key), in order: a month is mostly the last
    // one or one after it, so a sorted vector, 16 bytes a month, where a
    // map took some 64.
    std::vector<std::pair<std::uint32_t, std::int64_t>> Months;
    std::optional<MessageRecord> Longest;
  };
  [[nodiscard]] Person& PersonOf(std::uint64_t key);
  [[nodiscard]] const Person* Find(std::uint64_t key) const noexcept;
  // The day number of `message`'s date, none when it is no real date; the
  // last one is kept, as a forum's messages come day after day.
  [[nodiscard]] std::optional<int> DayOf(const MessageRecord& message) noexcept;

  PeoplePlan plan_;
  // The people in order of first appearance, and where each stands by
  // UserKey: a flat table, open addressing with linear probing, at most
  // half full (index + 1; 0 for an empty slot).
  std::vector<std::uint64_t> keys_;
  std::vector<Person> people_;
  std::vector<std::uint32_t> at_;
  std::array<std::int8_t, 3> lastDate_{};  // year, month, day of lastDay_
  std::optional<int> lastDay_;
  bool dated_ = false;                     // lastDate_ holds a date
  std::vector<TopicCount> topics_;
  // The topic of `key`, made if new with this starter.
  [[nodiscard]] std::uint32_t TopicAt(std::string_view key, const UserIdText& starter, const HandleText& handle);
  // Where `key` is in topics_, or where it would be placed.
  [[nodiscard]] std::size_t TopicSlot(std::string_view key, std::uint32_t hash) const noexcept;
  // Adds `posts` counted messages of `user` to topic `topic`.
  void AddPoster(std::uint32_t topic, std::uint64_t user, std::uint32_t posts);
  // The topics by key: a flat table, open addressing with linear probing,
  // at most half full, each slot a topic's place + 1 (0 for none) and its
  // key's hash, so that each key is kept once, in its topic.
  struct TopicSlotEntry {
    std::uint32_t At = 0;
    std::uint32_t Hash = 0;
  };
  std::vector<TopicSlotEntry> topicSlots_;
  // Each participant's counted messages in each topic, in one flat table
  // for the whole tally (open addressing, at most three quarters full), 16
  // bytes a pair, where a table of each topic's own took some 200 bytes for
  // a topic of one message.
  struct TopicPoster {
    std::uint64_t User = 0;  // UserKey
    std::uint32_t Topic = kNoTopic;
    std::uint32_t Posts = 0;
  };
  static constexpr std::uint32_t kNoTopic = UINT32_MAX;
  std::vector<TopicPoster> posters_;
  std::size_t posterCount_ = 0;
};

// When each User-ID first wrote in the whole input, in or out of a date
// range: for the activity's "new".
class FirstPosts {
 public:
  // Counts `message`, if the ranking counts it.
  void Add(const MessageRecord& message);
  void Append(const FirstPosts& later);
  // The first month of `key`'s counted messages; the unknown period when
  // none of them had a real date; none for an ID never seen.
  [[nodiscard]] std::optional<Period> FirstMonth(std::uint64_t key) const;
  // Whether `key` wrote a counted message dated before `day`.
  [[nodiscard]] bool WroteBefore(std::uint64_t key, int day) const;

 private:
  struct First {
    std::uint32_t MonthKey;  // Period key of the first month; the unknown key when none
    int Day;                 // the first real day; INT_MAX when none
  };
  std::unordered_map<std::uint64_t, First> first_;
};

// The activity of each period of a ranked split, in order (`periods` with
// their users), with the first posts of the whole input. `grain` is the
// split's. A period without a counted message has none.
[[nodiscard]] std::vector<std::optional<ActivityFigures>> ActivityOf(
    std::span<const ForumTally* const> periods, std::span<const Period> of, By grain,
    const FirstPosts& first);
// The activity of a whole span: every user active, new unless it wrote
// before `since` (a day number; none for an open start).
[[nodiscard]] ActivityFigures ActivityOfSpan(const ForumTally& whole, std::optional<int> since,
                                             const FirstPosts& first);

// The share of the top tenth (rounded up) of `chars` in their sum, and
// their Gini coefficient; 0 when every figure is 0.
[[nodiscard]] double Top10Share(std::vector<std::int64_t> chars);
[[nodiscard]] double Gini(std::vector<std::int64_t> chars);

}  // namespace zunkaro
