#include "log/extract_messages.hpp"

#include <array>
#include <cstring>

#include "log/line_analysis.hpp"
#include "log/log_reader.hpp"

namespace zunkaro {
namespace {

// "発言者削除": a title that begins so was deleted by its poster.
constexpr std::string_view kPosterDeletedMark = "\x94\xad\x8c\xbe\x8e\xd2\x8d\xed\x8f\x9c";

// The date line's five two-byte fields, by column.
constexpr std::size_t kDateFieldWidth = 2;
constexpr std::size_t kYearColumn = 7;
constexpr std::size_t kMonthColumn = 10;
constexpr std::size_t kDayColumn = 13;
constexpr std::size_t kHourColumn = 16;
constexpr std::size_t kMinuteColumn = 19;

[[nodiscard]] constexpr bool IsSpace(char c) noexcept {
  return c == ' ' || (c >= '\t' && c <= '\r');
}

// A field of `width` bytes from `column`, cut short by the end of the line,
// converted as a C decimal conversion does: leading white space, one
// optional sign, digits up to the first other byte; no digits give 0.
[[nodiscard]] constexpr int FieldNumber(std::string_view line, std::size_t column,
                                        std::size_t width) noexcept {
  if (column >= line.size()) {
    return 0;
  }
  const std::string_view field = line.substr(column, width);
  std::size_t i = 0;
  while (i < field.size() && IsSpace(field[i])) {
    ++i;
  }
  bool negative = false;
  if (i < field.size() && (field[i] == '+' || field[i] == '-')) {
    negative = field[i] == '-';
    ++i;
  }
  int value = 0;
  while (i < field.size() && field[i] >= '0' && field[i] <= '9') {
    value = value * 10 + (field[i] - '0');
    ++i;
  }
  return negative ? -value : value;
}

[[nodiscard]] constexpr bool IsDigit(char c) noexcept { return c >= '0' && c <= '9'; }

[[nodiscard]] std::int8_t DateField(std::string_view line, std::size_t column) noexcept {
  if (column + kDateFieldWidth <= line.size() && IsDigit(line[column]) &&
      IsDigit(line[column + 1])) {
    // Two digits, as nearly every date line has: the conversion's answer
    // without its loops.
    return static_cast<std::int8_t>((line[column] - '0') * 10 + (line[column + 1] - '0'));
  }
  // Two bytes convert to -9..99, which an 8-bit field holds.
  return static_cast<std::int8_t>(FieldNumber(line, column, kDateFieldWidth));
}

// Fills a new record from its header line; the date comes later. Inlined
// into each form of the loop, as it was when there was one.
[[gnu::always_inline]] inline void ReadHeader(const Line& header, const HeaderLayout& layout, MessageRecord& record) {
  const std::string_view line = header.Text();
  // The header's pattern makes the number all digits.
  record.Number = 0;
  for (std::size_t i = 0; i < layout.NumberWidth; ++i) {
    record.Number = record.Number * 10 + (line[i] - '0');
  }
  std::memcpy(record.UserId.data(), line.data() + layout.UserIdColumn, kUserIdBytes);
  std::memcpy(record.Handle.data(), line.data() + layout.HandleColumn, kHandleBytes);
  const std::string_view title = line.substr(layout.TitleColumn);
  if (View(record.UserId) == kSysopUserId) {
    // Deleted by the SYSOP: the title is not counted, and this mark replaces
    // the poster's.
    record.Flags = mfSysopDeleted;
    record.CharCount = 0;
  } else {
    record.Flags = title.starts_with(kPosterDeletedMark) ? mfPosterDeleted : mfNone;
    record.CharCount = header.CountChars(layout.TitleColumn);
  }
}

void ReadDate(std::string_view line, MessageRecord& record) noexcept {
  record.Year = DateField(line, kYearColumn);
  record.Month = DateField(line, kMonthColumn);
  record.Day = DateField(line, kDayColumn);
  record.Hour = DateField(line, kHourColumn);
  record.Minute = DateField(line, kMinuteColumn);
}

}  // namespace

std::string_view TitleOf(std::string_view headerLine, const HeaderLayout& layout) noexcept {
  std::string_view title =
      headerLine.size() > layout.TitleColumn ? headerLine.substr(layout.TitleColumn) : std::string_view{};
  if (title.ends_with('\n')) {
    title.remove_suffix(1);
  }
  return title;
}

// The notes of a reading, or none; the extraction's loop stays the same.
class NoteTaker {
 public:
  explicit NoteTaker(ReadingNotes* notes) noexcept : notes_(notes) {
    if (notes_ != nullptr) {
      notes_->Clear();
    }
  }
  void Outside() noexcept {
    if (notes_ != nullptr) {
      ++notes_->LinesOutside;
    }
  }
  // A body line, which may be a header gone wrong.
  void Body(std::string_view text, const LogReader& reader) {
    // The pieces of a line longer than a read count once.
    if (notes_ != nullptr && reader.LineNumber() != lastNearMiss_ && IsNearMissHeader(text)) {
      lastNearMiss_ = reader.LineNumber();
      ++notes_->NearMissCount;
      if (notes_->NearMissLines.size() < ReadingNotes::kMostNearMissLines) {
        notes_->NearMissLines.push_back(lastNearMiss_);
      }
    }
  }
  void End(const LogReader& reader) noexcept {
    if (notes_ != nullptr) {
      notes_->LinesRead = reader.LineNumber();
    }
  }

