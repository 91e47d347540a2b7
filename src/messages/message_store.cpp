/*
 * Keeps each message's text and then its title back to back in bytes_. Where folding changes them,
 * their folded bytes go in folded_, and each entry records where its bytes end in both. AddPending
 * closes an entry over text the caller has just appended, and drops it again when a query rejects
 * it. Readers cut views from those end offsets, refolding where no copy was kept, and Without
 * copies the kept entries into a new store.
 */
#include "messages/message_store.hpp"

#include <cstring>

#include "messages/fold.hpp"

namespace zunkaro {

// The text goes in first because AddPending reads the message's text as everything bytes_ holds
// past the previous entry's end. Its result is dropped.
void MessageStore::Add(const MessageRecord& message, std::uint32_t slot, std::string_view title,
                       std::string_view text, HeaderShape shape) {
  bytes_ += text;
  (void)AddPending(message, shape, slot, title);
}

bool MessageStore::AddPending(const MessageRecord& message, HeaderShape shape, std::uint32_t slot,
                              std::string_view title, const Query* only) {
  const std::uint64_t start = Size() == 0 ? 0 : entries_.back().End;
  const std::uint64_t foldedStart = Size() == 0 ? 0 : entries_.back().FoldedEnd;
  Entry entry{};
  entry.Chars = message.CharCount;
  entry.Number = message.Number;
  entry.Slot = slot;
  std::memcpy(entry.UserId.data(), message.UserId.data(), kUserIdBytes);
  std::memcpy(entry.Handle.data(), message.Handle.data(), kHandleBytes);
  entry.Year = message.Year;
  entry.Month = message.Month;
  entry.Day = message.Day;
  entry.Hour = message.Hour;
  entry.Minute = message.Minute;
  entry.Flags = message.Flags;
  entry.LongHeader = shape.Long;
  entry.Second = shape.Second;
  // A title is what one read of a header line holds past its columns.
  entry.TitleBytes = static_cast<std::uint8_t>(title.size());
  const std::string_view text = std::string_view(bytes_).substr(start);
  // This is the cheap test on the raw bytes, before any folding. A rejected message's text is cut
  // off again, leaving bytes_ as it was.
  if (only != nullptr && !only->MayMatch(title, text)) {
    bytes_.resize(start);
    return false;
  }
  entry.Folding = Fold::kSame;
  if (foldedKept_) {
    // Folded once: a part that folds to itself is copied only when the
    // other does not.
    const bool textFolded = AppendFoldedUnlessSame(text, folded_);
    const std::size_t textEnd = folded_.size();
    const bool titleFolded = AppendFoldedUnlessSame(title, folded_);
    if (textFolded || titleFolded) {
      entry.Folding = Fold::kKept;
      entry.FoldedTitleBytes = static_cast<std::uint16_t>(titleFolded ? folded_.size() - textEnd : title.size());
      // A text that folds to itself appended nothing, so textEnd equals foldedStart and the raw
      // text goes in there, ahead of the folded title. A text abc and a title folding to 5 bytes
      // give abc and then those 5 bytes, with FoldedTitleBytes 5.
      if (!textFolded) folded_.insert(textEnd, text);
      if (!titleFolded) folded_ += title;
    }
  }
  if (only != nullptr) {
    // With kSame the raw parts are the folded ones. Otherwise the entry's folded bytes run from
    // foldedStart to the end of folded_, and the title is the last FoldedTitleBytes of them.
    const std::string_view foldedText =
        entry.Folding == Fold::kSame ? text : std::string_view(folded_).substr(foldedStart, folded_.size() - foldedStart - entry.FoldedTitleBytes);
    const std::string_view foldedTitle =
        entry.Folding == Fold::kSame ? title : std::string_view(folded_).substr(folded_.size() - entry.FoldedTitleBytes);
    // A rejected message leaves both strings as they were before it.
    if (!only->Matches(foldedTitle, foldedText)) {
      bytes_.resize(start);
      folded_.resize(foldedStart);
      return false;
    }
  }
  // A folded copy much larger than the message stays out of the store (its
  // bound holds whatever the messages hold).
  if (entry.Folding == Fold::kKept && folded_.size() - foldedStart > text.size() + title.size() + kFoldedGrowth) {
    folded_.resize(foldedStart);
    entry.Folding = Fold::kLater;
    entry.FoldedTitleBytes = 0;
  }
  // The title is added only after the query's checks, so every entry ends with it. A kSame entry's
  // FoldedEnd equals the previous one.
  bytes_ += title;
  entry.End = bytes_.size();
  entry.FoldedEnd = folded_.size();
  entries_.push_back(entry);
  return true;
}

MessageRecord MessageStore::Record(std::size_t i) const noexcept {
  const Entry& e = entries_[i];
  MessageRecord m;
  m.Number = e.Number;
  std::memcpy(m.UserId.data(), e.UserId.data(), kUserIdBytes);
  std::memcpy(m.Handle.data(), e.Handle.data(), kHandleBytes);
  m.Year = e.Year;
  m.Month = e.Month;
  m.Day = e.Day;
  m.Hour = e.Hour;
  m.Minute = e.Minute;
  m.CharCount = e.Chars;
  m.Flags = static_cast<MessageFlags>(e.Flags);
  return m;
}

std::string_view MessageStore::Title(std::size_t i) const noexcept {
  return std::string_view(bytes_).substr(entries_[i].End - entries_[i].TitleBytes, entries_[i].TitleBytes);
}

std::string_view MessageStore::Text(std::size_t i) const noexcept {
  const std::uint64_t from = Start(i);
  return std::string_view(bytes_).substr(from, entries_[i].End - entries_[i].TitleBytes - from);
}

// The pair is title, then text. A kLater entry is refolded into scratch, so its views last only
// until scratch next changes.
MessageStore::FoldedParts MessageStore::Folded(std::size_t i, std::string& scratch) const {
  if (entries_[i].Folding != Fold::kLater) return {FoldedTitle(i), FoldedText(i)};
  // Each folded as a whole, as when it was kept.
  scratch.clear();
  const std::string_view text = Text(i);
  AppendFolded(text, scratch);
  const std::size_t textEnd = scratch.size();
  AppendFolded(Title(i), scratch);
  const std::string_view folded(scratch);
  return {folded.substr(textEnd), folded.substr(0, textEnd)};
}

std::string_view MessageStore::FoldedTitle(std::size_t i) const noexcept {
  const Entry& e = entries_[i];
  if (e.Folding == Fold::kSame) return Title(i);
  return std::string_view(folded_).substr(e.FoldedEnd - e.FoldedTitleBytes, e.FoldedTitleBytes);
}

std::string_view MessageStore::FoldedText(std::size_t i) const noexcept {
  const Entry& e = entries_[i];
  if (e.Folding == Fold::kSame) return Text(i);
  const std::uint64_t from = FoldedStart(i);
  return std::string_view(folded_).substr(from, e.FoldedEnd - e.FoldedTitleBytes - from);
}

// Slots at or past leftOut's size are kept. Each kept entry's bytes are copied and its end offsets
// set anew, so the new store's entries again sit back to back.
MessageStore MessageStore::Without(const std::vector<bool>& leftOut) const {
  MessageStore kept(foldedKept_);
  for (std::size_t i = 0; i < entries_.size(); ++i) {
    const std::uint32_t slot = entries_[i].Slot;
    if (slot < leftOut.size() && leftOut[slot]) continue;
    Entry entry = entries_[i];
    kept.bytes_ += std::string_view(bytes_).substr(Start(i), entry.End - Start(i));
    entry.End = kept.bytes_.size();
    kept.folded_ += std::string_view(folded_).substr(FoldedStart(i), entry.FoldedEnd - FoldedStart(i));
    entry.FoldedEnd = kept.folded_.size();
    kept.entries_.push_back(entry);
  }
  kept.Trim();
  return kept;
}

void MessageStore::Trim() {
  // Only what is worth a copy: more than an eighth of what is held.
  const auto trim = [](auto& held) {
    // For example, 800 bytes held in a capacity of 1000 leave 200 spare, more than 100, so the
    // container is shrunk.
    if (held.capacity() - held.size() > held.size() / 8) held.shrink_to_fit();
  };
  trim(entries_);
  trim(bytes_);
  trim(folded_);
}

}  // namespace zunkaro
