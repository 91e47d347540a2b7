// The tallies of words and faces: per scope (the whole, a year, a month),
// each word's occurrences, the messages that hold it and its posters
// (distinct User-IDs), each user's occurrences of it, and the same of the
// faces; made from a log's messages (TallyWords), added log after log
// (Append), and read as the tables print them (WordRows, FaceRows,
// UserWordRows) and as a person's faces are shown (UserFaceRows).
//
// Memory: each word, face and User-ID is kept once (interned, an index of
// 32 bits); a scope keeps one entry of 16 bytes for each distinct (word,
// user) pair, in an open table at most three quarters full, so at most 43
// bytes a pair once the table has grown (64 in the worst case, just after
// it grows).
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "calendar/period.hpp"
#include "log/message_record.hpp"
#include "words/word_text.hpp"

namespace zunkaro {
class MessageStore;
}

namespace zunkaro::words {

// Which scopes a tally counts, and how it tells words.
struct WordPlan {
  WordSplit Split = WordSplit::kRuns;
  bool Whole = true;   // the whole of what is read
  bool Years = false;  // each year (and the unknown period)
  bool Months = false; // each month (and the unknown period)
  friend bool operator==(const WordPlan&, const WordPlan&) = default;
};

// Strings kept once each, numbered in the order they came.
class Interned {
 public:
  // The number of `text`, which is kept if it is new.
  std::uint32_t Add(std::string_view text);
  // The number of `text`, if it is kept.
  [[nodiscard]] std::optional<std::uint32_t> Find(std::string_view text) const;
  [[nodiscard]] std::string_view operator[](std::uint32_t id) const noexcept { return *texts_[id]; }
  [[nodiscard]] std::uint32_t Size() const noexcept { return static_cast<std::uint32_t>(texts_.size()); }
  [[nodiscard]] std::size_t Bytes() const noexcept;

 private:
  // Looked up by a string_view, with no string made for it.
  struct Hash {
    using is_transparent = void;
    [[nodiscard]] std::size_t operator()(std::string_view text) const noexcept {
      return std::hash<std::string_view>{}(text);
    }
  };
  std::unordered_map<std::string, std::uint32_t, Hash, std::equal_to<>> ids_;
  std::vector<const std::string*> texts_;
};

// One user's use of one word (or face) in a scope.
struct PairCount {
  std::uint32_t Count = 0;     // occurrences
  std::uint32_t Messages = 0;  // messages that hold it
};

// (user, word) → PairCount, in an open table.
class PairTable {
 public:
  void Add(std::uint32_t user, std::uint32_t word, PairCount add);
  [[nodiscard]] std::size_t Size() const noexcept { return size_; }
  [[nodiscard]] std::size_t Bytes() const noexcept { return slots_.capacity() * sizeof(Slot); }
  // Calls use(user, word, count) for each pair, in no order.
  template <typename Use>
  void Each(const Use& use) const {
    for (const Slot& slot : slots_) {
      if (slot.Key != kEmpty) use(static_cast<std::uint32_t>(slot.Key >> 32), static_cast<std::uint32_t>(slot.Key), slot.Count);
    }
  }

 private:
  static constexpr std::uint64_t kEmpty = UINT64_MAX;
  struct Slot {
    std::uint64_t Key = kEmpty;  // user << 32 | word
    PairCount Count;
  };
  void Grow();
  std::vector<Slot> slots_;
  std::size_t size_ = 0;
};

// The words and faces of one scope.
struct WordScope {
  PairTable Words;
  PairTable Faces;
};

// A row of the words or faces table.
struct WordRow {
  std::string Text;  // UTF-8
  std::int64_t Count = 0;
  std::int64_t Messages = 0;
  std::int64_t Posters = 0;
  FaceKind Kind = FaceKind::kFace;  // of a face
};

// A row of the faces table.
using FaceRow = WordRow;

// A word of a user's own (--table=user-words).
struct UserWordRow {
  std::string Word;  // UTF-8
  std::int64_t Count = 0;
  double Score = 0;  // G², unrounded
};

// A user's own words, up to this many.
inline constexpr std::size_t kUserWordsShown = 10;
// The faces a person uses most, as the window and the page show them.
inline constexpr std::size_t kUserFacesShown = 5;

// The log-likelihood of a word of a user against the rest: a and b its
// occurrences by the user and by the others, c and d all word occurrences
// of the user and of the others. A term whose count is 0 is 0.
[[nodiscard]] double LogLikelihood(std::int64_t a, std::int64_t b, std::int64_t c, std::int64_t d) noexcept;

// The words (UTF-8) that no table shows: with --pseudonymize, the folded
// handles (FoldedHandle) of every user.
using LeftOut = std::unordered_set<std::string>;

// A handle (Shift-JIS, as the log has it) as words are: NFKC-folded, its
// ASCII letters lower-cased, UTF-8, without trailing spaces.
[[nodiscard]] std::string FoldedHandle(std::string_view sjis);

class WordTallies {
 public:
  explicit WordTallies(const WordPlan& plan) : plan_(plan) {}

