#include "core/archive.hpp"

#include <array>
#include <cstddef>
#include <optional>
#include <utility>

#include "log/log_reader.hpp"

namespace zunkaro {
namespace {

// Counts each message as extraction finishes it, and keeps it when asked.
// The tally takes it a few messages behind: each message's User-ID is
// fetched from the tally's index when the message comes and looked up only
// kBehind messages later, so that the reading of those messages covers the
// fetch (a log of many users finds each one's index entry at random, a
// cache miss). Only the last few messages are held, and Finish counts them.
class TallySink final : public MessageSink {
 public:
  explicit TallySink(LogTally& log) noexcept : log_(log) {}

  void Take(const MessageRecord& message, std::int64_t headerLine,
            std::string_view /*title*/) override {
    log_.Counts.Add(message);
    if (log_.Messages) {
      log_.Messages->Records.push_back(message);
      log_.Messages->HeaderLines.push_back(headerLine);
    }
    MessageRecord& place = behind_[taken_ % kBehind];
    if (taken_ >= kBehind) {
      // The message kBehind before this one, whose fetch has had time.
      log_.History.Add(place);
    }
    place = message;
    log_.History.Prefetch(message);
    ++taken_;
  }

  // Counts the messages still held back, in order.
  void Finish() {
    for (std::size_t i = taken_ > kBehind ? taken_ - kBehind : 0; i < taken_; ++i) {
      log_.History.Add(behind_[i % kBehind]);
    }
    taken_ = 0;
  }

 private:
  static constexpr std::size_t kBehind = 4;
  LogTally& log_;
  std::array<MessageRecord, kBehind> behind_{};
  std::size_t taken_ = 0;
};

}  // namespace

LogTally TallyLog(const LogInput& input, const HistoryPlan& plan, KeepMessages keep) {
  std::optional<LogTally> log;
  InputNotes found;
  // Made afresh should the log be read a second time (see ReadLog).
  ReadLog(input, found, [&](OpenedLog& opened) {
    log.emplace(plan);
    if (keep == KeepMessages::kYes) {
      log->Messages.emplace();
    }
    TallySink sink(*log);
    LogReader reader(std::move(opened.Source));
    (void)ExtractMessages(reader, sink, &log->Reading);
    sink.Finish();
  });
  log->Input = std::move(found);
  return std::move(*log);
}

ArchiveTally TallyArchiveLog(const LogInput& input, PostTimes times) {
  const HistoryPlan plan{.Split = By::kNone, .Range = {}, .YearsAndMonths = false, .Times = times};
  LogTally log = TallyLog(input, plan);
  return std::move(log.History).TakeWhole();
}

ArchiveTally TallyArchiveLog(const std::filesystem::path& path, PostTimes times) {
  return TallyArchiveLog(LogInput::File(path), times);
}

}  // namespace zunkaro
