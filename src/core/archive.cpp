#include "core/archive.hpp"

#include "log/extract_messages.hpp"
#include "log/log_reader.hpp"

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

template <typename Tally>
void TallyInto(const LogInput& input, Tally& tally) {
  TallySink<Tally> sink(tally);
  InputNotes notes;
  OpenedLog opened = OpenLog(input, notes);
  LogReader reader(std::move(opened.Source));
  (void)ExtractMessages(reader, sink);
}

}  // namespace

ArchiveTally TallyArchiveLog(const LogInput& input, PostTimes times) {
  ArchiveTally tally(times);
  TallyInto(input, tally);
  return tally;
}

HistoryTally TallyArchiveLog(const LogInput& input, const HistoryPlan& plan) {
  HistoryTally tally(plan);
  TallyInto(input, tally);
  return tally;
}

ArchiveTally TallyArchiveLog(const std::filesystem::path& path, PostTimes times) {
  return TallyArchiveLog(LogInput::File(path), times);
}

}  // namespace zunkaro
