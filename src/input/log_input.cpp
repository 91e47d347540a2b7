#include "input/log_input.hpp"

#include <algorithm>
#include <cstring>
#include <string_view>
#include <utility>

#include "encoding/detector.hpp"
#include "io/file_source.hpp"
#include "io/replay_source.hpp"
#include "io/shared_source.hpp"

namespace zunkaro {
namespace {

constexpr char kLineFeed = '\n';
constexpr char kCarriageReturn = '\r';

// The bytes looked at first, kept and read again from memory: enough for a
// Shift-JIS log to rule out the other encodings and show a line feed.
constexpr std::size_t kProbe = std::size_t{1} << 12;
// What is read at a time past those.
constexpr std::size_t kPiece = std::size_t{1} << 17;
// The detector is fed this much at a time, to stop soon once it is settled.
constexpr std::size_t kDetectorStep = std::size_t{1} << 10;

[[nodiscard]] bool Holds(std::string_view bytes, char c) noexcept {
  return std::memchr(bytes.data(), c, bytes.size()) != nullptr;
}

}  // namespace

void FinishReading(OpenedLog& opened, InputNotes& notes) {
  if (opened.Transcoding) {
    opened.Transcoding->ConvertRest();
    notes.Substituted = opened.Transcoding->Substituted();
  }
}

OpenedLog OpenLog(const LogInput& input, InputNotes& notes, const FileCalls& calls,
                  Following following) {
  notes = InputNotes{};
  EncodingDetector detector;
  std::unique_ptr<ByteSource> file;
  if (input.Source) {
    file = input.Source();
  } else if (input.StandardInput) {
    file = FileSource::StandardInput(calls);
  } else {
    file = std::make_unique<FileSource>(input.Path, calls);
  }
  const bool detect = !input.Forced.has_value();
  const bool rewindable = file->CanRewind();
  // A file may be converted once its encoding is settled but for its own
  // validity, which the conversion checks; a pipe or a stream could not be
  // read again.
  const bool settleEarly = detect && rewindable && following == Following::kUntilSettled;
  const auto settledOther = [&detector, settleEarly] {
    return settleEarly && detector.SettledUnlessRuledOut().has_value();
  };
  // A regular file keeps its first bytes; a pipe or a stream all that is
  // judged.
  const std::size_t keepLimit = rewindable ? kProbe : InputNotes::kStandardInputJudged;

  std::string kept;       // the first bytes read, to be read again from memory
  std::string scratch;    // bytes past those, looked at and dropped
  bool keptAll = true;    // `kept` holds every byte read so far
  bool lineFeed = false;
  bool carriageReturn = false;
  bool ended = false;
  bool settled = false;
  for (;;) {
    settled = (!detect || detector.OnlyShiftJis() || settledOther()) && lineFeed;
    if (settled || (!rewindable && kept.size() >= keepLimit)) {
      break;
    }
    char* at = nullptr;
    std::size_t room = 0;
    std::size_t before = kept.size();
    if (keptAll && kept.size() < keepLimit) {
      room = std::min(kPiece, keepLimit - before);
      kept.resize(before + room);
      at = kept.data() + before;
    } else {
      keptAll = false;
      scratch.resize(kPiece);
      at = scratch.data();
      room = scratch.size();
    }
    const std::size_t got = file->Read(at, room);
    if (keptAll) {
      kept.resize(before + got);
    }
    if (got == 0) {
      ended = true;
      break;
    }
    const std::string_view bytes(at, got);
    for (std::size_t i = 0;
         detect && i < bytes.size() && !detector.OnlyShiftJis() && !settledOther();
         i += kDetectorStep) {
      detector.Feed(bytes.substr(i, kDetectorStep));
    }
    lineFeed = lineFeed || Holds(bytes, kLineFeed);
    carriageReturn = carriageReturn || (!lineFeed && Holds(bytes, kCarriageReturn));
  }

  if (detect) {
    Detection detection = detector.Decide();
    notes.Found = detection.Found;
    notes.CloseCall = detection.CloseCall;
    notes.Why = std::move(detection.Why);
    notes.Warning = std::move(detection.Warning);
  } else {
    notes.Found = *input.Forced;
    notes.Forced = true;
    notes.Why = "as asked";
  }
  if (!settled && !ended) {
    // A pipe judged on its first part.
    notes.JudgedOn = kept.size();
  }
  notes.CarriageReturnLineEnds = !lineFeed && carriageReturn;

  if (!keptAll) {
    // Followed past its first piece: read it again from the start.
    file->Rewind();
    kept.clear();
  }
  OpenedLog opened;
  opened.Source =
      std::make_unique<ReplaySource>(std::move(kept), std::move(file), notes.CarriageReturnLineEnds);
  if (notes.Found != Encoding::kShiftJis) {
    // A log cut off inside a character is read all the same, unless the
    // encoding was forced: then every sequence must be valid.
    // Where detection stopped at a settled encoding, the conversion rules
    // on the rest.
    const FoundOn foundOn = settledOther() ? FoundOn::kFirstBytes : FoundOn::kEveryByte;
    opened.Transcoding = std::make_shared<TranscodingSource>(std::move(opened.Source), notes.Found,
                                                             !notes.Forced, foundOn);
    opened.Source = std::make_unique<SharedSource>(opened.Transcoding);
  }
  return opened;
}

}  // namespace zunkaro
