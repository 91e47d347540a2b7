// The tally of a forum, or of a period of it: its messages, from one log
// or from many taken as one forum in the order they are given, counted per
// User-ID and in totals, then ranked. Every result is printed from one. It
// keeps no message, only one tally per User-ID and the totals, so its
// memory follows the users and any number of messages fits.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "log/message_record.hpp"
#include "tally/post_calendar.hpp"
#include "tally/report_source.hpp"
#include "tally/user_index.hpp"
#include "tally/user_store.hpp"
#include "tally/user_tally.hpp"
#include "tally/workspace.hpp"

namespace zunkaro {

// Whether a tally counts when the posts were made, which only the charts of
// an HTML page show.
enum class PostTimes : bool { kLeftOut, kCounted };

class ForumTally {
 public:
  // `roomBits`: the first room of its User-ID index (see UserIndex), made
  // once the tally has more users than a scan finds quickly; `pages`: the
  // form its working memory takes.
  explicit ForumTally(PostTimes times = PostTimes::kCounted,
                        unsigned roomBits = UserIndex::kSmallRoom,
                        memory::Pages pages = memory::DefaultPages()) noexcept
      : users_(pages), roomBits_(roomBits), times_(times), pages_(pages) {}
  ForumTally(const ForumTally&) = delete;
  ForumTally& operator=(const ForumTally&) = delete;
  ForumTally(ForumTally&&) noexcept = default;
  ForumTally& operator=(ForumTally&&) noexcept = default;

  // Counts one message, the latest so far, as the tally of a log does.
  void Add(const MessageRecord& message);
  // Asks the processor to fetch where the User-ID of `message` is looked
  // up, for an Add of it a little later (see UserIndex::Prefetch).
  void Prefetch(const MessageRecord& message) const noexcept {
    if (index_) {
      index_->Prefetch(message.UserId);
    }
  }

  // Counts the messages of `later`, which all come after those counted so
  // far: users new to this tally follow in `later`'s order, a known user
  // takes `later`'s handle, and `later`'s longest message replaces this one
  // only when it is strictly longer. Adding the tallies of a log's parts, in
  // order, gives the tally of the whole log.
  void Append(const ForumTally& later);

  // Sets each user's average, then orders and ranks the users as the
  // rankings of a log do. Counting more afterwards is not allowed, and the
  // working memory of the counting and the ranking is given back.
  void Rank();

  // What the report of the ranked tally is made of.
  [[nodiscard]] ReportSource Report() const noexcept;

  [[nodiscard]] std::int64_t MessageCount() const noexcept { return messageCount_; }
  // Whether it counts when the posts were made (Calendar).
  [[nodiscard]] PostTimes Times() const noexcept { return times_; }
  // The users in report order, once ranked.
  [[nodiscard]] std::span<const UserTally* const> Users() const noexcept { return slots_; }
  // The users in order of first appearance, before the ranking.
  [[nodiscard]] const UserStore& UsersAsMet() const noexcept { return users_; }

  // Totals, as in a log's analysis.
  std::int64_t PostTotal = 0;  // ordinary and SYSOP-deleted messages
  std::int64_t CharTotal = 0;
  std::int64_t SysopDeletedCount = 0;
  MessageRecord LongestMessage{};
  PostCalendar Calendar;  // when the posts were made: empty with PostTimes::kLeftOut

 private:
  [[nodiscard]] UserTally& UserOf(const UserIdText& id);

  // Up to this many users, a User-ID is found by a scan of them all: the
  // tally of a period of one log has about as many, and is made by the ten
  // thousand in an archive, so it makes neither an index nor its room.
  static constexpr std::size_t kScannedUsers = 16;
  static_assert(kScannedUsers <= UserStore::kFirstUsers, "the scanned users lie side by side");

  UserStore users_;                // in order of first appearance
  std::vector<UserTally*> slots_;  // the users in slot order; the rankings move their contents
  std::optional<UserIndex> index_;  // made at the first user past kScannedUsers
  Workspace work_;                  // for the rankings
  unsigned roomBits_;
  std::int64_t messageCount_ = 0;
  PostTimes times_;
  memory::Pages pages_;  // of the index
  bool ranked_ = false;
};

}  // namespace zunkaro
