#include "core/archive.hpp"

#include "log/extract_messages.hpp"
#include "log/log_reader.hpp"

#include <optional>
#include <utility>

namespace zunkaro {
namespace {

// Counts each message as extraction finishes it; no message is kept.
template <typename Tally>
class TallySink final : public MessageSink {
 public:
  explicit TallySink(Tally& tally) noexcept : tally_(tally) {}
  void Take(const MessageRecord& message) override { tally_.Add(message); }

 private:
  Tally& tally_;
};

// The tally of one log, made of `made`; made afresh should the log be read
// a second time (see ReadLog).
template <typename Tally, typename... Made>
Tally TallyLog(const LogInput& input, const Made&... made) {
  std::optional<Tally> tally;
  InputNotes notes;
  ReadLog(input, notes, [&tally, &made...](OpenedLog& opened) {
    tally.emplace(made...);
    TallySink<Tally> sink(*tally);
    LogReader reader(std::move(opened.Source));
    (void)ExtractMessages(reader, sink);
  });
  return std::move(*tally);
}

}  // namespace

ArchiveTally TallyArchiveLog(const LogInput& input, PostTimes times) {
  return TallyLog<ArchiveTally>(input, times);
}

HistoryTally TallyArchiveLog(const LogInput& input, const HistoryPlan& plan) {
  return TallyLog<HistoryTally>(input, plan);
}

ArchiveTally TallyArchiveLog(const std::filesystem::path& path, PostTimes times) {
  return TallyArchiveLog(LogInput::File(path), times);
}

}  // namespace zunkaro
