// The record of one message found in a log.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "log/line_analysis.hpp"

namespace zunkaro {

// A User-ID: 8 bytes and a NUL. Eight asterisks mark a SYSOP deletion.
using UserIdText = std::array<char, kUserIdBytes + 1>;
// A handle: 16 Shift-JIS bytes as in the log, trailing spaces kept, and a NUL.
using HandleText = std::array<char, kHandleBytes + 1>;

inline constexpr std::string_view kSysopUserId = "********";

[[nodiscard]] inline std::string_view View(const UserIdText& id) noexcept {
  return {id.data(), kUserIdBytes};
}

// How a message was deleted; never both.
enum MessageFlags : std::uint8_t {
  mfNone = 0,
  mfPosterDeleted = 4,  // the title begins with "発言者削除"
  mfSysopDeleted = 8,   // the User-ID is eight asterisks
};

struct MessageRecord {
  std::int32_t Number = 0;  // the header's first number
  UserIdText UserId{};
  HandleText Handle{};
  // The date line's five two-byte fields, as converted (-9..99).
  std::int8_t Year = 0;
  std::int8_t Month = 0;
  std::int8_t Day = 0;
  std::int8_t Hour = 0;
  std::int8_t Minute = 0;
  // Visible characters of the title and every body line. 64 bits wide, so
  // that no log this machine can hold overflows it.
  std::int64_t CharCount = 0;
  MessageFlags Flags = mfNone;

  friend bool operator==(const MessageRecord&, const MessageRecord&) = default;
};

// How a message counts: in the rankings, nowhere (deleted by its poster),
// or as a post without characters (deleted by the SYSOP).
enum class MessageStatus : std::uint8_t { kCounted, kPosterDeleted, kSysopDeleted };

// The one rule: a poster's deletion is told by the title, and wins; a
// SYSOP's by the User-ID.
[[nodiscard]] inline MessageStatus StatusOf(const MessageRecord& m) noexcept {
  if ((m.Flags & mfPosterDeleted) != 0) return MessageStatus::kPosterDeleted;
  if (View(m.UserId) == kSysopUserId) return MessageStatus::kSysopDeleted;
  return MessageStatus::kCounted;
}

// Whether `m` is a post, one of the posts total: every message but one its
// poster deleted (a SYSOP's deletion is a post without characters).
[[nodiscard]] inline bool IsPost(const MessageRecord& m) noexcept {
  return StatusOf(m) != MessageStatus::kPosterDeleted;
}

// The messages of a reading, by how they count.
struct MessageCounts {
  std::int64_t All = 0;
  std::int64_t PosterDeleted = 0;
  std::int64_t SysopDeleted = 0;

  void Add(const MessageRecord& m) noexcept {
    ++All;
    const MessageStatus status = StatusOf(m);
    PosterDeleted += status == MessageStatus::kPosterDeleted ? 1 : 0;
    SysopDeleted += status == MessageStatus::kSysopDeleted ? 1 : 0;
  }
  void Add(const MessageCounts& other) noexcept {
    All += other.All;
    PosterDeleted += other.PosterDeleted;
    SysopDeleted += other.SysopDeleted;
  }
  // Neither deleted by their posters nor by the SYSOP.
  [[nodiscard]] std::int64_t Counted() const noexcept { return All - PosterDeleted - SysopDeleted; }
};

}  // namespace zunkaro
