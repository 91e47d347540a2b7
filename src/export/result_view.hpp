// A read-only view of one result, for the printers: what it is called (a
// log, an archive named in short, a period of either), the users in report
// order with their three ranks, the totals, the SYSOP deletions, the
// longest message, and the messages in log order with where their headers
// stand. Text stays as the log has it (Shift-JIS bytes); the printers decode
// it for their own output. Built from a ResultSource in one place, the seam
// the text report is written from too, so no printer reads an analysis's
// tables.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "encoding/encoding.hpp"
#include "export/user_columns.hpp"
#include "history/history_tally.hpp"
#include "core/log_tally.hpp"
#include "calendar/period.hpp"
#include "calendar/real_date.hpp"
#include "log/extract_messages.hpp"
#include "tally/post_calendar.hpp"
#include "export/write_report.hpp"

namespace zunkaro {

class ForumTally;
class Pseudonyms;

// A user of a result: the ID and handle, and every figure of kUserColumns,
// read from the user's tally in one place (the view's).
struct UserRow {
  std::string UserId;
  std::string Handle;  // Shift-JIS, without its trailing fill spaces
  UserFigures Figures{};

  [[nodiscard]] std::int64_t operator[](UserColumn column) const noexcept {
    return Figures[static_cast<std::size_t>(column)];
  }
  [[nodiscard]] std::int64_t& operator[](UserColumn column) noexcept {
    return Figures[static_cast<std::size_t>(column)];
  }
  // A text column's text.
  [[nodiscard]] const std::string& Text(UserColumn column) const noexcept {
    return column == UserColumn::kHandle ? Handle : UserId;
  }
};

// One handle of a User-ID, as the handles table shows it.
struct HandleUse {
  std::string Handle;                // Shift-JIS, without its trailing fill spaces
  std::int64_t Posts = 0;            // the messages the ranking counts under it
  std::optional<RealDate> First;     // the first and last real date among them
  std::optional<RealDate> Last;
};

// A User-ID's handles, in the order of first use; the rows in the order of
// the ranking.
struct HandleRow {
  std::string UserId;
  std::vector<HandleUse> Handles;
};

// One topic: the messages whose titles are the same once the reply marks
// are taken off (TopicKey).
struct TopicRow {
  std::string Topic;          // the key, Shift-JIS
  std::string StarterId;      // the ID and handle of its first counted message
  std::string StarterHandle;  // Shift-JIS, without its trailing fill spaces
  std::int64_t Posts = 0;
  std::int64_t Participants = 0;  // distinct User-IDs
  std::int64_t Chars = 0;
  std::optional<RealDate> First;
  std::optional<RealDate> Last;
};

// Who came and who went in one period (or the whole span).
struct ActivityRow {
  std::int64_t Active = 0;     // IDs with a counted message in it
  std::int64_t New = 0;        // active for the first time in the whole input
  std::int64_t Returning = 0;  // Active - New
  std::int64_t Lapsed = 0;     // active in the previous period shown, not in this one
  double Top10Share = 0;       // characters of the top tenth of the active, rounded up, over all
  double Gini = 0;             // of characters among the active
};

// How many posts a person made in one month, for the page's cards.
struct MonthPosts {
  Period Month;
  std::int64_t Posts = 0;
};

// "counted", "poster-deleted", "sysop-deleted".
[[nodiscard]] std::string_view StatusName(MessageStatus status) noexcept;

struct MessageRow {
  std::int64_t Line = 0;     // 1-based line of the header in the file; 0 for the longest message
  std::uint32_t Number = 0;  // as the report prints it
  std::string UserId;
  std::string Handle;        // Shift-JIS, without its trailing fill spaces
  // As read from the date line: -9..99 each.
  std::int32_t Year = 0;
  std::int32_t Month = 0;
  std::int32_t Day = 0;
  std::int32_t Hour = 0;
  std::int32_t Minute = 0;
  std::int64_t Chars = 0;    // visible characters as counted
  MessageStatus Status = MessageStatus::kCounted;
};

// 64-bit throughout: an archive has no limit of messages.
struct Totals {
  std::int64_t Users = 0;
  std::int64_t Chars = 0;
  std::int64_t Posts = 0;   // SYSOP deletions included
  std::int64_t Average = 0; // Chars / Posts, truncated; 0 when nothing was posted
};

// The words of each year the page shows.
inline constexpr std::int32_t kPageYearWords = 20;

struct ResultView {
  // The log as it was named; a merged archive named in short, as
  // ArchiveName gives it.
  std::string Log;
  // A merged archive's logs in full, in order; empty for one log.
  std::vector<std::string> Logs;
  // The period this result is of, with --by; none for a whole result.
  std::optional<Period> Of;
  // The ranking lines to show (--top): the first Top users; 0 for all.
  // Users holds every user all the same, and the totals are of them all.
  std::int32_t Top = 0;

