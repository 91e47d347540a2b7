#include "core/archive.hpp"

#include "log/extract_messages.hpp"
#include "log/log_reader.hpp"

#include <utility>

namespace zunkaro {
namespace {

// Counts each message as extraction finishes it; no message is kept.
class TallySink final : public MessageSink {
 public:
  TallySink(ArchiveTally& tally, std::int64_t& posterDeleted) noexcept
      : tally_(tally), posterDeleted_(posterDeleted) {}
  void Take(const MessageRecord& message) override {
    posterDeleted_ += (message.Flags & mfPosterDeleted) != 0 ? 1 : 0;
    tally_.Add(message);
  }

 private:
  ArchiveTally& tally_;
  std::int64_t& posterDeleted_;
};

// The tally, and the notes of the lines when `reading` is given: the
// command, which shows none, leaves the near-miss checks out.
ArchiveTally Tally(const LogInput& input, PostTimes times, InputNotes& found,
                   ReadingNotes* reading, std::int64_t& posterDeleted) {
  ArchiveTally tally(times);
  posterDeleted = 0;
  TallySink sink(tally, posterDeleted);
  OpenedLog opened = OpenLog(input, found);
  const TranscodingSource* transcoding = opened.Transcoding;
  LogReader reader(std::move(opened.Source));
  (void)ExtractMessages(reader, sink, reading);
  if (transcoding != nullptr) {
    found.Substituted = transcoding->Substituted();
  }
  return tally;
}

}  // namespace

ArchiveTally TallyArchiveLog(const LogInput& input, PostTimes times, ArchiveLogNotes& notes) {
  return Tally(input, times, notes.Input, &notes.Reading, notes.PosterDeleted);
}

ArchiveTally TallyArchiveLog(const LogInput& input, PostTimes times) {
  InputNotes found;
  std::int64_t posterDeleted = 0;
  return Tally(input, times, found, nullptr, posterDeleted);
}

ArchiveTally TallyArchiveLog(const std::filesystem::path& path, PostTimes times) {
  return TallyArchiveLog(LogInput::File(path), times);
}

}  // namespace zunkaro
