#include "core/archive.hpp"

#include <utility>

#include "log/log_reader.hpp"

namespace zunkaro {
namespace {

// Counts each message as extraction finishes it, and keeps it when asked.
class TallySink final : public MessageSink {
 public:
  explicit TallySink(LogTally& log) noexcept : log_(log) {}
  void Take(const MessageRecord& message, std::int64_t headerLine) override {
    log_.Counts.Add(message);
    log_.History.Add(message);
    if (log_.Messages) {
      log_.Messages->Records.push_back(message);
      log_.Messages->HeaderLines.push_back(headerLine);
    }
  }

 private:
  LogTally& log_;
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
