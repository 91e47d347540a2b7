// Reads a log one line at a time, as a text-mode C stream with a 256-byte
// line buffer would, but from a large buffer in one sequential pass:
// - every carriage return is dropped, wherever it stands;
// - a 0x1A byte ends the file;
// - a line is the bytes up to and including the next line feed, but never
//   more than 255 bytes: a longer line arrives as several lines.
// Memory holds one read buffer, its scan and one line, never the whole file.
// The buffer is scanned once, 64 KiB at a time (line_scan.hpp), for its
// line ends and its characters, so a line's end and its count come from the
// scan. The bytes
// come from a ByteSource: a file, standard input, or a source that turns
// another encoding into Shift-JIS, so these rules hold for every log alike.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string_view>

#include "io/byte_source.hpp"
#include "io/file_calls.hpp"
#include "log/line_analysis.hpp"
#include "log/line_scan.hpp"

namespace zunkaro {

// One line as read. Its text ends at the first NUL byte it holds, as a C
// string would; the bytes after that NUL are read but never seen. The text
// stays valid until the next read into the same line or from the same reader.
class Line {
 public:
  static constexpr std::size_t kMaxBytes = 255;

  [[nodiscard]] std::string_view Text() const noexcept { return text_; }

  // The visible characters of the text from byte `from` on: always
  // CountChars(Text().substr(from)), and for most lines taken from the
  // reader's scan of them. `from` is at most the text's size, and 0 or just
  // after a byte that no double-byte character begins with (a space, as
  // before a header's title): the scan reads the bytes from the line's
  // start, and a character begun before `from` would end after it.
  [[nodiscard]] std::int32_t CountChars(std::size_t from = 0) const noexcept {
    if (scan_ == nullptr) {
      // A line pieced together, or the piece of a longer one.
      return zunkaro::CountChars(text_.substr(from));
    }
    // From a header's title on, the scan's reading still begins there
    // (line_scan.hpp, S1).
    return from == 0 ? counted_ : scan_->Count(scanAt_ + from, scanAt_ + text_.size());
  }

 private:
  friend class LogReader;
  std::string_view text_;
  const LineScan* scan_ = nullptr;  // the scan the text stands in, if it was read in place
  std::size_t scanAt_ = 0;          // where the text begins in it
  std::int32_t counted_ = 0;        // the characters of the whole text, from the scan
  std::array<char, kMaxBytes + 1> bytes_{};  // for lines that need piecing together
};

class LogReader {
 public:
  // Opens the log for reading. Throws LogError naming the file when it cannot
  // be opened, or when it is a directory or a device rather than a file.
  explicit LogReader(const std::filesystem::path& path,
                     const FileCalls& calls = SystemFileCalls());
  // Reads from `source`, which names the log.
  explicit LogReader(std::unique_ptr<ByteSource> source);
  ~LogReader();
  LogReader(const LogReader&) = delete;
  LogReader& operator=(const LogReader&) = delete;

  // Reads the next line. Returns false at the end of the log. Throws LogError
  // when reading fails part-way: a log that was not read to its end never
  // passes for a whole one.
  [[nodiscard]] bool ReadLine(Line& line) {
    // Most lines: whole in the buffer that was scanned, and read in place.
    const bool inReach = end_ - pos_ > Line::kMaxBytes || fileEnded_;
    if (!ended_ && scanned_ && inReach && TakeLineInPlace(line)) {
      return true;
    }
    return ReadLineCarefully(line);
  }

  [[nodiscard]] const std::filesystem::path& path() const noexcept { return source_->Name(); }

  // The 1-based number of the line that the last ReadLine() gave, counting
  // line feeds in the file: the pieces of a line longer than a read share
  // its number. 0 before the first read.
  [[nodiscard]] std::int64_t LineNumber() const noexcept { return lineNumber_; }

