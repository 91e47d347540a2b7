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
#include "messages/message_store.hpp"
#include "tally/forum_tally.hpp"
#include "words/word_tally.hpp"

namespace zunkaro {

// What a log without a message says, the one message of the system's own.
inline constexpr std::string_view kNoMessagesText = "Cannot find messages.";

// Which of its messages a log's tally keeps: none, those a listing shows,
// or those with their titles besides, to be tallied again (TallyKept).
enum class KeepMessages : std::uint8_t { kNo, kYes, kWithTitles };

// One log, read.
struct LogTally {
  explicit LogTally(const HistoryPlan& plan) : History(plan) {}

  HistoryTally History;          // unranked
  InputNotes Input;              // what its bytes were
  ReadingNotes Reading;          // how its lines fell
  MessageCounts Counts;          // every message found, by how it counts
  std::optional<LogMessages> Messages;  // with KeepMessages::kYes or kWithTitles
  // With KeepText::kYes or kUnfolded: the messages themselves, those in the plan's date
  // range, with their titles and text.
  std::optional<MessageStore> Store;
  // The words and faces of the counted messages of Store, when the run
  // counts them (RunPlan::Words).
  std::optional<words::WordTallies> Words;
  // Each message's identity (MessageIdentity), in log order: 8 bytes a
  // message, for the run to find repeats; released once it has.
  std::vector<std::uint64_t> Identities;
  // The message numbers skipped: for each message whose number is more
  // than one past the one before it, the numbers between. A number that
  // goes back or repeats skips none, nor does the first message.
  std::int64_t SkippedNumbers = 0;
};

// Whether a log's tally keeps its messages' titles and text (MessageStore),
// with their folded copy for search or without.
enum class KeepText : std::uint8_t { kNo, kYes, kUnfolded };

// Reads the log that `input` names. Throws LogError when it cannot be read
// to its end. With `only`, the store keeps only the messages it matches.
[[nodiscard]] LogTally TallyLog(const LogInput& input, const HistoryPlan& plan,
                                KeepMessages keep = KeepMessages::kNo, KeepText text = KeepText::kNo,
                                const Query* only = nullptr);

// Tallies the messages `log` kept with their titles (KeepMessages::
// kWithTitles) again, as TallyLog counts them, but for those `leftOut`
// marks (by slot): everything TallyLog counts of a message follows. What
// the reading found of its bytes and lines stays, and so does its store,
// less those messages. `keep` as for TallyLog.
[[nodiscard]] LogTally TallyKept(const LogTally& log, const std::vector<bool>& leftOut,
                                 const HistoryPlan& plan, KeepMessages keep);

// The plain tally of one log: every message, no history.
[[nodiscard]] ForumTally PlainTallyOf(const LogInput& input,
                                           PostTimes times = PostTimes::kCounted);
[[nodiscard]] ForumTally PlainTallyOf(const std::filesystem::path& path,
                                           PostTimes times = PostTimes::kCounted);

}  // namespace zunkaro
