// Opening a log for the analysis: a file, standard input or any other byte
// source (an archive's member), in whatever
// encoding it comes, with whatever line ends, as one source of Shift-JIS
// lines.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "encoding/encoding.hpp"
#include "encoding/transcoder.hpp"
#include "io/byte_source.hpp"
#include "io/file_calls.hpp"

namespace zunkaro {

// Which log to read, and how.
struct LogInput {
  std::filesystem::path Path;          // the file, unless StandardInput
  bool StandardInput = false;
  std::optional<Encoding> Forced;      // none: found from the log's bytes
  // When set, the bytes come from the source it gives, named by that
  // source, rather than from Path or standard input. A source that can
  // rewind is asked for again, from its start, when a log whose encoding
  // turns late is read a second time (see ReadLog); one that cannot is
  // asked for once.
  std::function<std::unique_ptr<ByteSource>()> Source;

  // A file, its encoding found from its bytes.
  static LogInput File(std::filesystem::path path) { return {std::move(path), false, {}, {}}; }
};

// What opening and reading a log found out about its bytes.
struct InputNotes {
  static constexpr std::uint64_t kStandardInputJudged = std::uint64_t{1} << 20;

  Encoding Found = Encoding::kShiftJis;
  bool Forced = false;          // by the caller, not found
  bool CloseCall = false;       // valid in another encoding too; see Why
  std::string Why;              // why this encoding, in a sentence
  // For a close call, one line to say even when nothing else is said
  // ("read as Shift-JIS, a close call: ...; --encoding=euc-jp reads it as
  // EUC-JP"); empty otherwise.
  std::string Warning;
  // The bytes the encoding and the line ends were judged on, when that was
  // not the whole log (standard input is judged on its first part); 0 when
  // it was the whole log or as much as was needed.
  std::uint64_t JudgedOn = 0;
  bool CarriageReturnLineEnds = false;  // no line feed at all: each CR ends a line
  Substitutions Substituted;            // characters with no Shift-JIS form
};

// An open log: its bytes as Shift-JIS, and the conversion they come
// through, if any, which ReadLog finishes once the reader is done.
struct OpenedLog {
  std::unique_ptr<ByteSource> Source;
  std::shared_ptr<TranscodingSource> Transcoding;  // read through Source, or none
};

// Converts what the reader of `opened` left unread (it stops at an
// end-of-file mark), and gives `notes` the substitutions of the whole log.
// The bytes past the mark rule an encoding out as much as those before it
// do: EncodingTurned where the encoding was found on the first bytes only.
void FinishReading(OpenedLog& opened, InputNotes& notes);

// How far detection follows a file before its conversion begins.
enum class Following : std::uint8_t {
  kUntilSettled,  // until the encoding can only be ruled out, not outweighed
  kToTheEnd,      // to its end: the encoding it gives is final
};

// Opens the log, finds its encoding (unless forced) and its line ends, and
// fills `notes` but for the substitutions, which the reading makes.
//
// The bytes are looked at only as far as needed: a Shift-JIS log rules out
// the other encodings within its first few bytes beyond ASCII, and its
// first piece, kept in memory, is read again from memory. A file in another
// encoding is followed until the decision for it is settled unless a later
// byte rules it out (EncodingDetector::SettledUnlessRuledOut), commonly
// within its first lines, and is then converted from its start: the
// conversion refuses what the encoding does not allow, and throws
// EncodingTurned there (ReadLog reads the file again, followed to its end).
// A file that is not settled so is followed to its end and then read again
// from its start; standard input and other pipes, which cannot be read
// twice, are judged on their first kStandardInputJudged bytes, kept in
// memory. Throws LogError naming the log when it cannot be opened or read.
[[nodiscard]] OpenedLog OpenLog(const LogInput& input, InputNotes& notes,
                                const FileCalls& calls = SystemFileCalls(),
                                Following following = Following::kUntilSettled);

// Opens the log and gives it to `read(OpenedLog&)`, in one pass where the
// encoding settles early; where the bytes turn out not to be in it, calls
// `read` once more, from the log's start, followed to its end first, which
// gives the outcome that following every log to its end gives. `read`
// starts afresh on each call.
template <typename Read>
void ReadLog(const LogInput& input, InputNotes& notes, Read&& read,
             const FileCalls& calls = SystemFileCalls()) {
  try {
    OpenedLog opened = OpenLog(input, notes, calls);
    read(opened);
    FinishReading(opened, notes);
    return;
  } catch (const EncodingTurned&) {
    // Read again below, the first source closed.
  }
  OpenedLog opened = OpenLog(input, notes, calls, Following::kToTheEnd);
  read(opened);
  FinishReading(opened, notes);
}

}  // namespace zunkaro
