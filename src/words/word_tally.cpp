/*
 * Counts, per scope, how often each user uses each word and face, and turns those counts into
 * table rows. TallyWords reads each counted message with a per-thread reader and hands it to
 * WordTallies::Add. Add interns the words, faces and User-ID as 32-bit numbers, then adds each
 * distinct (user, word) and (user, face) pair of the message to the whole scope and to its year or
 * month scope, as the plan asks. Append merges another tally by renumbering its strings into this
 * one's. Rows sums a scope's pairs per text and sorts them, and UserWordRows scores a user's words
 * by log-likelihood against everyone else.
 */
#include "words/word_tally.hpp"

#include <algorithm>
#include <cmath>
#include <utility>

#include "core/mix.hpp"
#include "messages/fold.hpp"
#include "messages/message_store.hpp"
#include "words/char_classes.hpp"

namespace zunkaro::words {
namespace {

// A sum that stays in 32 bits: no user writes one word four billion times
// in one scope, and should one, the figure stops there rather than wrap.
[[nodiscard]] constexpr std::uint32_t Sum(std::uint32_t a, std::uint32_t b) noexcept {
  // Tests for overflow without computing a + b: with a = 4294967290 and b = 10, 10 > 5, so the
  // result stays at UINT32_MAX.
  return b > UINT32_MAX - a ? UINT32_MAX : a + b;
}

// Numbers, sorted, as (number, how many times) in `runs`.
void CountRuns(std::vector<std::uint32_t>& ids, std::vector<std::pair<std::uint32_t, std::uint32_t>>& runs) {
  // Sorts the caller's vector in place: {7, 3, 7, 7} becomes {3, 7, 7, 7} and gives the runs (3,
  // 1) and (7, 3).
  std::sort(ids.begin(), ids.end());
  runs.clear();
  for (std::size_t i = 0; i < ids.size();) {
    std::size_t j = i + 1;
    while (j < ids.size() && ids[j] == ids[i]) ++j;
    runs.emplace_back(ids[i], static_cast<std::uint32_t>(j - i));
    i = j;
  }
}

// Rows by count descending, then messages descending, then the text by
// code point (UTF-8 bytes compare in code point order).
[[nodiscard]] bool ComesBefore(const WordRow& x, const WordRow& y) noexcept {
  if (x.Count != y.Count) return x.Count > y.Count;
  if (x.Messages != y.Messages) return x.Messages > y.Messages;
  return x.Text < y.Text;
}

}  // namespace

std::uint32_t Interned::Add(std::string_view text) {
  // The transparent hash lets a hit cost no string; only a new text is copied into the map. texts_
  // points at the map's own key, which keeps its address across rehashing, so ids index texts_ as
  // long as the map lives.
  if (const auto found = ids_.find(text); found != ids_.end()) return found->second;
  const auto [at, added] = ids_.try_emplace(std::string(text), static_cast<std::uint32_t>(texts_.size()));
  if (added) texts_.push_back(&at->first);
  return at->second;
}

std::optional<std::uint32_t> Interned::Find(std::string_view text) const {
  const auto at = ids_.find(text);
  if (at == ids_.end()) return std::nullopt;
  return at->second;
}

// Only an estimate: a string whose capacity is above 15 is counted as owning a heap buffer of
// capacity plus terminator, and a shorter one as held inside the string.
std::size_t Interned::Bytes() const noexcept {
  // A node of the map: its string, number and link, and the string's bytes
  // beyond what it holds in itself; a bucket; a pointer in the list.
  std::size_t bytes = ids_.bucket_count() * sizeof(void*) + texts_.capacity() * sizeof(void*);
  for (const auto& [text, id] : ids_) {
    bytes += sizeof(std::pair<const std::string, std::uint32_t>) + 2 * sizeof(void*);
    if (text.capacity() > 15) bytes += text.capacity() + 1;
  }
  return bytes;
}

void PairTable::Add(std::uint32_t user, std::uint32_t word, PairCount add) {
  // Grows before inserting so the table stays at most three quarters full. An empty table grows to
  // 16 first, so the mask is valid. With 16 slots and 12 used, 13 * 4 = 52 > 48, so it doubles to
  // 32.
  if ((size_ + 1) * 4 > slots_.size() * 3) Grow();
  const std::uint64_t key = static_cast<std::uint64_t>(user) << 32 | word;
  const std::size_t mask = slots_.size() - 1;
  // Linear probing from the mixed key. The loop ends because at least a quarter of the slots are
  // empty.
  for (std::size_t i = Mix(key) & mask;; i = (i + 1) & mask) {
    Slot& slot = slots_[i];
    if (slot.Key == key) {
      slot.Count.Count = Sum(slot.Count.Count, add.Count);
      slot.Count.Messages = Sum(slot.Count.Messages, add.Messages);
      return;
    }
    if (slot.Key == kEmpty) {
      slot.Key = key;
      slot.Count = add;
      ++size_;
      return;
    }
  }
}

void PairTable::Grow() {
  // Sizes are 16 times a power of two, so `& mask` is a modulo. Old keys are distinct, so each is
  // placed in the first empty slot with no equality test, and size_ is unchanged.
  std::vector<Slot> old = std::exchange(slots_, std::vector<Slot>(slots_.empty() ? 16 : slots_.size() * 2));
  const std::size_t mask = slots_.size() - 1;
  for (const Slot& slot : old) {
    if (slot.Key == kEmpty) continue;
    std::size_t i = Mix(slot.Key) & mask;
    while (slots_[i].Key != kEmpty) i = (i + 1) & mask;
    slots_[i] = slot;
  }
}

// e1 and e2 are the occurrences expected of the user and of the others if the word were spread
// evenly. With a = 10, b = 10, c = 100 and d = 900, e1 = 2 and e2 = 18, and G² = 2(10 ln 5 + 10
// ln(10/18)) ≈ 20.43.
double LogLikelihood(std::int64_t a, std::int64_t b, std::int64_t c, std::int64_t d) noexcept {
  const double all = static_cast<double>(c) + static_cast<double>(d);
  const double both = static_cast<double>(a) + static_cast<double>(b);
  const double e1 = static_cast<double>(c) * both / all;
  const double e2 = static_cast<double>(d) * both / all;
  const auto term = [](std::int64_t count, double expected) {
    return count == 0 ? 0.0 : static_cast<double>(count) * std::log(static_cast<double>(count) / expected);
  };
  return 2 * (term(a, e1) + term(b, e2));
}

std::string FoldedHandle(std::string_view sjis) {
  while (!sjis.empty() && sjis.back() == ' ') sjis.remove_suffix(1);
  std::u32string text;
  FoldedCodePoints(sjis, text);
  for (char32_t& c : text) c = AsciiLower(c);
  std::string utf8;
  AppendUtf8(text, utf8);
  return utf8;
}

void WordTallies::Add(const MessageRecord& message, const MessageReader& reader) {
  // A once_flag cannot be reset, so a new handle replaces the whole FoldedHandles, and the next
  // Handles call folds every handle again.
  if (handles_.emplace(message.Handle.data(), kHandleBytes).second) {
    folded_ = std::make_unique<FoldedHandles>();  // a new handle: folded anew when asked
  }
  const std::uint32_t user = users_.Add(View(message.UserId));
  wordIds_.clear();
  // Kept in read order with repeats; AddTo turns the repeats into occurrence counts.
  for (const std::string_view word : reader.Words()) wordIds_.push_back(words_.Add(word));
  faceIds_.clear();
  for (const Face& face : reader.Faces()) {
    const std::uint32_t id = faces_.Add(face.Text);
    // A new face gets the next id, which equals faceKinds_.size(). Only the kind seen first is
    // recorded for a text.
    if (id == faceKinds_.size()) faceKinds_.push_back(face.Kind);
    faceIds_.push_back(id);
  }
  // Reached after the user and handle are interned, so users_ can hold users with no pairs in any
  // scope.
  if (wordIds_.empty() && faceIds_.empty()) return;
  if (plan_.Whole) {
    if (!whole_) whole_.emplace();
    AddTo(*whole_, user);
  }
  if (plan_.Years) AddTo(periods_[Period::Of(message, By::kYear).Key()], user);
  if (plan_.Months) AddTo(periods_[Period::Of(message, By::kMonth).Key()], user);
}

void WordTallies::AddTo(WordScope& scope, std::uint32_t user) {
  // Each word once a message, with its occurrences in it.
  thread_local std::vector<std::pair<std::uint32_t, std::uint32_t>> runs;
  // Copied because CountRuns sorts, and AddTo runs once for each planned scope. Each distinct word
  // adds Messages = 1 for this message.
  std::vector<std::uint32_t> ids = wordIds_;
  CountRuns(ids, runs);
  for (const auto& [word, n] : runs) scope.Words.Add(user, word, PairCount{.Count = n, .Messages = 1});
  ids = faceIds_;
  CountRuns(ids, runs);
  for (const auto& [face, n] : runs) scope.Faces.Add(user, face, PairCount{.Count = n, .Messages = 1});
}

void WordTallies::Append(const WordTallies& other) {
  // The other's numbers as this one's.
  const auto remap = [](Interned& into, const Interned& from) {
    // ids[i] is this tally's number for the other's string i. If the other's "猫" is 0 and this
    // tally has it as 5, ids[0] = 5.
    std::vector<std::uint32_t> ids(from.Size());
    for (std::uint32_t i = 0; i < from.Size(); ++i) ids[i] = into.Add(from[i]);
    return ids;
  };
  const std::vector<std::uint32_t> users = remap(users_, other.users_);
  const std::vector<std::uint32_t> words = remap(words_, other.words_);
  const std::vector<std::uint32_t> faces = remap(faces_, other.faces_);
  for (std::uint32_t i = 0; i < other.faces_.Size(); ++i) {
    // Faces new to this tally get ids in increasing order during remap, so each kind is appended
    // at its own id.
    if (faces[i] == faceKinds_.size()) faceKinds_.push_back(other.faceKinds_[i]);
  }
  handles_.insert(other.handles_.begin(), other.handles_.end());
  // Replaced on every Append, not only when a handle is new, so the folded handles are made again
  // when next asked for.
  folded_ = std::make_unique<FoldedHandles>();
  const auto add = [&](WordScope& into, const WordScope& from) {
    from.Words.Each([&](std::uint32_t user, std::uint32_t word, PairCount count) {
      into.Words.Add(users[user], words[word], count);
    });
    from.Faces.Each([&](std::uint32_t user, std::uint32_t face, PairCount count) {
      into.Faces.Add(users[user], faces[face], count);
    });
  };
  if (other.whole_) {
    if (!whole_) whole_.emplace();
    add(*whole_, *other.whole_);
  }
  // Pairs present in both tallies merge through PairTable::Add, whose sums stop at UINT32_MAX.
  for (const auto& [key, scope] : other.periods_) add(periods_[key], scope);
}

const WordScope* WordTallies::Scope(std::optional<Period> period) const noexcept {
  if (!period) return whole_ ? &*whole_ : nullptr;
  const auto at = periods_.find(period->Key());
  return at == periods_.end() ? nullptr : &at->second;
}

std::vector<WordRow> WordTallies::Rows(const PairTable& pairs, const Interned& texts, std::size_t top,
                                       const LeftOut* leftOut, bool faces) const {
  // Indexed by text id. Each slot is one (user, id) pair, so Posters counts distinct users.
  std::vector<WordRow> all(texts.Size());
  pairs.Each([&](std::uint32_t /*user*/, std::uint32_t id, PairCount count) {
    WordRow& row = all[id];
    row.Count += count.Count;
    row.Messages += count.Messages;
    ++row.Posters;
  });
  std::vector<WordRow> rows;
  for (std::uint32_t id = 0; id < all.size(); ++id) {
    WordRow& row = all[id];
    // Texts are interned across all scopes, so a text absent from this scope has a count of 0 here
    // and is skipped.
    if (row.Count == 0) continue;
    row.Text = texts[id];
    if (faces) row.Kind = faceKinds_[id];
    if (leftOut != nullptr && leftOut->contains(row.Text)) continue;
    rows.push_back(std::move(row));
  }
  // Only the first `top` rows are ordered, and the rest are dropped. top = 0, or a top at least as
  // large as the row count, sorts every row.
  if (top != 0 && top < rows.size()) {
    std::partial_sort(rows.begin(), rows.begin() + static_cast<std::ptrdiff_t>(top), rows.end(), ComesBefore);
    rows.resize(top);
  } else {
    std::sort(rows.begin(), rows.end(), ComesBefore);
  }
  return rows;
}

std::vector<WordRow> WordTallies::WordRows(const WordScope& scope, std::size_t top, const LeftOut* leftOut) const {
  return Rows(scope.Words, words_, top, leftOut, false);
}

std::vector<FaceRow> WordTallies::FaceRows(const WordScope& scope, std::size_t top) const {
  return Rows(scope.Faces, faces_, top, nullptr, true);
}

std::vector<std::vector<UserWordRow>> WordTallies::UserWordRows(const WordScope& scope,
                                                                std::span<const std::string_view> userIds,
                                                                const LeftOut* leftOut) const {
  // Which words are left out.
  std::vector<bool> out(words_.Size(), false);
  if (leftOut != nullptr) {
    // A std::string is built because LeftOut is looked up by its key type.
    for (std::uint32_t id = 0; id < words_.Size(); ++id) out[id] = leftOut->contains(std::string(words_[id]));
  }
  // Each word's occurrences and each user's, and all of them.
  std::vector<std::int64_t> wordTotal(words_.Size(), 0);
  std::vector<std::int64_t> userTotal(users_.Size(), 0);
  std::int64_t total = 0;
  // Which of `userIds` each user is, if any.
  constexpr std::uint32_t kNotAsked = UINT32_MAX;
  std::vector<std::uint32_t> asked(users_.Size(), kNotAsked);
  for (std::uint32_t k = 0; k < userIds.size(); ++k) {
    if (const std::optional<std::uint32_t> user = users_.Find(userIds[k])) asked[*user] = k;
  }
  std::vector<std::vector<std::pair<std::uint32_t, std::int64_t>>> own(userIds.size());
  scope.Words.Each([&](std::uint32_t user, std::uint32_t word, PairCount count) {
    if (out[word]) return;
    wordTotal[word] += count.Count;
    userTotal[user] += count.Count;
    total += count.Count;
    // Totals include every word that is not left out, but only words the user wrote at least twice
    // become candidates.
    if (asked[user] != kNotAsked && count.Count >= 2) own[asked[user]].emplace_back(word, count.Count);
  });
  std::vector<std::vector<UserWordRow>> rows(userIds.size());
  for (std::uint32_t user = 0; user < users_.Size(); ++user) {
    if (asked[user] == kNotAsked) continue;
    const std::int64_t c = userTotal[user];
    const std::int64_t d = total - c;
    // A user who wrote every counted occurrence has nothing to compare against and gets an empty
    // list.
    if (d == 0) continue;
    std::vector<UserWordRow>& list = rows[asked[user]];
    for (const auto& [word, a] : own[asked[user]]) {
      const std::int64_t b = wordTotal[word] - a;
      // Used more by the user than by the rest: a/c > b/d.
      if (static_cast<long double>(a) * static_cast<long double>(d) <= static_cast<long double>(b) * static_cast<long double>(c)) continue;
      list.push_back(UserWordRow{.Word = std::string(words_[word]), .Count = a, .Score = LogLikelihood(a, b, c, d)});
    }
    const auto before = [](const UserWordRow& x, const UserWordRow& y) {
      if (x.Score != y.Score) return x.Score > y.Score;
      if (x.Count != y.Count) return x.Count > y.Count;
      return x.Word < y.Word;
    };
    const std::size_t shown = std::min(list.size(), kUserWordsShown);
    std::partial_sort(list.begin(), list.begin() + static_cast<std::ptrdiff_t>(shown), list.end(), before);
    list.resize(shown);
  }
  return rows;
}

const LeftOut& WordTallies::Handles() const {
  // The flag lives inside folded_. Concurrent first callers wait for one fold, and Add or Append
  // must not run meanwhile, since they replace folded_.
  std::call_once(folded_->Made, [this] {
    for (const std::string& handle : handles_) folded_->Folded.insert(FoldedHandle(handle));
  });
  return folded_->Folded;
}

std::size_t WordTallies::Bytes() const noexcept {
  std::size_t bytes = words_.Bytes() + faces_.Bytes() + users_.Bytes() + faceKinds_.capacity();
  const auto scope = [](const WordScope& s) { return sizeof(WordScope) + s.Words.Bytes() + s.Faces.Bytes(); };
  if (whole_) bytes += scope(*whole_);
  // Each map node is estimated at four pointers beyond its scope.
  for (const auto& [key, s] : periods_) bytes += scope(s) + 4 * sizeof(void*);
  for (const std::string& handle : handles_) bytes += sizeof(std::string) + 2 * sizeof(void*) + handle.capacity();
  return bytes;
}

std::size_t WordTallies::WordPairs() const noexcept {
  std::size_t pairs = whole_ ? whole_->Words.Size() : 0;
  for (const auto& [key, s] : periods_) pairs += s.Words.Size();
  return pairs;
}

std::vector<std::vector<FaceRow>> WordTallies::UserFaceRows(const WordScope& scope,
                                                             std::span<const std::string_view> userIds,
                                                             std::size_t top) const {
  constexpr std::uint32_t kNotAsked = UINT32_MAX;
  std::vector<std::uint32_t> asked(users_.Size(), kNotAsked);
  for (std::uint32_t k = 0; k < userIds.size(); ++k) {
    if (const std::optional<std::uint32_t> user = users_.Find(userIds[k])) asked[*user] = k;
  }
  std::vector<std::vector<FaceRow>> rows(userIds.size());
  scope.Faces.Each([&](std::uint32_t user, std::uint32_t face, PairCount count) {
    if (asked[user] == kNotAsked) return;
    // Each pair belongs to a single user, so Posters is 1. Rows arrive in table order and are
    // sorted below.
    rows[asked[user]].push_back(FaceRow{.Text = std::string(faces_[face]),
                                        .Count = count.Count,
                                        .Messages = count.Messages,
                                        .Posters = 1,
                                        .Kind = faceKinds_[face]});
  });
  for (std::vector<FaceRow>& own : rows) {
    std::sort(own.begin(), own.end(), ComesBefore);
    if (top != 0 && own.size() > top) own.resize(top);
  }
  return rows;
}

WordTallies TallyWords(const MessageStore& store, const WordPlan& plan) {
  // One reader of each split kind per thread, made on first use and reused by later calls on that
  // thread.
  thread_local std::unique_ptr<MessageReader> runs;
  thread_local std::unique_ptr<MessageReader> mecab;
  std::unique_ptr<MessageReader>& reader = plan.Split == WordSplit::kMecab ? mecab : runs;
  if (!reader) reader = std::make_unique<MessageReader>(plan.Split);
  WordTallies tallies(plan);
  for (std::size_t i = 0; i < store.Size(); ++i) {
    const MessageRecord message = store.Record(i);
    if (StatusOf(message) != MessageStatus::kCounted) continue;
    reader->Read(store.Text(i));
    tallies.Add(message, *reader);
  }
  return tallies;
}

}  // namespace zunkaro::words
