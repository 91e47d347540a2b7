#include "log/log_reader.hpp"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstring>

#include "io/file_source.hpp"

namespace zunkaro {
namespace {

using namespace line_bytes;

constexpr std::size_t kBufferBytes = std::size_t{1} << 17;
// What is scanned at a time: the lines of a piece this size are taken while
// the piece and its scan are in the processor's nearest caches.
constexpr std::size_t kScanBytes = std::size_t{1} << 16;

}  // namespace

LogReader::LogReader(const std::filesystem::path& path, const FileCalls& calls)
    : LogReader(std::make_unique<FileSource>(path, calls)) {}

LogReader::LogReader(std::unique_ptr<ByteSource> source)
    : source_(std::move(source)), buffer_(new char[kBufferBytes]) {}

LogReader::~LogReader() = default;

bool LogReader::ReadMore() {
  const std::size_t got = source_->Read(buffer_.get() + end_, kBufferBytes - end_);
  if (got == 0) {
    fileEnded_ = true;
    return false;
  }
  end_ += got;
  scanned_ = false;
  return true;
}

void LogReader::Fill() {
  std::memmove(buffer_.get(), buffer_.get() + pos_, end_ - pos_);
  end_ -= pos_;
  pos_ = 0;
  scanned_ = false;
  while (!fileEnded_ && end_ <= Line::kMaxBytes && ReadMore()) {
  }
}

bool LogReader::ReadLineCarefully(Line& line) {
  if (ended_) {
    return false;
  }
  if (end_ - pos_ <= Line::kMaxBytes && !fileEnded_) {
    Fill();
  }
  Scan();
  if (TakeLineInPlace(line) || TakeNulLineInPlace(line)) {
    return true;
  }
  if (end_ - pos_ >= Line::kMaxBytes && buffer_[pos_] != kNul &&
      scan_.Stops()[scan_.StopFrom(pos_ - scanFrom_, stop_)].At - (pos_ - scanFrom_) >=
          Line::kMaxBytes) {
    // 255 plain bytes and no line end among them: a read of its own, and the
    // line goes on in the next. Counted on its own: its last byte may begin
    // a character that the scan ends in the next piece.
    line.text_ = {buffer_.get() + pos_, Line::kMaxBytes};
    line.scan_ = nullptr;
    countedKnown_ = false;
    pos_ += Line::kMaxBytes;
    lineNumber_ = nextLineNumber_;
    midLine_ = true;
    return true;
  }
  const bool read = ReadLineSlowly(line);
  FindNextStop();
  return read;
}

void LogReader::FindNextStop() noexcept {
  if (!scanned_ || pos_ < scanFrom_ || pos_ >= scanEnd_) {
    return;
  }
  // Found at once, not by a walk over each stop passed (a line read a byte
  // at a time may have passed over many).
  const std::size_t from = pos_ - scanFrom_;
  stop_ = scan_.StopFrom(from);
  if (pos_ > scanFrom_ && buffer_[pos_] == kNul && buffer_[pos_ - 1] == kNul) {
    // Cut inside a run of NULs, whose stop, the last before, stood at its
    // first.
    scan_.MoveStop(--stop_, from);
  }
}

bool LogReader::TakeNulLineInPlace(Line& line) noexcept {
  if (pos_ >= scanEnd_) {
    return false;
  }
  const std::size_t from = pos_ - scanFrom_;
  const char* const start = buffer_.get() + pos_;
  const LineStop* const stops = scan_.Stops().data();
  const std::size_t last = scanEnd_ - pos_;  // the bytes scanned from here
  std::size_t stop = scan_.StopFrom(from, stop_);
  std::size_t nul = 0;  // where the first NUL is
  if (start[0] != kNul) {
    // Else the line's first stop, unless that is no NUL.
    nul = stops[stop].At - from;
    if (nul >= last || start[nul] != kNul) {
      return false;
    }
  }
  if (nul >= Line::kMaxBytes) {
    return false;
  }
  // The first stop after the NULs that is not a run of them.
  std::size_t end = stops[stop].At - from;
  while (end < Line::kMaxBytes && end < last && start[end] == kNul) {
    end = stops[++stop].At - from;
  }
  if (end < Line::kMaxBytes && end < last && start[end] == kLineFeed) {
    // The line ends at its line feed.
    line.text_ = {start, nul};
    line.scan_ = nullptr;
    countedKnown_ = false;
    stop_ = stop;
    pos_ += end + 1;
    lineNumber_ = nextLineNumber_++;
    midLine_ = false;
    return true;
  }
  if (end >= Line::kMaxBytes) {
    // No line end in the next 255 bytes, all scanned: a piece of its own,
    // as a plain line's, and the line goes on in the next.
    line.text_ = {start, nul};
    line.scan_ = nullptr;
    countedKnown_ = false;
    pos_ += Line::kMaxBytes;
    FindNextStop();
    lineNumber_ = nextLineNumber_;
    midLine_ = true;
    return true;
  }
  return false;
}

void LogReader::Scan() {
  if (!scanned_ || (pos_ + Line::kMaxBytes >= scanEnd_ && scanEnd_ != end_)) {
    // The scan starts where a line does, or where a piece of one does, as
    // the counting of a line on its own does.
    const std::size_t bytes = std::min(end_ - pos_, kScanBytes);
    scan_.Scan(buffer_.get() + pos_, bytes);
    scanFrom_ = pos_;
    scanEnd_ = pos_ + bytes;
    scanned_ = true;
    stop_ = 0;
    countedBefore_ = 0;
    countedKnown_ = true;
  }
}

bool LogReader::ReadLineSlowly(Line& line) {
  const std::int64_t number = nextLineNumber_;
  std::size_t length = 0;
  line.scan_ = nullptr;
  midLine_ = true;
  countedKnown_ = false;
  while (!ended_ && length < Line::kMaxBytes) {
    if (pos_ == end_) {
      pos_ = end_ = 0;
      if (fileEnded_ || !ReadMore()) {
        ended_ = true;
        break;
      }
    }
    const char byte = buffer_[pos_++];
    if (byte == kCarriageReturn) {
      // Dropped wherever it stands; it takes no room in the line.
      continue;
    }
    if (byte == kEndOfFile) {
      // Nothing from here on is read.
      ended_ = true;
      break;
    }
    line.bytes_[length++] = byte;
    if (byte == kLineFeed) {
      // The line feed ends the line and belongs to it.
      ++nextLineNumber_;
      midLine_ = false;
      break;
    }
  }
  if (length == 0) {
    ended_ = true;
    return false;
  }
  // What follows a NUL is read but never seen.
  const void* nul = std::memchr(line.bytes_.data(), kNul, length);
  const std::size_t visible =
      nul == nullptr ? length
                     : static_cast<std::size_t>(static_cast<const char*>(nul) - line.bytes_.data());
  line.text_ = {line.bytes_.data(), visible};
  lineNumber_ = number;
  return true;
}

}  // namespace zunkaro
