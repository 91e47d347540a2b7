#include "core/archive.hpp"

#include "log/extract_messages.hpp"
#include "log/log_reader.hpp"

#include <array>
#include <cstddef>
#include <optional>
#include <utility>

namespace zunkaro {
namespace {

// Counts each message as extraction finishes it, a few messages behind:
// each message's User-ID is fetched from the tally's index when the message
// comes and looked up only kBehind messages later, so that the reading of
// those messages covers the fetch (a log of many users finds each one's
// index entry at random, a cache miss). Only the last few messages are kept,
// and Finish counts them.
template <typename Tally>
class TallySink final : public MessageSink {
 public:
  TallySink(Tally& tally, std::int64_t& posterDeleted) noexcept
      : tally_(tally), posterDeleted_(posterDeleted) {}
  void Take(const MessageRecord& message) override {
    posterDeleted_ += (message.Flags & mfPosterDeleted) != 0 ? 1 : 0;
    MessageRecord& place = behind_[taken_ % kBehind];
    if (taken_ >= kBehind) {
      // The message kBehind before this one, whose fetch has had time.
      tally_.Add(place);
    }
    place = message;
    tally_.Prefetch(message);
    ++taken_;
  }
  // Counts the messages still held back, in order.
  void Finish() {
    for (std::size_t i = taken_ > kBehind ? taken_ - kBehind : 0; i < taken_; ++i) {
      tally_.Add(behind_[i % kBehind]);
    }
    taken_ = 0;
  }

 private:
  static constexpr std::size_t kBehind = 4;
  Tally& tally_;
  std::int64_t& posterDeleted_;
  std::array<MessageRecord, kBehind> behind_{};
  std::size_t taken_ = 0;
};

// The tally of one log, made of `made`, and what the lines were when
// `reading` is given: the command, which shows none, leaves the near-miss
// checks out. Both are made afresh should the log be read a second time
// (see ReadLog).
template <typename Tally, typename... Made>
Tally TallyLog(const LogInput& input, InputNotes& found, ReadingNotes* reading,
               std::int64_t& posterDeleted, const Made&... made) {
  std::optional<Tally> tally;
  ReadLog(input, found, [&](OpenedLog& opened) {
    tally.emplace(made...);
    posterDeleted = 0;
    if (reading != nullptr) reading->Clear();
    TallySink<Tally> sink(*tally, posterDeleted);
    LogReader reader(std::move(opened.Source));
    (void)ExtractMessages(reader, sink, reading);
    sink.Finish();
  });
  return std::move(*tally);
}

template <typename Tally, typename Made>
Tally TallyLogQuietly(const LogInput& input, const Made& made) {
  InputNotes found;
  std::int64_t posterDeleted = 0;
  return TallyLog<Tally>(input, found, nullptr, posterDeleted, made);
}

}  // namespace

HistoryTally TallyArchiveLog(const LogInput& input, const HistoryPlan& plan, ArchiveLogNotes& notes) {
  return TallyLog<HistoryTally>(input, notes.Input, &notes.Reading, notes.PosterDeleted, plan);
}

ArchiveTally TallyArchiveLog(const LogInput& input, PostTimes times) {
  return TallyLogQuietly<ArchiveTally>(input, times);
}

HistoryTally TallyArchiveLog(const LogInput& input, const HistoryPlan& plan) {
  return TallyLogQuietly<HistoryTally>(input, plan);
}

HistoryTally TallyArchiveLog(const LogInput& input, const HistoryPlan& plan, InputNotes& found) {
  std::int64_t posterDeleted = 0;
  return TallyLog<HistoryTally>(input, found, nullptr, posterDeleted, plan);
}

ArchiveTally TallyArchiveLog(const std::filesystem::path& path, PostTimes times) {
  return TallyArchiveLog(LogInput::File(path), times);
}

}  // namespace zunkaro
