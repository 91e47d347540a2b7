/*
 * Tallies counted messages per person, per topic and per pair of topic and poster, and derives
 * activity figures for periods. The three tables use open addressing with linear probing over a
 * power-of-two size. at_ holds an index into people_ and keys_ plus one; topicSlots_ holds an
 * index into topics_ plus one, with the topic's hash; posters_ holds the pairs themselves, and a
 * Topic of kNoTopic marks an empty slot. Append folds a later tally into this one. FirstPosts
 * keeps each user's earliest month and day, which the activity functions use to tell new users
 * from returning ones.
 */
#include "people/people_tally.hpp"

#include <algorithm>
#include <climits>
#include <functional>
#include <numeric>
#include <utility>

#include "people/topic_key.hpp"
#include "tally/forum_tally.hpp"

namespace zunkaro {
namespace {

// Fibonacci hashing: the key times 2^64 over the golden ratio, its top bits
// (Knuth, TAOCP vol. 3, 6.4), which spreads IDs that differ in any byte.
[[nodiscard]] std::size_t SlotOf(std::uint64_t key, std::size_t mask) noexcept {
  // The mask must be one less than the table's size, a power of two; every table here starts at 64
  // slots and doubles.
  return static_cast<std::size_t>((key * 0x9e3779b97f4a7c15ULL) >> 32) & mask;
}

// The handles' 16 bytes, compared as words (the NUL after them is always
// the same).
[[nodiscard]] bool SameHandle(const HandleText& a, const HandleText& b) noexcept {
  return std::memcmp(a.data(), b.data(), kHandleBytes) == 0;
}

// Adds `posts` to month `key` of `months`, kept in order of their keys.
void AddPosts(std::vector<std::pair<std::uint32_t, std::int64_t>>& months, std::uint32_t key,
              std::int64_t posts) {
  // Months are kept sorted by key. A key past the last is appended; any other key is found by
  // binary search, then added to or inserted in place. With keys 5 and 7, adding 6 inserts between
  // them, and adding 7 adds to its posts.
  if (months.empty() || months.back().first < key) {
    // A forum's messages come month after month.
    months.emplace_back(key, posts);
    return;
  }
  const auto at = std::lower_bound(months.begin(), months.end(), key,
                                   [](const auto& month, std::uint32_t k) { return month.first < k; });
  if (at != months.end() && at->first == key) {
    at->second += posts;
  } else {
    months.emplace(at, key, posts);
  }
}

}  // namespace

// Caches the day number of the last date seen, so a run of messages with one date calls RealDateOf
// once. A date it rejects is cached as no day, and dated_ tells whether anything is cached yet.
std::optional<int> PeopleTally::DayOf(const MessageRecord& message) noexcept {
  const std::array<std::int8_t, 3> date{message.Year, message.Month, message.Day};
  if (!dated_ || date != lastDate_) {
    const std::optional<RealDate> real = RealDateOf(message);
    lastDay_ = real ? std::optional<int>(DayNumber(*real)) : std::nullopt;
    lastDate_ = date;
    dated_ = true;
  }
  return lastDay_;
}

// Probes from the key's slot until it finds the key or an empty slot (0, since at_ holds index
// plus one). The loop ends because PersonOf keeps the table at most half full.
const PeopleTally::Person* PeopleTally::Find(std::uint64_t key) const noexcept {
  if (at_.empty()) return nullptr;
  const std::size_t mask = at_.size() - 1;
  for (std::size_t slot = SlotOf(key, mask);; slot = (slot + 1) & mask) {
    if (at_[slot] == 0) return nullptr;
    if (keys_[at_[slot] - 1] == key) return &people_[at_[slot] - 1];
  }
}

PeopleTally::Person& PeopleTally::PersonOf(std::uint64_t key) {
  // The table grows before inserting, so it stays at most half full: 64 slots take up to 32
  // people, and a call that finds 32 already there grows it to 128 before probing.
  if ((people_.size() + 1) * 2 > at_.size()) {
    // Grown to twice the room, every person placed anew.
    at_.assign(std::max<std::size_t>(64, at_.size() * 2), 0);
    const std::size_t mask = at_.size() - 1;
    for (std::size_t i = 0; i < keys_.size(); ++i) {
      std::size_t slot = SlotOf(keys_[i], mask);
      while (at_[slot] != 0) slot = (slot + 1) & mask;
      at_[slot] = static_cast<std::uint32_t>(i + 1);
    }
  }
  const std::size_t mask = at_.size() - 1;
  std::size_t slot = SlotOf(key, mask);
  for (; at_[slot] != 0; slot = (slot + 1) & mask) {
    if (keys_[at_[slot] - 1] == key) return people_[at_[slot] - 1];
  }
  // Someone new.
  keys_.push_back(key);
  people_.emplace_back();
  at_[slot] = static_cast<std::uint32_t>(people_.size());
  return people_.back();
}

// Only counted messages count, and a person is looked up only when a per-person plan is on. The
// longest message is replaced only by a strictly longer one, so the first of equal lengths stays.
// Months need a real date. A title whose topic key is empty adds to no topic.
void PeopleTally::Add(const MessageRecord& message, std::string_view title) {
  if (StatusOf(message) != MessageStatus::kCounted) {
    return;
  }
  const std::uint64_t user = UserKey(message.UserId);
  const std::optional<int> day = DayOf(message);
  if (plan_.Handles || plan_.Months || plan_.Longest) {
    Person& person = PersonOf(user);
    if (plan_.Longest && (!person.Longest || message.CharCount > person.Longest->CharCount)) {
      person.Longest = message;
    }
    if (plan_.Handles) {
      auto found = std::find_if(person.Handles.begin(), person.Handles.end(),
                                [&](const HandleCount& h) { return SameHandle(h.Handle, message.Handle); });
      if (found == person.Handles.end()) {
        person.Handles.push_back(HandleCount{.Handle = message.Handle, .Posts = 0, .Dates = {}});
        found = person.Handles.end() - 1;
      }
      ++found->Posts;
      if (day) found->Dates.Add(*day);
    }
    if (plan_.Months && day) {
      AddPosts(person.Months, Period::Of(RealDateOf(message), By::kMonth).Key(), 1);
    }
  }
  if (plan_.Topics) {
    const std::string_view key = TopicKey(title);
    if (key.empty()) {
      return;
    }
    const std::uint32_t at = TopicAt(key, message.UserId, message.Handle);
    TopicCount& topic = topics_[at];
    ++topic.Posts;
    topic.Chars += message.CharCount;
    if (day) topic.Dates.Add(*day);
    AddPoster(at, user, 1);
  }
}

// Returns the slot holding `key`, or the empty slot where it would go. The stored hash is compared
// before the key, so most mismatches skip a string compare. It needs a non-empty table, which
// TopicAt makes sure of first.
std::size_t PeopleTally::TopicSlot(std::string_view key, std::uint32_t hash) const noexcept {
  const std::size_t mask = topicSlots_.size() - 1;
  std::size_t slot = hash & mask;
  for (; topicSlots_[slot].At != 0; slot = (slot + 1) & mask) {
    const TopicSlotEntry& entry = topicSlots_[slot];
    if (entry.Hash == hash && topics_[entry.At - 1].Key == key) break;
  }
  return slot;
}

std::uint32_t PeopleTally::TopicAt(std::string_view key, const UserIdText& starter, const HandleText& handle) {
  // The table stays at most half full, like PersonOf's, and the first call grows it from empty to
  // 64 slots. Entries are re-placed by their stored hash, so no key is hashed again.
  if ((topics_.size() + 1) * 2 > topicSlots_.size()) {
    // Grown to twice the room, every topic placed anew by its hash.
    std::vector<TopicSlotEntry> old =
        std::exchange(topicSlots_, std::vector<TopicSlotEntry>(std::max<std::size_t>(64, topicSlots_.size() * 2)));
    const std::size_t mask = topicSlots_.size() - 1;
    for (const TopicSlotEntry& entry : old) {
      if (entry.At == 0) continue;
      std::size_t slot = entry.Hash & mask;
      while (topicSlots_[slot].At != 0) slot = (slot + 1) & mask;
      topicSlots_[slot] = entry;
    }
  }
  // The hash is kept to 32 bits; unlike SlotOf, the slot comes from its low bits.
  const auto hash = static_cast<std::uint32_t>(std::hash<std::string_view>{}(key));
  TopicSlotEntry& entry = topicSlots_[TopicSlot(key, hash)];
  if (entry.At != 0) return entry.At - 1;
  // A new topic, started by this message.
  TopicCount& topic = topics_.emplace_back();
  topic.Key = std::string(key);
  topic.Starter = starter;
  topic.StarterHandle = handle;
  entry = {static_cast<std::uint32_t>(topics_.size()), hash};
  return entry.At - 1;
}

void PeopleTally::AddPoster(std::uint32_t topic, std::uint64_t user, std::uint32_t posts) {
  // The table stays at most three quarters full: 64 slots take 48 pairs, and a call that finds 48
  // grows it to 128.
  if ((posterCount_ + 1) * 4 > posters_.size() * 3) {
    // Grown to twice the room, every pair placed anew.
    std::vector<TopicPoster> old =
        std::exchange(posters_, std::vector<TopicPoster>(std::max<std::size_t>(64, posters_.size() * 2)));
    const std::size_t mask = posters_.size() - 1;
    for (const TopicPoster& pair : old) {
      if (pair.Topic == kNoTopic) continue;
      std::size_t slot = SlotOf(pair.User ^ pair.Topic * 0xc2b2ae3d27d4eb4fULL, mask);
      while (posters_[slot].Topic != kNoTopic) slot = (slot + 1) & mask;
      posters_[slot] = pair;
    }
  }
  const std::size_t mask = posters_.size() - 1;
  for (std::size_t slot = SlotOf(user ^ topic * 0xc2b2ae3d27d4eb4fULL, mask);; slot = (slot + 1) & mask) {
    TopicPoster& pair = posters_[slot];
    if (pair.Topic == topic && pair.User == user) {
      // Kept within 32 bits: no run holds 2^32 messages.
      pair.Posts = pair.Posts > UINT32_MAX - posts ? UINT32_MAX : pair.Posts + posts;
      return;
    }
    // Participants rises only when a pair is first placed, so it counts each user once per topic,
    // however many posts they make.
    if (pair.Topic == kNoTopic) {
      pair = {user, topic, posts};
      ++posterCount_;
      ++topics_[topic].Participants;
      return;
    }
  }
}

// Merges `later` into this tally, taking its messages as coming after ours. Each person's handles
// merge by handle bytes, months merge through AddPosts, and the longest message by length. Topics
// are found or added by key through TopicAt, and ourTopic maps each of their topic indexes to
// ours, so their poster pairs land under our numbering.
void PeopleTally::Append(const PeopleTally& later) {
  for (std::size_t i = 0; i < later.people_.size(); ++i) {
    const Person& theirs = later.people_[i];
    Person& ours = PersonOf(later.keys_[i]);
    for (const HandleCount& handle : theirs.Handles) {
      auto found = std::find_if(ours.Handles.begin(), ours.Handles.end(),
                                [&](const HandleCount& h) { return SameHandle(h.Handle, handle.Handle); });
      if (found == ours.Handles.end()) {
        ours.Handles.push_back(handle);
      } else {
        found->Posts += handle.Posts;
        found->Dates.Add(handle.Dates);
      }
    }
    for (const auto& [month, posts] : theirs.Months) {
      AddPosts(ours.Months, month, posts);
    }
    // Ours come first: theirs wins only when longer.
    if (theirs.Longest && (!ours.Longest || theirs.Longest->CharCount > ours.Longest->CharCount)) {
      ours.Longest = theirs.Longest;
    }
  }
  // Their topics in the order of their first messages, after ours, and
  // where each of theirs stands among ours.
  std::vector<std::uint32_t> ourTopic(later.topics_.size());
  for (std::size_t i = 0; i < later.topics_.size(); ++i) {
    const TopicCount& theirs = later.topics_[i];
    const std::size_t before = topics_.size();
    ourTopic[i] = TopicAt(theirs.Key, theirs.Starter, theirs.StarterHandle);
    TopicCount& ours = topics_[ourTopic[i]];
    // TopicAt returns only an index, so growth of topics_ shows that the key was new; a topic
    // already ours keeps our starter.
    if (topics_.size() > before) {
      // New to us: theirs as it is, its participants counted below.
      ours = theirs;
      ours.Participants = 0;
      continue;
    }
    ours.Posts += theirs.Posts;
    ours.Chars += theirs.Chars;
    ours.Dates.Add(theirs.Dates);
  }
  // AddPoster sums posts on pairs we already share and counts a participant only for a user new to
  // that topic.
  for (const TopicPoster& pair : later.posters_) {
    if (pair.Topic != kNoTopic) AddPoster(ourTopic[pair.Topic], pair.User, pair.Posts);
  }
}

std::optional<MessageRecord> PeopleTally::LongestOf(const UserIdText& id) const {
  const Person* person = Find(UserKey(id));
  if (person == nullptr) return std::nullopt;
  return person->Longest;
}

std::span<const HandleCount> PeopleTally::HandlesOf(const UserIdText& id) const {
  const Person* person = Find(UserKey(id));
  if (person == nullptr) return {};
  return person->Handles;
}

std::vector<const TopicCount*> PeopleTally::TopicsByPosts() const {
  std::vector<const TopicCount*> order;
  order.reserve(topics_.size());
  for (const TopicCount& topic : topics_) {
    order.push_back(&topic);
  }
  // Stable: equal posts keep the order of their first messages.
  std::stable_sort(order.begin(), order.end(),
                   [](const TopicCount* a, const TopicCount* b) { return a->Posts > b->Posts; });
  return order;
}

// Started counts the topics each starter's ID began. Replies sums the posts of each pair whose
// user is not that topic's starter, so a starter's posts in their own topic are not replies. A
// topic begun by A, with 3 posts from A and 2 from B, gives A one started topic and B 2 replies.
std::unordered_map<std::uint64_t, PeopleTally::TopicShare> PeopleTally::TopicShares() const {
  std::unordered_map<std::uint64_t, TopicShare> shares;
  std::vector<std::uint64_t> starters;
  starters.reserve(topics_.size());
  for (const TopicCount& topic : topics_) {
    starters.push_back(UserKey(topic.Starter));
    ++shares[starters.back()].Started;
  }
  for (const TopicPoster& pair : posters_) {
    if (pair.Topic != kNoTopic && pair.User != starters[pair.Topic]) {
      shares[pair.User].Replies += pair.Posts;
    }
  }
  return shares;
}

std::vector<std::pair<Period, std::int64_t>> PeopleTally::MonthsOf(const UserIdText& id) const {
  std::vector<std::pair<Period, std::int64_t>> months;
  const Person* person = Find(UserKey(id));
  if (person == nullptr) return months;
  for (const auto& [key, posts] : person->Months) {
    months.emplace_back(Period::FromKey(key), posts);
  }
  return months;
}

// Keeps each user's earliest month key and day by taking minimums, so message order does not
// matter. An undated message gives the day INT_MAX, which never lowers a kept day.
void FirstPosts::Add(const MessageRecord& message) {
  if (StatusOf(message) != MessageStatus::kCounted) {
    return;
  }
  const std::optional<RealDate> date = RealDateOf(message);
  const First first{.MonthKey = Period::Of(date, By::kMonth).Key(),
                    .Day = date ? DayNumber(*date) : INT_MAX};
  auto [at, added] = first_.try_emplace(UserKey(message.UserId), first);
  if (!added) {
    at->second.MonthKey = std::min(at->second.MonthKey, first.MonthKey);
    at->second.Day = std::min(at->second.Day, first.Day);
  }
}

void FirstPosts::Append(const FirstPosts& later) {
  for (const auto& [user, theirs] : later.first_) {
    auto [at, added] = first_.try_emplace(user, theirs);
    if (!added) {
      at->second.MonthKey = std::min(at->second.MonthKey, theirs.MonthKey);
      at->second.Day = std::min(at->second.Day, theirs.Day);
    }
  }
}

std::optional<Period> FirstPosts::FirstMonth(std::uint64_t key) const {
  const auto found = first_.find(key);
  if (found == first_.end()) return std::nullopt;
  return Period::FromKey(found->second.MonthKey);
}

// This is strictly before `day`; a user with only undated messages, at INT_MAX, never wrote
// before.
bool FirstPosts::WroteBefore(std::uint64_t key, int day) const {
  const auto found = first_.find(key);
  return found != first_.end() && found->second.Day < day;
}

// The share of all characters written by the top tenth of the figures, rounded up: 25 figures take
// the top 3, and 10 or fewer take the top 1. A zero total, which includes having no figures, gives
// 0.
double Top10Share(std::vector<std::int64_t> chars) {
  const std::int64_t total = std::accumulate(chars.begin(), chars.end(), std::int64_t{0});
  if (total == 0) return 0;
  const std::size_t top = (chars.size() + 9) / 10;
  std::partial_sort(chars.begin(), chars.begin() + static_cast<std::ptrdiff_t>(top), chars.end(),
                    std::greater<>());
  const std::int64_t share =
      std::accumulate(chars.begin(), chars.begin() + static_cast<std::ptrdiff_t>(top), std::int64_t{0});
  return static_cast<double>(share) / static_cast<double>(total);
}

// The Gini coefficient, G = Σᵢ Σⱼ |xᵢ − xⱼ| / (2·n²·mean), over the ordered
// pairs. With the figures sorted ascending (x₀ ≤ … ≤ xₙ₋₁), each xᵢ is the
// larger of i pairs and the smaller of n−1−i, so the double sum is
// 2·Σᵢ (2i − n + 1)·xᵢ, and with n·mean = Σ x, G = Σᵢ (2i − n + 1)·xᵢ / (n·Σ x)
// (the sorted-sum form of the mean absolute difference; see e.g. Damgaard &
// Weiner, "Describing inequality in plant size or fecundity", Ecology 2000).
// Summed in long double: each term is exact below 2^64, and the sum is a
// fraction's numerator, printed to three decimals.
double Gini(std::vector<std::int64_t> chars) {
  const std::int64_t total = std::accumulate(chars.begin(), chars.end(), std::int64_t{0});
  if (total == 0 || chars.empty()) return 0;
  std::sort(chars.begin(), chars.end());
  const auto n = static_cast<long double>(chars.size());
  long double sum = 0;
  // Figures 0 and 10 give n = 2 and a sum of −1·0 + 1·10 = 10, so G = 10 / (2·10) = 0.5; a single
  // figure always gives 0.
  for (std::size_t i = 0; i < chars.size(); ++i) {
    sum += (2 * static_cast<long double>(i) - n + 1) * static_cast<long double>(chars[i]);
  }
  return static_cast<double>(sum) / (static_cast<double>(n) * static_cast<double>(total));
}

namespace {

[[nodiscard]] std::vector<std::int64_t> CharsOf(const ForumTally& tally) {
  std::vector<std::int64_t> chars;
  chars.reserve(tally.Users().size());
  for (const UserTally* user : tally.Users()) {
    chars.push_back(user->CharCount);
  }
  return chars;
}

// Fills only Active, Top10Share and Gini, and the callers count New, Returning and Lapsed.
// Top10Share gets a copy of the figures, which are then moved into Gini.
[[nodiscard]] ActivityFigures FiguresOf(const ForumTally& tally) {
  ActivityFigures figures;
  figures.Active = static_cast<std::int64_t>(tally.Users().size());
  std::vector<std::int64_t> chars = CharsOf(tally);
  figures.Top10Share = Top10Share(chars);
  figures.Gini = Gini(std::move(chars));
  return figures;
}

// Whether a first month falls in `period` of `grain`.
[[nodiscard]] bool FirstIn(Period firstMonth, Period period, By grain) noexcept {
  // An unknown first month matches only an unknown period. By year, the first month's year is
  // compared with the period's year; any other grain needs the two periods to be equal.
  if (firstMonth.IsUnknown() || period.IsUnknown()) {
    return firstMonth.IsUnknown() && period.IsUnknown();
  }
  if (grain == By::kYear) {
    return firstMonth.FullYear() == period.FullYear();
  }
  return firstMonth == period;
}

}  // namespace

// Builds one row per tally, with of[i] as the period of periods[i]. New counts users whose first
// month falls in the period; the rest, including users that `first` does not know, count as
// Returning. Lapsed counts users of the previous period with a row who are missing now: with A, B
// and C before and B and D now, two have lapsed, and the first shown period has none.
std::vector<std::optional<ActivityFigures>> ActivityOf(std::span<const ForumTally* const> periods,
                                                       std::span<const Period> of, By grain,
                                                       const FirstPosts& first) {
  std::vector<std::optional<ActivityFigures>> rows;
  rows.reserve(periods.size());
  // The IDs of the previous period shown, for the lapsed.
  std::vector<std::uint64_t> before;
  for (std::size_t i = 0; i < periods.size(); ++i) {
    const ForumTally& tally = *periods[i];
    if (tally.Users().empty()) {
      // No counted message: no row, and the period is not shown.
      rows.emplace_back();
      // `before` is left as it was, so lapsing skips empty periods.
      continue;
    }
    ActivityFigures figures = FiguresOf(tally);
    std::vector<std::uint64_t> now;
    now.reserve(tally.Users().size());
    for (const UserTally* user : tally.Users()) {
      const std::uint64_t key = UserKey(user->UserId);
      now.push_back(key);
      const std::optional<Period> firstMonth = first.FirstMonth(key);
      if (firstMonth && FirstIn(*firstMonth, of[i], grain)) {
        ++figures.New;
      }
    }
    figures.Returning = figures.Active - figures.New;
    std::sort(now.begin(), now.end());
    std::vector<std::uint64_t> gone;
    // set_difference needs both lists sorted: now is sorted above, and before is the previous now.
    std::set_difference(before.begin(), before.end(), now.begin(), now.end(),
                        std::back_inserter(gone));
    figures.Lapsed = static_cast<std::int64_t>(gone.size());
    before = std::move(now);
    rows.emplace_back(figures);
  }
  return rows;
}

// Counts as new each user who did not write before `since`, including users that `first` does not
// know. Without `since` every user is new, so Returning is 0. Lapsed stays as FiguresOf leaves it.
ActivityFigures ActivityOfSpan(const ForumTally& whole, std::optional<int> since,
                               const FirstPosts& first) {
  ActivityFigures figures = FiguresOf(whole);
  for (const UserTally* user : whole.Users()) {
    const bool earlier = since && first.WroteBefore(UserKey(user->UserId), *since);
    figures.New += earlier ? 0 : 1;
  }
  figures.Returning = figures.Active - figures.New;
  return figures;
}

}  // namespace zunkaro
