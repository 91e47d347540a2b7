// The tally of one User-ID.
#pragma once

#include <cstdint>

#include "log/message_record.hpp"

namespace zunkaro {

// Characters per post, truncated; 0 when nothing was posted.
[[nodiscard]] constexpr std::int64_t AverageOf(std::int64_t chars, std::int64_t posts) noexcept {
  return posts == 0 ? 0 : chars / posts;
}

struct UserTally {
  UserIdText UserId{};
  HandleText Handle{};           // the handle of the user's latest ordinary message
  std::int32_t PostCount = 0;    // ordinary messages; at least 1
  std::int64_t CharCount = 0;    // their visible characters
  std::int64_t AverageChars = 0; // CharCount / PostCount, truncated
  std::int32_t PostRank = 0;     // competition rank by PostCount
  std::int32_t AverageRank = 0;  // competition rank by AverageChars

  // Counts `m`, an ordinary message of this user's, the latest so far: its
  // handle becomes the user's.
  void Add(const MessageRecord& m) noexcept {
    Handle = m.Handle;
    ++PostCount;
    CharCount += m.CharCount;
  }
  // Counts the messages of `later`, the same user's tally of messages that
  // all come after these: its handle is the latest.
  void Absorb(const UserTally& later) noexcept {
    Handle = later.Handle;
    PostCount += later.PostCount;
    CharCount += later.CharCount;
  }
  // Sets the average once the counting is done.
  void SetAverage() noexcept { AverageChars = AverageOf(CharCount, PostCount); }

  friend bool operator==(const UserTally&, const UserTally&) = default;
};

}  // namespace zunkaro