 private:
  // Takes the next line in place when it ends in a line feed or CR LF within
  // reach, the buffer holding a line's worth or the rest of the file and
  // the scan covering it; false, having changed nothing, for any other.
  [[nodiscard]] bool TakeLineInPlace(Line& line) noexcept {
    if (pos_ >= scanEnd_) {
      // Past the scan: the line feed of a CR LF may stand just after it,
      // and a line pieced together may end anywhere.
      return false;
    }
    const LineStop* const stops = scan_.Stops().data();
    const std::size_t from = pos_ - scanFrom_;
    std::size_t stop = stop_;
    while (stops[stop].At < from) {
      ++stop;
    }
    // The first line feed, carriage return, NUL or 0x1A, or the end of the
    // scan, which is no break when bytes not yet scanned follow it.
    const std::size_t at = stops[stop].At - from;
    if (pos_ + at == scanEnd_ && scanEnd_ != end_) {
      return false;
    }
    const std::size_t available = end_ - pos_;
    char* const start = buffer_.get() + pos_;
    std::size_t next = 0;  // where the next line begins, from here
    if (at < Line::kMaxBytes && at < available && start[at] == line_bytes::kLineFeed) {
      // A plain line: its bytes through the line feed (S2, S3).
      next = at + 1;
    } else if (at < Line::kMaxBytes && at + 1 < available &&
               start[at] == line_bytes::kCarriageReturn && start[at + 1] == line_bytes::kLineFeed) {
      // A line ended by CR LF: the carriage return is dropped, so the line
      // feed takes its place.
      start[at] = line_bytes::kLineFeed;
      next = at + 2;
    } else {
      return false;
    }
    line.text_ = {start, at + 1};
    // Counted from the scan (line_scan.hpp, S1 to S4): the characters before
    // its end less those before its start. The rest of a line begun in an
    // earlier piece is not, as the scan may read its first byte as the
    // second of a character (S1 does not hold for it).
    line.scan_ = midLine_ ? nullptr : &scan_;
    line.scanAt_ = from;
    const std::uint32_t before = countedKnown_ ? countedBefore_ : scan_.CountedBefore(from);
    line.counted_ = static_cast<std::int32_t>(stops[stop].CountedBefore - before);
    // The line feed or CR LF counts nothing, so the next line begins after
    // as many characters as the line ends.
    countedBefore_ = stops[stop].CountedBefore;
    countedKnown_ = true;
    stop_ = stop;
    pos_ += next;
    lineNumber_ = nextLineNumber_++;
    midLine_ = false;
    return true;
  }
  // A line with a NUL within reach, taken in place when it ends in a line
  // feed within reach or runs on past 255 bytes, no carriage return or
  // 0x1A before: what follows its first NUL is read but never seen. False,
  // having changed nothing, for any other.
  [[nodiscard]] bool TakeNulLineInPlace(Line& line) noexcept;
  // After a line read by other means than in place: the stop of the line
  // that begins at pos_, and where that is inside a run of NULs, the run's
  // stop moved on to it.
  void FindNextStop() noexcept;
  // Any line, filling and scanning the buffer as needed.
  [[nodiscard]] bool ReadLineCarefully(Line& line);
  // Moves what is left to the front of the buffer and reads more after it,
  // until a whole line's worth is there or the file ends.
  void Fill();
  // Reads once into the buffer after what it holds; false at the end of the file.
  [[nodiscard]] bool ReadMore();
  // A line with carriage returns inside, a 0x1A, a NUL, or no line feed in
  // reach: taken a byte at a time.
  [[nodiscard]] bool ReadLineSlowly(Line& line);

  // Scans the bytes from pos_ on, up to kScanBytes of them, unless the scan
  // already reaches a line's worth past pos_ or the end of the bytes.
  void Scan();

  std::unique_ptr<ByteSource> source_;
  std::unique_ptr<char[]> buffer_;
  LineScan scan_;
  std::size_t scanFrom_ = 0;  // the buffer offsets of the scan's first byte
  std::size_t scanEnd_ = 0;   // and of the byte after its last
  bool scanned_ = false;      // the scan is of the bytes in the buffer now
  std::size_t stop_ = 0;      // the scan's stop at which the last line read in place ended
  // The characters of the scan before pos_, when known without counting.
  std::uint32_t countedBefore_ = 0;
  bool countedKnown_ = false;
  bool midLine_ = false;      // pos_ is inside a line, of which the last read gave a piece
  std::size_t pos_ = 0;
  std::size_t end_ = 0;
  bool fileEnded_ = false;  // read(2) has given everything
  bool ended_ = false;      // the log has ended: end of file or 0x1A
  std::int64_t lineNumber_ = 0;      // of the line last read
  std::int64_t nextLineNumber_ = 1;  // of the next read, once a line feed ended the last
};

}  // namespace zunkaro