  Encoding LogEncoding = Encoding::kShiftJis;
  std::vector<UserRow> Users;  // report order
  std::int64_t SysopDeleted = 0;
  Totals Total;
  MessageRow Longest;  // all zeros and empty text when no message had a character
  std::vector<MessageRow> Messages;  // log order; none for an archive, which keeps none
  PostCalendar Calendar;             // when the posts were made, when they were counted

  // The people tables, when the run counts them (ViewParts::People): the
  // handles of each user in report order, the topics by posts, and this
  // result's activity row. For the page, the months of the first few users
  // by characters (PeopleCards of them), in the order of Users.
  std::vector<HandleRow> Handles;
  std::vector<TopicRow> Topics;
  std::optional<ActivityRow> Activity;
  std::vector<std::vector<MonthPosts>> CardMonths;
  // For the page, when the words were counted: of a whole result with
  // ViewParts::Cards, the own words (--table=user-words) and the faces most
  // used (kUserFacesShown) of the first Cards users, in the order of Users;
  // and each year's words (--table=words --by=year --top=kPageYearWords).
  std::vector<std::vector<words::UserWordRow>> CardWords;
  std::vector<std::vector<words::FaceRow>> CardFaces;
  struct PeriodWords {
    Period Of;
    std::vector<words::WordRow> Words;
  };
  std::vector<PeriodWords> YearWords;

  // How trustworthy the capture is: the message numbers its log skipped
  // (of a merged archive, the sum, and each log's in the order of Logs),
  // and the months between its first and last real date without a message.
  std::int64_t SkippedNumbers = 0;
  std::vector<std::int64_t> SkippedByLog;
  std::vector<Period> MissingMonths;

  // For the page: the ranked view of each year and of each month with a
  // message, in time order, the unknown period last; no messages and no
  // post times in them, and with ViewParts::OfPeriods only the users the
  // page shows of them (their totals still of every user).
  // Empty unless the result's source counted them.
  std::vector<ResultView> Years;
  std::vector<ResultView> Months;
};

// Which messages of a log a result takes: those of a date range and, with
// a split, of one period. Open and unsplit, all of them.
struct MessageFilter {
  DateRange Range;
  By Split = By::kNone;
  Period Of;

  [[nodiscard]] bool Takes(const MessageRecord& message) const noexcept {
    if (Range.IsOpen() && Split == By::kNone) return true;
    const std::optional<RealDate> date = RealDateOf(message);
    return Range.Contains(date) && (Split == By::kNone || Period::Of(date, Split) == Of);
  }
};

// What a result is made from. It refers to the analysis or tally it was
// made from, which must outlive it.
struct ResultSource {
  // Its name.
  std::string_view Log;
  std::span<const std::string> Logs;  // a merged archive's logs; empty for one log
  std::optional<Period> Of;

