/*
 * Counts messages per User-ID and in totals, merges in the tallies of later logs, then ranks the
 * users once. Add and Append both reach a user's record through UserOf, which finds it or appends
 * it through index_. Rank freezes the tally, so UserOf throws afterwards. Report then lends out
 * slots_ and LongestMessage.
 */
#include "tally/archive_tally.hpp"

#include <stdexcept>

#include "tally/count_message.hpp"
#include "tally/rank_users.hpp"

namespace zunkaro {

UserTally& ArchiveTally::UserOf(const UserIdText& id) {
  if (ranked_) {
    throw std::logic_error("an archive tally counted after its ranking");
  }
  const std::uint32_t found = index_.FindOrAdd(
      id, [this](std::uint32_t slot) -> const UserIdText& { return users_[slot].UserId; });
  // Any other result is a known user's slot. The index reads User-IDs through the lambda by
  // position in users_, so a new record must be appended at the end.
  if (found != UserIndex::kAdded) {
    return users_[found];
  }
  // A new User-ID, after all the others.
  UserTally& user = users_.emplace_back();
  user.UserId = id;
  return user;
}

void ArchiveTally::Add(const MessageRecord& message) {
  ++messageCount_;
  if (times_ == PostTimes::kCounted) {
    Calendar.Add(message);
  }
  CountMessage(message, *this,
               [this](const MessageRecord& m) -> UserTally& { return UserOf(m.UserId); });
}

void ArchiveTally::Append(const ArchiveTally& later) {
  if (later.ranked_) {
    throw std::logic_error("a ranked archive tally appended");
  }
  // Users not yet here are appended in later's order. A user met in both keeps the sum of posts
  // and characters.
  for (const UserTally& theirs : later.users_) {
    UserTally& ours = UserOf(theirs.UserId);
    // Their messages are the later ones: their handle is the latest.
    ours.Handle = theirs.Handle;
    ours.PostCount += theirs.PostCount;
    ours.CharCount += theirs.CharCount;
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

void ArchiveTally::Rank() {
  // Set first: from here on UserOf throws, so neither Add nor Append can change the users that
  // slots_ points to.
  ranked_ = true;
  slots_.clear();
  for (UserTally& user : users_) {
    // Integer division: 1000 characters over 3 posts gives 333.
    user.AverageChars = user.CharCount / user.PostCount;
    slots_.push_back(&user);
  }
  RankUsers(slots_);
}

ReportSource ArchiveTally::Report() const noexcept {
  // The source borrows slots_ and LongestMessage, so it is good only while this tally lives and
  // Rank does not run again.
  return ReportSource{slots_, SysopDeletedCount, PostTotal, CharTotal, &LongestMessage};
}

void ArchiveTally::WriteReport(LineList& lines) const { zunkaro::WriteReport(Report(), lines); }

}  // namespace zunkaro