 private:
  ReadingNotes* notes_;
  std::int64_t lastNearMiss_ = 0;
};

namespace {

// Where the records go: one at a time into a sink. A record is handed over
// when the next one begins or the log ends, as no line can add to it after
// that; memory follows the users, not the messages.
class SinkStore {
 public:
  explicit SinkStore(MessageSink& sink) noexcept : sink_(sink) {}
  [[nodiscard]] MessageRecord& Next(const LogReader& reader) {
    Finish();
    record_ = MessageRecord{};
    headerLine_ = reader.LineNumber();
    pending_ = true;
    ++count_;
    return record_;
  }
  // The open record's title, copied: the line it stands in is read over.
  void Title(std::string_view title) noexcept {
    titleBytes_ = title.size();
    if (titleBytes_ != 0) {
      // An empty title may have no bytes to point at.
      std::memcpy(title_.data(), title.data(), titleBytes_);
    }
  }
  void Finish() {
    if (pending_) {
      sink_.Take(record_, headerLine_, std::string_view(title_.data(), titleBytes_));
      pending_ = false;
    }
  }
  [[nodiscard]] std::int64_t Count() const noexcept { return count_; }

 private:
  MessageSink& sink_;
  MessageRecord record_{};
  std::int64_t headerLine_ = 0;
  std::array<char, Line::kMaxBytes> title_{};
  std::size_t titleBytes_ = 0;
  bool pending_ = false;
  std::int64_t count_ = 0;
};

}  // namespace

// Body lines go nowhere: the path of every tally.
struct NoBodyLines {
  static void Header(std::string_view /*line*/) noexcept {}
  static void Body(std::string_view /*piece*/) noexcept {}
};

// Body lines go to a sink that keeps the messages' text.
struct BodyLinesTo {
  MessageTextSink& Sink;
  void Header(std::string_view line) { Sink.Header(line); }
  void Body(std::string_view piece) { Sink.Body(piece); }
};

template <typename BodyLines>
static void Extract(LogReader& reader, SinkStore& store, ReadingNotes* notes, BodyLines& body) {
  NoteTaker note(notes);
  Line line;
  MessageRecord* open = nullptr;   // the open message, if any
  while (reader.ReadLine(line)) {
    const std::string_view text = line.Text();
    const LineLook look = LookAtLine(text);
    const LineKind kind = look.Kind();
    switch (kind) {
      case LineKind::lkBody:
        // Text of the open message; outside a message it is dropped.
        if (look.MayBeNearMiss()) {
          note.Body(text, reader);
        }
        if (open != nullptr) {
          open->CharCount += line.CountChars();
          body.Body(text);
        } else {
          note.Outside();
        }
        break;
      case LineKind::lkSeparator:
        // Closes the open message; a separator outside one changes nothing.
        if (open == nullptr) {
          note.Outside();
        }
        open = nullptr;
        break;
      case LineKind::lkShortHeader:
      case LineKind::lkLongHeader: {
        // Closes the open message and opens the next, whose date line follows.
        MessageRecord& record = store.Next(reader);
        const HeaderLayout& layout =
            kind == LineKind::lkShortHeader ? kShortHeaderLayout : kLongHeaderLayout;
        ReadHeader(line, layout, record);
        store.Title(TitleOf(text, layout));
        body.Header(text);
        // The line after a header is its date line, whatever it holds; a
        // header at the end of the file keeps a date of zeros.
        if (reader.ReadLine(line)) {
          ReadDate(line.Text(), record);
        }
        open = &record;
        break;
      }
    }
  }
  note.End(reader);
  store.Finish();
}

std::int64_t ExtractMessages(LogReader& reader, MessageSink& sink, ReadingNotes* notes) {
  SinkStore store(sink);
  NoBodyLines body;
  Extract(reader, store, notes, body);
  return store.Count();
}

std::int64_t ExtractMessages(LogReader& reader, MessageTextSink& sink, ReadingNotes* notes) {
  SinkStore store(sink);
  BodyLinesTo body{sink};
  Extract(reader, store, notes, body);
  return store.Count();
}

}  // namespace zunkaro