  // The ranked users and the totals: what the text report is written from.
  ReportSource Report;
  Encoding LogEncoding = Encoding::kShiftJis;
  // When the posts were made, as a tally counted them; null when it did
  // not (a log's are counted from its messages when the view asks).
  const PostCalendar* Calendar = nullptr;
  // A log's messages and their header lines, when they were kept; `Only`
  // says which of them the result takes. Null for an archive, which keeps
  // no message.
  const LogMessages* Messages = nullptr;
  MessageFilter Only;
  // The words and faces of the log or archive, of every period counted;
  // null when they were not.
  const words::WordTallies* Words = nullptr;
  // The page's rankings per year and per month, when they were counted.
  const HistoryTally* History = nullptr;
  // The people of the result and its activity, when they were counted.
  const PeopleTally* People = nullptr;
  const ActivityFigures* Activity = nullptr;
  // ResultView::SkippedNumbers, SkippedByLog and MissingMonths.
  std::int64_t SkippedNumbers = 0;
  std::span<const std::int64_t> SkippedByLog;
  std::span<const Period> MissingMonths;
  // With --pseudonymize: the pseudonyms that every view of the result
  // (ViewOf) and its report (ShownReportOf) show in place of its users' IDs
  // and handles. Null shows them as the log has them.
  const Pseudonyms* Pseudonymize = nullptr;
};

// The people of `history`'s result `period` (none: the whole) into `source`:
// a period of its split, or, counted with PeoplePerPeriod, one of its years
// and months.
void SetPeople(ResultSource& source, const HistoryTally& history, std::optional<Period> period);

// The source of one log's whole tally, ranked, named `log`: in the encoding
// its reading found, with its messages when they were kept.
[[nodiscard]] ResultSource SourceOf(const LogTally& log, std::string_view name);
// The source of a ranked tally: a merged archive's, or a period's of a log
// or an archive. The rest (the name, the messages) is the caller's to set.
[[nodiscard]] ResultSource SourceOf(const ForumTally& tally);

// Which users the view of a year or month keeps: the page shows of each
// only its leaders and the ranks of the whole's leaders, and an archive of
// many years has hundreds of thousands of users in its years. Kept in report
// order, with the ranks they have among every user of the period, so that
// what the page reads of them is as it would be with all of them.
struct PeriodUsers {
  std::size_t Leaders = 0;   // the first this many by characters, and the first by posts
  std::size_t Followed = 0;  // any of the whole's first this many by characters
};

// What a view holds besides the figures.
struct ViewParts {
  bool Messages = false;  // the messages the result takes, for the listings
  bool Times = false;     // when the posts were made, and the years and months, for the page
  std::int32_t Top = 0;   // ResultView::Top
  // With Times, the users the years and months keep; none keeps them all.
  std::optional<PeriodUsers> OfPeriods = std::nullopt;
  // The people tables the source counted: the handles, the topics (and the
  // users' TopicsStarted and Replies), the activity row; and, for the page,
  // the months of this many users by characters.
  bool People = false;
  std::size_t Cards = 0;
};

// The view of a result. With the result's pseudonyms (ResultSource::
// Pseudonymize), every User-ID in it (its users', the longest message's,
// its messages', its handles' and topics' rows, its years' and months')
// becomes its pseudonym, and every handle its ID's pseudonym; the SYSOP's ID
// stays. Every figure, rank and order stays, found from the real IDs
// before. This is done last, once, for a whole view: every row of a view
// that names a user must be made pseudonymous there.
[[nodiscard]] ResultView ViewOf(const ResultSource& result, const ViewParts& parts);

// The ranking the text report writes of a result, which is written from
// the tallies, not from a view: the first `top` users (0: all). With the
// result's pseudonyms, the users it shows and the longest message are
// copied as shown into `shown`, which the source returned refers to: each
// ID its pseudonym, each handle the pseudonym as the log gives a handle, in
// its 16 bytes with fill spaces after it.
struct ShownReport {
  std::vector<UserTally> Users;
  std::vector<const UserTally*> Slots;
  MessageRecord Longest;
};
[[nodiscard]] ReportSource ShownReportOf(const ResultSource& result, std::int32_t top, ShownReport& shown);

// The view of a ranked archive tally (--merge): the same figures, and no
// messages, as an archive keeps none. `log` names the archive.
[[nodiscard]] ResultView ViewOf(const ForumTally& archive, std::string log);

// How a merged archive's name counts its logs: "3000 logs", or on the
// page, which is Japanese throughout, "ログ 3000 件".
enum class LogCount : std::uint8_t { kEnglish, kJapanese };

// The name of a merged archive: its logs joined by " + ", or, for more than
// three, "3000 logs: f0001.log … f3000.log" (the first and the last).
[[nodiscard]] std::string ArchiveName(std::span<const std::string> logs, LogCount count = LogCount::kEnglish);

// A handle without its trailing fill spaces.
[[nodiscard]] std::string_view TrimHandle(std::string_view handle) noexcept;

}  // namespace zunkaro
