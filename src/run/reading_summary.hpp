// What a reading found, one log or several, in the figures a status line
// shows, and the lines that look like message headers but are none, in the
// words both programs use for them.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "encoding/encoding.hpp"
#include "log/extract_messages.hpp"
#include "log/message_record.hpp"

namespace zunkaro {

struct LogResult;

// A line that looks like a message header but is none, so that its message
// is left out.
struct NearMiss {
  std::string Log;  // the log, as it was named
  std::int64_t Line = 0;
};

struct ReadingSummary {
  std::vector<Encoding> Encodings;  // each one found, once, in the order met
  MessageCounts Counts;             // the messages of every log read, as tallied
  std::int64_t Users = 0;
  std::size_t Logs = 0;             // the logs read
  std::int64_t NearMissCount = 0;
  std::vector<NearMiss> NearMisses; // the first ReadingNotes::kMostNearMissLines of each log

  // Adds what one more log's reading found (not its users: a tally knows
  // how many there are of all the logs together).
  void Add(const LogResult& log);
};

// "line 12: looks like a message header but is not one; its message is
// left out".
[[nodiscard]] std::string NearMissLine(std::int64_t line);
// "and 3 more such lines": those beyond the lines kept.
[[nodiscard]] std::string MoreNearMisses(std::int64_t unlisted);

// The words of a listing of near misses: a line's, and the last line's,
// for those beyond the lines kept. The command's are English; the window
// gives its own.
struct NearMissWords {
  std::string (*Line)(std::int64_t line) = nullptr;
  std::string (*More)(std::int64_t unlisted) = nullptr;
};
inline constexpr NearMissWords kNearMissWords{.Line = &NearMissLine, .More = &MoreNearMisses};

// The near-miss lines of a reading, one each, and a last line for those
// beyond the ones kept.
[[nodiscard]] std::vector<std::string> NearMissLines(const ReadingNotes& notes);
// The same of a summary, with "LOG: " first when `named`, in `words`.
[[nodiscard]] std::vector<std::string> NearMissListing(const ReadingSummary& summary, bool named,
                                                       const NearMissWords& words = kNearMissWords);
// "3 lines look like a message header but is not one, so its message is
// left out; --verbose lists them".
[[nodiscard]] std::string NearMissWarning(std::int64_t count);

}  // namespace zunkaro
