#include "core/log_tally.hpp"

#include <array>
#include <cstddef>
#include <cstring>
#include <optional>
#include <utility>

#include "core/message_identity.hpp"
#include "calendar/real_date.hpp"
#include "log/header_line.hpp"
#include "log/log_reader.hpp"
#include "messages/message_text.hpp"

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
  TallySink(LogTally& log, KeepMessages keep) noexcept
      : log_(log), keepTitles_(keep == KeepMessages::kWithTitles), titles_(log.History.Plan().People.Topics) {}

  void Take(const MessageRecord& message, std::int64_t headerLine,
            std::string_view title) override {
    log_.Counts.Add(message);
    log_.Identities.push_back(MessageIdentity(message, title));
    if (taken_ != 0 && message.Number > lastNumber_) {
      // Past the one before: the numbers between were skipped. Backwards
      // or the same, none.
      log_.SkippedNumbers += std::int64_t{message.Number} - lastNumber_ - 1;
    }
    lastNumber_ = message.Number;
    if (log_.Messages) {
      log_.Messages->Records.push_back(message);
      log_.Messages->HeaderLines.push_back(headerLine);
      if (keepTitles_) {
        log_.Messages->AddTitle(title);
      }
    }
    const std::size_t slot = taken_ % kBehind;
    MessageRecord& place = behind_[slot];
    if (taken_ >= kBehind) {
      // The message kBehind before this one, whose fetch has had time.
      log_.History.Add(place, TitleAt(slot));
    }
    place = message;
    if (titles_) {
      // Only the topics read a title: kept only for them.
      titleBytes_[slot] = title.size();
      if (!title.empty()) {
        std::memcpy(title_[slot].data(), title.data(), title.size());
      }
    }
    log_.History.Prefetch(message);
    ++taken_;
  }

  // Counts the messages still held back, in order.
  void Finish() {
    for (std::size_t i = taken_ > kBehind ? taken_ - kBehind : 0; i < taken_; ++i) {
      log_.History.Add(behind_[i % kBehind], TitleAt(i % kBehind));
    }
    taken_ = 0;
  }

 private:
  [[nodiscard]] std::string_view TitleAt(std::size_t slot) const noexcept {
    return {title_[slot].data(), titleBytes_[slot]};
  }

  static constexpr std::size_t kBehind = 4;
  LogTally& log_;
  bool keepTitles_;  // the titles kept with the messages
  bool titles_;      // the titles the tally reads, for the topics
  std::int64_t lastNumber_ = 0;  // of the message before, once there is one
  std::array<MessageRecord, kBehind> behind_{};
  std::array<std::array<char, Line::kMaxBytes>, kBehind> title_{};
  std::array<std::size_t, kBehind> titleBytes_{};
  std::size_t taken_ = 0;
};

// The tally's sink, with each message's text built from its body lines and
// the message kept in the log's store when it is in the plan's range.
class StoringSink final : public MessageTextSink {
 public:
  StoringSink(TallySink& tally, MessageStore& store, const DateRange& range, const Query* only) noexcept
      : tally_(tally), store_(store), range_(range), only_(only), text_(store.Pending()) {}

  void Header(std::string_view line) override { shape_ = ShapeOf(line); }
  void Body(std::string_view piece) override { text_.Piece(piece); }
  void Take(const MessageRecord& message, std::int64_t headerLine, std::string_view title) override {
    tally_.Take(message, headerLine, title);
    (void)text_.Finish();
    if (range_.Contains(RealDateOf(message))) {
      (void)store_.AddPending(message, shape_, slot_, KeptTitle(title), only_);
    } else {
      store_.DropPending();
    }
    text_.Start();
    ++slot_;
  }

 private:
  TallySink& tally_;
  MessageStore& store_;
  DateRange range_;
  const Query* only_;
  TextBuilder text_;
  std::uint32_t slot_ = 0;
  HeaderShape shape_;  // of the open message's header
};

}  // namespace

LogTally TallyLog(const LogInput& input, const HistoryPlan& plan, KeepMessages keep, KeepText text,
                  const Query* only) {
  std::optional<LogTally> log;
  InputNotes found;
  // Made afresh should the log be read a second time (see ReadLog).
  ReadLog(input, found, [&](OpenedLog& opened) {
    log.emplace(plan);
    if (keep != KeepMessages::kNo) {
      log->Messages.emplace();
    }
    TallySink sink(*log, keep);
    LogReader reader(std::move(opened.Source));
    if (text != KeepText::kNo) {
      StoringSink storing(sink, log->Store.emplace(text == KeepText::kYes), plan.Range, only);
      (void)ExtractMessages(reader, storing, &log->Reading);
      log->Store->Trim();
    } else {
      (void)ExtractMessages(reader, sink, &log->Reading);
    }
    sink.Finish();
  });
  log->Input = std::move(found);
  return std::move(*log);
}

LogTally TallyKept(const LogTally& log, const std::vector<bool>& leftOut, const HistoryPlan& plan,
                   KeepMessages keep) {
  LogTally again(plan);
  again.Input = log.Input;
  again.Reading = log.Reading;
  if (keep != KeepMessages::kNo) {
    again.Messages.emplace();
  }
  if (log.Store) {
    again.Store = log.Store->Without(leftOut);
  }
  if (log.Messages) {
    const LogMessages& kept = *log.Messages;
    TallySink sink(again, keep);
    for (std::size_t slot = 0; slot < kept.Records.size(); ++slot) {
      if (slot < leftOut.size() && leftOut[slot]) {
        continue;
      }
      sink.Take(kept.Records[slot], kept.HeaderLines[slot], kept.Title(slot));
    }
    sink.Finish();
  }
  return again;
}

ForumTally PlainTallyOf(const LogInput& input, PostTimes times) {
  const HistoryPlan plan{.Split = By::kNone, .Range = {}, .YearsAndMonths = false, .Times = times};
  LogTally log = TallyLog(input, plan);
  return std::move(log.History).TakeWhole();
}

ForumTally PlainTallyOf(const std::filesystem::path& path, PostTimes times) {
  return PlainTallyOf(LogInput::File(path), times);
}

}  // namespace zunkaro
