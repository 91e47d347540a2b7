// Reading a log in one pass (detection stops where its encoding is settled,
// and conversion rules on the rest) against the two-pass reference kept
// here: every byte fed to the detector first, then the whole log converted.
// Files and pipes alike, on logs that turn late: an invalid byte near the
// end, a character cut off at the end, noise in a Shift-JIS log.
#include <gtest/gtest.h>
#include <iconv.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstring>
#include <optional>
#include <ostream>
#include <random>
#include <string>
#include <vector>

#include "core/log_input.hpp"
#include "encoding/detector.hpp"
#include "encoding/transcoder.hpp"
#include "log/extract_messages.hpp"
#include "log/log_reader.hpp"
#include "support/log_builder.hpp"

namespace zunkaro {
namespace {

using testing::LogBuilder;
using testing::Sjis;
using testing::TempFile;

struct Read {
  std::vector<MessageRecord> Records;
  Encoding Found = Encoding::kShiftJis;
  bool CloseCall = false;
  std::string Why;
  std::string Warning;
  bool CarriageReturnLineEnds = false;
  Substitutions Substituted;
  friend bool operator==(const Read&, const Read&) = default;
  friend void PrintTo(const Read& r, std::ostream* os) {
    *os << EncodingName(r.Found) << (r.CloseCall ? ", close call" : "") << " (" << r.Why << ") ["
        << r.Warning << "] " << r.Records.size() << " records, " << r.Substituted.Count
        << " substituted" << (r.CarriageReturnLineEnds ? ", CR" : "");
    for (const auto line : r.Substituted.Lines) *os << " line " << line;
    for (const MessageRecord& m : r.Records) *os << " " << m.Number << "/" << m.CharCount;
  }
};

class Collect final : public MessageSink {
 public:
  explicit Collect(std::vector<MessageRecord>& records) : records_(records) {}
  void Take(const MessageRecord& message) override { records_.push_back(message); }

 private:
  std::vector<MessageRecord>& records_;
};

// A source of bytes in memory.
class Bytes final : public ByteSource {
 public:
  explicit Bytes(std::string bytes) : ByteSource("memory"), bytes_(std::move(bytes)) {}
  std::size_t Read(char* into, std::size_t most) override {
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
  std::vector<MessageRecord> records;
  Collect sink(records);
  LogReader reader(std::move(source));
  (void)ExtractMessages(reader, sink);
  return records;
}

// The reference: detection over every byte, then conversion of all of them.
Read TwoPass(std::string bytes) {
  EncodingDetector detector;
  detector.FeedByteByByte(bytes);
  const Detection d = detector.Decide();
  Read r{{}, d.Found, d.CloseCall, d.Why, d.Warning, false, {}};
  if (bytes.find('\n') == std::string::npos && bytes.find('\r') != std::string::npos) {
    // No line feed at all: each carriage return ends a line.
    r.CarriageReturnLineEnds = true;
    std::replace(bytes.begin(), bytes.end(), '\r', '\n');
  }
  if (d.Found != Encoding::kShiftJis) {
    Transcoder transcoder(d.Found, true);
    std::string sjis;
    (void)transcoder.Convert(bytes, true, sjis);
    bytes = std::move(sjis);
    r.Substituted = transcoder.Substituted();
  }
  r.Records = RecordsOf(std::make_unique<Bytes>(std::move(bytes)));
  return r;
}

// A file that says it is no regular file, as a pipe says: read once.
const FileCalls& PipeCalls() {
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

int readTwice = 0;  // logs that turned after their encoding settled

Read OnePass(const std::string& bytes, const FileCalls& calls) {
  const TempFile file(bytes);
  Read r;
  InputNotes notes;
  int reads = 0;
  ReadLog(
      LogInput::File(file.path()), notes,
      [&](OpenedLog& opened) {
        ++reads;
        const TranscodingSource* transcoding = opened.Transcoding;  // in the reader's source
        r.Records.clear();
        Collect sink(r.Records);
        LogReader reader(std::move(opened.Source));
        (void)ExtractMessages(reader, sink);
        if (transcoding != nullptr) r.Substituted = transcoding->Substituted();
      },
      calls);
  EXPECT_LE(reads, 2);
  readTwice += reads == 2 ? 1 : 0;
  r.Found = notes.Found;
  r.CloseCall = notes.CloseCall;
  r.Why = notes.Why;
  r.Warning = notes.Warning;
  r.CarriageReturnLineEnds = notes.CarriageReturnLineEnds;
  return r;
}

std::string Converted(const char* to, const std::string& sjis) {
  const iconv_t cd = iconv_open(to, "CP932");
  std::string out(sjis.size() * 4 + 16, '\0');
  char* from = const_cast<char*>(sjis.data());
  std::size_t fromLeft = sjis.size();
  char* into = out.data();
  std::size_t intoLeft = out.size();
  (void)iconv(cd, &from, &fromLeft, &into, &intoLeft);
  (void)iconv(cd, nullptr, nullptr, &into, &intoLeft);
  iconv_close(cd);
  out.resize(out.size() - intoLeft);
  return out;
}

TEST(OnePassTest, GivesTheTwoPassResultOnLogsThatTurnLate) {
  std::mt19937 random(23);
  const auto pick = [&random](std::size_t n) {
    return std::uniform_int_distribution<std::size_t>(0, n - 1)(random);
  };
  const char* const kTexts[] = {"こんにちは。", "漢字の多い文章です", "ﾊﾝｶｸ ｶﾀｶﾅ", "Hello", "①～－￥"};
  const char* const kEncodings[] = {"CP932", "UTF-8", "EUC-JP-MS", "ISO-2022-JP"};
  const std::string kNoise[] = {"\x80", "\xff", "\xfe", "\xf7<", "\xcf\xf4\r", "\x1b", "\x1b$B",
                                "\xe3\x81", "\xa4", "\xc3\xa9", "\x8e"};
  int turned = 0;
  for (int round = 0; round < 160; ++round) {
    LogBuilder log;
    const std::size_t messages = 1 + pick(120);
    for (std::size_t i = 0; i < messages; ++i) {
      log.ShortHeader(static_cast<int>(i % 1000), "ABC0000" + std::to_string(pick(9)), "たろう",
                      kTexts[pick(std::size(kTexts))])
          .Body(kTexts[pick(std::size(kTexts))])
          .Separator();
    }
    std::string bytes = Converted(kEncodings[round % 4], log.Bytes());
    // Noise, mostly late, where detection has long stopped.
    for (std::size_t n = pick(3); n > 0; --n) {
      const std::size_t at = pick(4) == 0 ? pick(bytes.size() + 1) : bytes.size() - pick(bytes.size() / 8 + 1);
      bytes.insert(at, kNoise[pick(std::size(kNoise))]);
    }
    if (pick(4) == 0) bytes.resize(bytes.size() - pick(4));  // cut off, maybe in a character
    if (pick(8) == 0) std::replace(bytes.begin(), bytes.end(), '\n', '\r');
    const Read reference = TwoPass(bytes);
    ASSERT_EQ(OnePass(bytes, SystemFileCalls()), reference) << "round " << round << ": " << reference.Why;
    ASSERT_EQ(OnePass(bytes, PipeCalls()), reference) << "round " << round << " as a pipe";
    turned += reference.Found == Encoding::kShiftJis && round % 4 != 0 ? 1 : 0;
  }
  EXPECT_GE(turned, 10);  // logs in another encoding that noise turned back to Shift-JIS
  EXPECT_GE(readTwice, 10) << "of them read again";
}

}  // namespace
}  // namespace zunkaro
