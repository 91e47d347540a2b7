// The messages of a log themselves, kept when a run asks for them: each
// one's fields, title and text (message_text.hpp) in the Shift-JIS bytes
// the engine reads, and their folded copy for search (fold.hpp). Compact:
// one fixed entry a message and two pools of bytes, the folded copy left
// out where it is the same bytes as the text (a text of kanji, kana and
// lower-case ASCII). Each message's text comes before its title.
//
// The bound: at most 2.5 times the Shift-JIS bytes of the messages and 32
// bytes a message, whatever they hold. A folded copy may be larger than its
// text (a half-width kana folds to a full-width one of two bytes, "㍍" to
// five kana): one that is larger by more than kFoldedGrowth bytes is not
// kept, and that message is folded again whenever it is searched.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "log/header_line.hpp"
#include "log/message_record.hpp"
#include "messages/query.hpp"

namespace zunkaro {

class MessageStore {
 public:
  // A store without the folded copy, for reading only: its folded title
  // and text are empty.
  explicit MessageStore(bool folded = true) noexcept : foldedKept_(folded) {}

  // Keeps `message`, the `slot`th of its log (from 0), with its title as
  // kept (KeptTitle) and its text.
  void Add(const MessageRecord& message, std::uint32_t slot, std::string_view title,
           std::string_view text, HeaderShape shape = {});

  // Where the next message's text is built, after the messages kept
  // (TextBuilder): then kept with its message by AddPending, or dropped.
  [[nodiscard]] std::string& Pending() noexcept { return bytes_; }
  // Keeps `message` with the text built in Pending() since the last one,
  // unless `only` is given and does not match it (then the text is
  // dropped). Whether it was kept.
  bool AddPending(const MessageRecord& message, HeaderShape shape, std::uint32_t slot, std::string_view title,
                  const Query* only = nullptr);
  // Drops the text built in Pending() since the last message kept.
  void DropPending() { bytes_.resize(Size() == 0 ? 0 : entries_.back().End); }

  [[nodiscard]] std::size_t Size() const noexcept { return entries_.size(); }
  [[nodiscard]] bool Empty() const noexcept { return entries_.empty(); }

  // The `i`th message kept, in log order.
  [[nodiscard]] MessageRecord Record(std::size_t i) const noexcept;
  [[nodiscard]] std::uint32_t Slot(std::size_t i) const noexcept { return entries_[i].Slot; }
  [[nodiscard]] HeaderShape Shape(std::size_t i) const noexcept {
    return {.Long = entries_[i].LongHeader, .Second = entries_[i].Second};
  }
  [[nodiscard]] std::string_view Title(std::size_t i) const noexcept;
  [[nodiscard]] std::string_view Text(std::size_t i) const noexcept;
  // The folded title and text of the `i`th message: in the store, or, for
  // one whose folded copy is not kept, folded now into `scratch`.
  struct FoldedParts {
    std::string_view Title;
    std::string_view Text;
  };
  [[nodiscard]] FoldedParts Folded(std::size_t i, std::string& scratch) const;
  // Whether the folded copy of the `i`th message is kept, or made when asked.
  [[nodiscard]] bool FoldedKept(std::size_t i) const noexcept { return entries_[i].Folding != Fold::kLater; }

  // How many bytes a message's folded title and text may take beyond its
  // own and still be kept.
  static constexpr std::size_t kFoldedGrowth = 24;

  // The same store without the messages whose slot `leftOut` marks.
  [[nodiscard]] MessageStore Without(const std::vector<bool>& leftOut) const;

  // The bytes it holds.
  [[nodiscard]] std::size_t Bytes() const noexcept {
    return entries_.capacity() * sizeof(Entry) + bytes_.capacity() + folded_.capacity();
  }

  // Gives back what was reserved beyond an eighth of what is held.
  void Trim();

 private:
  enum class Fold : std::uint8_t {
    kSame,   // the folded copy is the text and title themselves
    kKept,   // in folded_
    kLater,  // not kept: folded when asked
  };
  struct Entry {
    std::int64_t Chars;
    std::uint64_t End;        // of its text and title in bytes_
    std::uint64_t FoldedEnd;  // of its folded text and title in folded_
    std::int32_t Number;
    std::uint32_t Slot;
    std::array<char, kUserIdBytes> UserId;
    std::array<char, kHandleBytes> Handle;
    std::int8_t Year, Month, Day, Hour, Minute;
    std::uint8_t Flags;
    std::uint8_t TitleBytes;
    Fold Folding;
    std::uint16_t FoldedTitleBytes;
    bool LongHeader;             // HeaderShape, in what the fields above leave
    std::int32_t Second;
  };
  static_assert(sizeof(Entry) <= 72);
  [[nodiscard]] std::uint64_t Start(std::size_t i) const noexcept { return i == 0 ? 0 : entries_[i - 1].End; }
  [[nodiscard]] std::string_view FoldedTitle(std::size_t i) const noexcept;
  [[nodiscard]] std::string_view FoldedText(std::size_t i) const noexcept;
  [[nodiscard]] std::uint64_t FoldedStart(std::size_t i) const noexcept {
    return i == 0 ? 0 : entries_[i - 1].FoldedEnd;
  }

  std::vector<Entry> entries_;
  std::string bytes_;
  std::string folded_;
  bool foldedKept_ = true;
};

}  // namespace zunkaro
