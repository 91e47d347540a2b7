#include "tally/forum_tally.hpp"

#include <cstring>
#include <stdexcept>

#include "tally/count_message.hpp"
#include "tally/rank_users.hpp"

namespace zunkaro {
namespace {

// Whether two User-IDs are the same, in two loads each: the scan of a small
// tally asks it of every user, and memcmp would be a call each time.
[[nodiscard]] bool SameId(const UserIdText& a, const UserIdText& b) noexcept {
  std::uint64_t left = 0;
  std::uint64_t right = 0;
  std::memcpy(&left, a.data(), sizeof left);
  std::memcpy(&right, b.data(), sizeof right);
  return left == right && a[sizeof left] == b[sizeof right];
}

}  // namespace

UserTally& ForumTally::UserOf(const UserIdText& id) {
  if (ranked_) {
    throw std::logic_error("an archive tally counted after its ranking");
  }
  const UserIndex::IdOfSlot idOfSlot = [this](std::uint32_t slot) -> const UserIdText& {
    return users_[slot].UserId;
  };
  if (!index_) {
    UserTally* const scanned = users_.First();
    for (std::size_t i = 0; i < users_.size(); ++i) {
      if (SameId(scanned[i].UserId, id)) {
        return scanned[i];
      }
    }
    if (users_.size() == kScannedUsers) {
      // Past a scan's worth: the index takes over, its slots those of the
      // users so far, in order.
      index_.emplace(roomBits_, pages_);
      for (std::size_t i = 0; i < users_.size(); ++i) {
        (void)index_->FindOrAdd(scanned[i].UserId, idOfSlot);
      }
      (void)index_->FindOrAdd(id, idOfSlot);
    }
  } else if (const std::uint32_t found = index_->FindOrAdd(id, idOfSlot); found != UserIndex::kAdded) {
    return users_[found];
  }
  // A new User-ID, after all the others.
  UserTally& user = users_.Add();
  user.UserId = id;
  return user;
}

void ForumTally::Add(const MessageRecord& message) {
  ++messageCount_;
  if (times_ == PostTimes::kCounted) {
    Calendar.Add(message);
  }
  CountMessage(message, *this,
               [this](const MessageRecord& m) -> UserTally& { return UserOf(m.UserId); });
}

void ForumTally::Append(const ForumTally& later) {
  if (later.ranked_) {
    throw std::logic_error("a ranked archive tally appended");
  }
  const std::size_t theirCount = later.users_.size();
  constexpr std::size_t kAhead = UserIndex::kFetchAhead;
  for (std::size_t slot = 0; slot < theirCount; ++slot) {
    if (index_ && slot + kAhead < theirCount) {
      // The index entry of a user a few ahead is fetched while this one is
      // added: each is a cache miss in the index of a large archive.
      index_->Prefetch(later.users_[slot + kAhead].UserId);
    }
    const UserTally& theirs = later.users_[slot];
    UserTally& ours = UserOf(theirs.UserId);
    // Their messages are the later ones: their handle is the latest.
    ours.Absorb(theirs);
  }
  messageCount_ += later.messageCount_;
  PostTotal += later.PostTotal;
  CharTotal += later.CharTotal;
  SysopDeletedCount += later.SysopDeletedCount;
  if (times_ == PostTimes::kCounted) {
    Calendar.Append(later.Calendar);
  }
  if (later.LongestMessage.CharCount > LongestMessage.CharCount) {
    // Strictly longer: of equals the earlier, ours, stays.
    LongestMessage = later.LongestMessage;
  }
}

void ForumTally::Rank() {
  ranked_ = true;
  // No more counting: the index goes before the rankings take their memory.
  index_.reset();
  slots_.clear();
  slots_.reserve(users_.size());
  for (std::size_t slot = 0; slot < users_.size(); ++slot) {
    UserTally& user = users_[slot];
    user.SetAverage();
    slots_.push_back(&user);
  }
  RankUsers(slots_, work_);
  work_.Release();
}

ReportSource ForumTally::Report() const noexcept {
  return ReportSource{slots_, SysopDeletedCount, PostTotal, CharTotal, &LongestMessage};
}

}  // namespace zunkaro
