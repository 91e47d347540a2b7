/*
 * Gives two readings of the same bytes to compare. TwoPass feeds every byte to the detector, turns
 * carriage returns into line feeds when the log has no line feed, converts to Shift-JIS when
 * another encoding was found, and extracts records from memory. OnePass writes the bytes to a
 * temporary file and lets ReadLog read them, counting each read from the start. PipeCalls makes
 * stat report a FIFO.
 */
#include "support/two_pass.hpp"

#include <sys/stat.h>

#include <algorithm>
#include <cstring>
#include <memory>

#include "encoding/detector.hpp"
#include "encoding/transcoder.hpp"
#include "log/extract_messages.hpp"
#include "log/log_reader.hpp"
#include "support/collect_messages.hpp"
#include "support/log_builder.hpp"

namespace zunkaro::testing {
namespace {


// A source of bytes in memory.
class Bytes final : public ByteSource {
 public:
  explicit Bytes(std::string bytes) : ByteSource("memory"), bytes_(std::move(bytes)) {}
  std::size_t Read(char* into, std::size_t most) override {
    // Copies at most `most` bytes from where the last read stopped, and gives 0 once all are
    // handed over.
    const std::size_t n = std::min(most, bytes_.size() - at_);
    std::memcpy(into, bytes_.data() + at_, n);
    at_ += n;
    return n;
  }

 private:
  std::string bytes_;
  std::size_t at_ = 0;
};

std::vector<MessageRecord> RecordsOf(std::unique_ptr<ByteSource> source) {
  LogReader reader(std::move(source));
  return CollectMessages(reader).Records;
}

}  // namespace

Read TwoPass(std::string bytes) {
  EncodingDetector detector;
  detector.FeedByteByByte(bytes);
  const Detection d = detector.Decide();
  // Reads stays 1 because this reference reads the bytes only once.
  Read r{{}, d.Found, d.CloseCall, d.Why, d.Warning, false, {}, 1};
  // Only a log with no line feed at all is changed, so a log with any LF keeps its CRs as they
  // are.
  if (bytes.find('\n') == std::string::npos && bytes.find('\r') != std::string::npos) {
    // No line feed at all: each carriage return ends a line.
    r.CarriageReturnLineEnds = true;
    std::replace(bytes.begin(), bytes.end(), '\r', '\n');
  }
  if (d.Found != Encoding::kShiftJis) {
    // Converted with true for lenient, so the substitutions it made are kept for the comparison
    // and its result is ignored.
    Transcoder transcoder(d.Found, true);
    std::string sjis;
    (void)transcoder.Convert(bytes, true, sjis);
    bytes = std::move(sjis);
    r.Substituted = transcoder.Substituted();
  }
  r.Records = RecordsOf(std::make_unique<Bytes>(std::move(bytes)));
  return r;
}

const FileCalls& PipeCalls() {
  // Built once, on the first call. Each Stat calls the system stat, then keeps the permission bits
  // and sets the file type to FIFO.
  static const FileCalls calls = [] {
    FileCalls c = SystemFileCalls();
    c.Stat = [](int fd, struct stat* st) {
      const int result = SystemFileCalls().Stat(fd, st);
      st->st_mode = (st->st_mode & ~static_cast<mode_t>(S_IFMT)) | S_IFIFO;
      return result;
    };
    return c;
  }();
  return calls;
}

Read OnePass(const std::string& bytes, const FileCalls& calls) {
  const TempFile file(bytes);
  Read r;
  InputNotes notes;
  int reads = 0;
  // Each call of the callback is a read from the start, so more than one shows that ReadLog read
  // the file again.
  ReadLog(
      LogInput::File(file.path()), notes,
      [&](OpenedLog& opened) {
        ++reads;
        LogReader reader(std::move(opened.Source));
        r.Records = CollectMessages(reader).Records;
      },
      calls);
  r.Reads = reads;
  r.Found = notes.Found;
  r.CloseCall = notes.CloseCall;
  r.Why = notes.Why;
  r.Warning = notes.Warning;
  r.CarriageReturnLineEnds = notes.CarriageReturnLineEnds;
  r.Substituted = notes.Substituted;
  return r;
}

}  // namespace zunkaro::testing