  [[nodiscard]] const WordPlan& Plan() const noexcept { return plan_; }

  // Counts one message: its User-ID and handle, and what `reader` read of
  // its text. The caller passes only the messages that count (neither
  // deleted by their poster nor by the SYSOP).
  void Add(const MessageRecord& message, const MessageReader& reader);

  // Adds another tally of the same plan, read after this one.
  void Append(const WordTallies& other);

  // The scope of `period` (none: the whole); null when it holds nothing.
  [[nodiscard]] const WordScope* Scope(std::optional<Period> period) const noexcept;

  // The words of a scope, by count, messages, then the word by code point;
  // the first `top` (0: all), `leftOut` left out.
  [[nodiscard]] std::vector<WordRow> WordRows(const WordScope& scope, std::size_t top,
                                              const LeftOut* leftOut = nullptr) const;
  // The faces, in the same order.
  [[nodiscard]] std::vector<FaceRow> FaceRows(const WordScope& scope, std::size_t top) const;
  // Each user's own words (up to kUserWordsShown), for each of `userIds`
  // in turn (8 bytes each, as the log has them): none for a user with none.
  [[nodiscard]] std::vector<std::vector<UserWordRow>> UserWordRows(const WordScope& scope,
                                                                   std::span<const std::string_view> userIds,
                                                                   const LeftOut* leftOut = nullptr) const;
  // The faces of each of `userIds` in turn, in the order of FaceRows, the
  // first `top` (0: all); Posters is 1.
  [[nodiscard]] std::vector<std::vector<FaceRow>> UserFaceRows(const WordScope& scope,
                                                               std::span<const std::string_view> userIds,
                                                               std::size_t top) const;

  // The folded handles of every user counted, for --pseudonymize: made at
  // the first call (from any thread at once), kept until a new handle is
  // counted (Add, Append), which no call may overlap.
  [[nodiscard]] const LeftOut& Handles() const;

  // The memory it holds, and its distinct (word, user) pairs over its scopes.
  [[nodiscard]] std::size_t Bytes() const noexcept;
  [[nodiscard]] std::size_t WordPairs() const noexcept;

 private:
  void AddTo(WordScope& scope, std::uint32_t user);
  [[nodiscard]] std::vector<WordRow> Rows(const PairTable& pairs, const Interned& texts, std::size_t top,
                                          const LeftOut* leftOut, bool faces) const;

  WordPlan plan_;
  Interned words_;
  Interned faces_;
  std::vector<FaceKind> faceKinds_;  // by face
  Interned users_;                   // User-IDs
  std::unordered_set<std::string> handles_;  // Shift-JIS, as the messages have them
  struct FoldedHandles {
    std::once_flag Made;
    LeftOut Folded;
  };
  mutable std::unique_ptr<FoldedHandles> folded_ = std::make_unique<FoldedHandles>();
  std::optional<WordScope> whole_;
  std::map<std::uint32_t, WordScope> periods_;  // by Period::Key
  // The message being counted: its words and faces as numbers, sorted.
  std::vector<std::uint32_t> wordIds_;
  std::vector<std::uint32_t> faceIds_;
};

// The words and faces of the counted messages of `store` (a log's, of its
// date range), as `plan` asks. Each thread reads with its own reader.
[[nodiscard]] WordTallies TallyWords(const MessageStore& store, const WordPlan& plan);

}  // namespace zunkaro::words
