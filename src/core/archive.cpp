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
  TallySink(Tally& tally, std::int64_t& posterDeleted) noexcept
      : tally_(tally), posterDeleted_(posterDeleted) {}
  void Take(const MessageRecord& message) override {
    posterDeleted_ += (message.Flags & mfPosterDeleted) != 0 ? 1 : 0;
    tally_.Add(message);
  }

 private:
  Tally& tally_;
  std::int64_t& posterDeleted_;
};

// Counts the log into `tally`, and notes what the lines were when `reading`
// is given: the command, which shows none, leaves the near-miss checks out.
template <typename Tally>
void TallyInto(const LogInput& input, Tally& tally, InputNotes& found, ReadingNotes* reading,
               std::int64_t& posterDeleted) {
  posterDeleted = 0;
  TallySink<Tally> sink(tally, posterDeleted);
  OpenedLog opened = OpenLog(input, found);
  const TranscodingSource* transcoding = opened.Transcoding;
  LogReader reader(std::move(opened.Source));
  (void)ExtractMessages(reader, sink, reading);
  if (transcoding != nullptr) {
    found.Substituted = transcoding->Substituted();
  }
}

template <typename Tally>
void TallyInto(const LogInput& input, Tally& tally) {
  InputNotes found;
  std::int64_t posterDeleted = 0;
  TallyInto(input, tally, found, nullptr, posterDeleted);
}

}  // namespace

HistoryTally TallyArchiveLog(const LogInput& input, const HistoryPlan& plan, ArchiveLogNotes& notes) {
  HistoryTally tally(plan);
  TallyInto(input, tally, notes.Input, &notes.Reading, notes.PosterDeleted);
  return tally;
}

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
