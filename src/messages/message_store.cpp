#include "messages/message_store.hpp"

#include <cstring>

#include "messages/fold.hpp"

namespace zunkaro {

void MessageStore::Add(const MessageRecord& message, std::uint32_t slot, std::string_view title,
                       std::string_view text) {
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
  // A title is what one read of a header line holds past its columns.
  entry.TitleBytes = static_cast<std::uint8_t>(title.size());
  bytes_ += title;
  bytes_ += text;
  entry.End = bytes_.size();

  if (!foldedKept_) {
    entry.FoldedEnd = folded_.size();
    entries_.push_back(entry);
    return;
  }
  scratch_.clear();
  AppendFolded(title, scratch_);
  const std::size_t foldedTitle = scratch_.size();
  AppendFolded(text, scratch_);
  const std::string_view folded(scratch_);
  entry.FoldedSame = foldedTitle == title.size() && folded.substr(0, foldedTitle) == title &&
                     folded.substr(foldedTitle) == text;
  if (!entry.FoldedSame) {
    entry.FoldedTitleBytes = static_cast<std::uint16_t>(foldedTitle);
    folded_ += folded;
  }
  entry.FoldedEnd = folded_.size();
  entries_.push_back(entry);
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
  return std::string_view(bytes_).substr(Start(i), entries_[i].TitleBytes);
}

std::string_view MessageStore::Text(std::size_t i) const noexcept {
  const std::uint64_t from = Start(i) + entries_[i].TitleBytes;
  return std::string_view(bytes_).substr(from, entries_[i].End - from);
}

std::string_view MessageStore::FoldedTitle(std::size_t i) const noexcept {
  if (entries_[i].FoldedSame) return Title(i);
  return std::string_view(folded_).substr(FoldedStart(i), entries_[i].FoldedTitleBytes);
}

std::string_view MessageStore::FoldedText(std::size_t i) const noexcept {
  if (entries_[i].FoldedSame) return Text(i);
  const std::uint64_t from = FoldedStart(i) + entries_[i].FoldedTitleBytes;
  return std::string_view(folded_).substr(from, entries_[i].FoldedEnd - from);
}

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
  entries_.shrink_to_fit();
  bytes_.shrink_to_fit();
  folded_.shrink_to_fit();
  scratch_ = std::string();
}

}  // namespace zunkaro
