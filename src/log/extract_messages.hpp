// Message extraction: one pass over a log, turning its header, date, body
// and separator lines into message records.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "log/message_record.hpp"

namespace zunkaro {

class LogReader;

// What a reading found besides the records: how the lines fell, for the
// audit and the diagnostics. Lines are counted by line feeds, from 1.
struct ReadingNotes {
  std::int64_t LinesRead = 0;             // the lines of the log, up to its end
  std::int64_t LinesOutside = 0;          // lines before, between and after messages
  // Lines that would be headers but for a byte or two (IsNearMissHeader):
  // how many, and the first kMostNearMissLines of them.
  static constexpr std::size_t kMostNearMissLines = 1000;
  std::int64_t NearMissCount = 0;
  std::vector<std::int64_t> NearMissLines;

  void Clear() noexcept {
    LinesRead = 0;
    LinesOutside = 0;
    NearMissCount = 0;
    NearMissLines.clear();
  }
};

// A log's messages, as a listing of them shows them, and, when kept to be
// tallied again, their titles.
struct LogMessages {
  std::vector<MessageRecord> Records;     // in log order
  std::vector<std::int64_t> HeaderLines;  // the line of each one's header, from 1
  // The titles as read, one after the other, and where each ends in
  // TitleBytes; empty unless the titles were kept.
  std::string TitleBytes;
  std::vector<std::size_t> TitleEnds;

  void AddTitle(std::string_view title) {
    TitleBytes += title;
    TitleEnds.push_back(TitleBytes.size());
  }
  // The title of message `slot`, when the titles were kept.
  [[nodiscard]] std::string_view Title(std::size_t slot) const noexcept {
    const std::size_t start = slot == 0 ? 0 : TitleEnds[slot - 1];
    return std::string_view(TitleBytes).substr(start, TitleEnds[slot] - start);
  }
};

// A message's title as read: its header line's bytes from the title's
// column, without the line feed. A header line longer than a read arrives
// in pieces (LogReader), and the title is what its first piece holds, so a
// title is at most a line's 255 bytes less the columns before it, whatever
// the reading path.
[[nodiscard]] std::string_view TitleOf(std::string_view headerLine,
                                       const HeaderLayout& layout) noexcept;

// Where extraction hands the messages over, one at a time.
class MessageSink {
 public:
  virtual ~MessageSink() = default;
  // A finished message: no line after it adds to it. Messages come in file
  // order; `headerLine` is the line of its header, from 1; `title` its
  // title as read (TitleOf), valid for the call only.
  virtual void Take(const MessageRecord& message, std::int64_t headerLine,
                    std::string_view title) = 0;
};

// A sink that takes the body lines of each message besides: each line (or
// piece of a line longer than a read, LogReader) of the open message as
// read, its line feed kept when it has one, valid for the call only. A
// message's body lines all come before the message itself (Take).
class MessageTextSink : public MessageSink {
 public:
  virtual void Body(std::string_view piece) = 0;
  // The header line of the message that opens, as read: before its body
  // lines, and after the message before it was taken.
  virtual void Header(std::string_view line) = 0;
};

// Reads the log message by message into `sink`, one per header line in
// file order, with no limit on how many there are, and returns how many
// there were. Throws LogError when the log cannot be read to its end.
// `notes`, when given, is filled anew.
std::int64_t ExtractMessages(LogReader& reader, MessageSink& sink, ReadingNotes* notes = nullptr);
// The same, with the body lines told to `sink` as well.
std::int64_t ExtractMessages(LogReader& reader, MessageTextSink& sink, ReadingNotes* notes = nullptr);

}  // namespace zunkaro
