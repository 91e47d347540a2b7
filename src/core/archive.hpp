// The tally of one log, the one way every log is read: its messages counted
// as extraction finishes them, with no limit on how many there are, into the
// tallies a history asks for (a date range, periods, the page's years and
// months), in the one pass over the log, in whatever encoding it comes.
//
// Many logs make one forum by adding their tallies in order
// (HistoryTally::Append): each log is read on its own, with its own end and
// its own 0x1A, and a message still open at the end of a log ends there.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string_view>
#include <vector>

#include "input/log_input.hpp"
#include "history/history_tally.hpp"
#include "log/extract_messages.hpp"
#include "tally/archive_tally.hpp"

namespace zunkaro {

// What a log without a message says, the one message of the system's own.
inline constexpr std::string_view kNoMessagesText = "Cannot find messages.";

enum class KeepMessages : bool { kNo, kYes };

// One log, read.
struct LogTally {
  explicit LogTally(const HistoryPlan& plan) : History(plan) {}

  HistoryTally History;          // unranked
  InputNotes Input;              // what its bytes were
  ReadingNotes Reading;          // how its lines fell; HeaderLines stays empty
  MessageCounts Counts;          // every message found, by how it counts
  std::optional<LogMessages> Messages;  // with KeepMessages::kYes
};

// Reads the log that `input` names. Throws LogError when it cannot be read
// to its end.
[[nodiscard]] LogTally TallyLog(const LogInput& input, const HistoryPlan& plan,
                                KeepMessages keep = KeepMessages::kNo);

// The plain tally of one log: every message, no history.
[[nodiscard]] ArchiveTally TallyArchiveLog(const LogInput& input,
                                           PostTimes times = PostTimes::kCounted);
[[nodiscard]] ArchiveTally TallyArchiveLog(const std::filesystem::path& path,
                                           PostTimes times = PostTimes::kCounted);

}  // namespace zunkaro
