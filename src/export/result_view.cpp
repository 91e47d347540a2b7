#include "export/result_view.hpp"

#include <algorithm>
#include <array>
#include <cstring>
#include <unordered_map>

#include "export/pseudonyms.hpp"
#include "export/word_tables.hpp"
#include "messages/message_text.hpp"

#include "history/period_tallies.hpp"
#include "tally/forum_tally.hpp"
#include "tally/char_rank.hpp"

namespace zunkaro {
namespace {

// A fixed-size text field up to its NUL.
template <std::size_t N>
[[nodiscard]] std::string_view Field(const std::array<char, N>& text) noexcept {
  const void* nul = std::memchr(text.data(), '\0', N);
  return {text.data(), nul == nullptr ? N : static_cast<std::size_t>(static_cast<const char*>(nul) -
                                                                       text.data())};
}

[[nodiscard]] MessageRow RowOf(const MessageRecord& m, std::int64_t line) {
  return MessageRow{.Line = line,
                    .Number = static_cast<std::uint32_t>(m.Number),
                    .UserId = std::string(Field(m.UserId)),
                    .Handle = std::string(TrimHandle(Field(m.Handle))),
                    .Year = m.Year,
                    .Month = m.Month,
                    .Day = m.Day,
                    .Hour = m.Hour,
                    .Minute = m.Minute,
                    .Chars = m.CharCount,
                    .Status = StatusOf(m)};
}

// Every user's topic share, by UserKey; none when they were not counted.
using TopicShares = std::unordered_map<std::uint64_t, PeopleTally::TopicShare>;

// A user's row: the one place a UserRow is made, each figure read as its
// column says.
[[nodiscard]] UserRow RowOf(const UserTally& user, std::int32_t rank, const TopicShares* shares) {
  UserFacts facts{.Tally = user, .Rank = rank, .Topics = nullptr};
  if (shares != nullptr) {
    const auto found = shares->find(UserKey(user.UserId));
    if (found != shares->end()) facts.Topics = &found->second;
  }
  UserRow row{.UserId = std::string(Field(user.UserId)), .Handle = std::string(TrimHandle(Field(user.Handle))),
              .Figures = {}};
  for (const UserColumnSpec& column : kUserColumns) {
    if (column.Read != nullptr) row[column.Id] = column.Read(facts);
  }
  return row;
}

// The users in report order, with their rank by characters as the report
// shows it.
void AddUserRows(ResultView& view, std::span<const UserTally* const> users, const TopicShares* shares) {
  CharRanking ranking;
  view.Users.reserve(users.size());
  for (const UserTally* user : users) {
    view.Users.push_back(RowOf(*user, ranking.Next(user->CharCount), shares));
  }
}

// Of the users of a year or month in report order, those `kept` names, in
// report order, with their rank by characters among them all. The leaders
// by posts are those of the lowest post ranks, the earlier in report order
// first among equal ranks, as the page orders them; `followed` are the
// whole's leaders, kept wherever they stand.
void AddPeriodUserRows(ResultView& view, std::span<const UserTally* const> users, const PeriodUsers& kept,
                       std::span<const UserRow> followed) {
  // The leaders by posts, by their positions: at most kept.Leaders of them,
  // best first, found in one pass.
  std::vector<std::size_t> byPosts;
  byPosts.reserve(kept.Leaders + 1);
  for (std::size_t i = 0; i < users.size() && kept.Leaders > 0; ++i) {
    const std::int32_t rank = users[i]->PostRank;
    if (byPosts.size() == kept.Leaders && rank >= users[byPosts.back()]->PostRank) {
      continue;  // no better than the last of a full list, and later
    }
    // After every one of an equal or lower rank, which came earlier.
    const auto at = std::ranges::upper_bound(byPosts, rank, {}, [&users](std::size_t j) { return users[j]->PostRank; });
    byPosts.insert(at, i);
    if (byPosts.size() > kept.Leaders) byPosts.pop_back();
  }
  followed = followed.first(std::min(followed.size(), kept.Followed));

  CharRanking ranking;
  for (std::size_t i = 0; i < users.size(); ++i) {
    const UserTally& user = *users[i];
    const std::int32_t rank = ranking.Next(user.CharCount);
    const std::string_view id = Field(user.UserId);
    const bool shown = i < kept.Leaders || std::ranges::find(byPosts, i) != byPosts.end() ||
                       std::ranges::any_of(followed, [id](const UserRow& leader) { return leader.UserId == id; });
    if (!shown) {
      continue;
    }
    view.Users.push_back(RowOf(user, rank, nullptr));
  }
}

[[nodiscard]] std::optional<RealDate> DayDate(const std::optional<int>& day) {
  if (!day) return std::nullopt;
  return zunkaro::DateOfDay(*day);
}

[[nodiscard]] std::vector<HandleUse> HandleUses(std::span<const HandleCount> handles) {
  std::vector<HandleUse> uses;
  uses.reserve(handles.size());
  for (const HandleCount& handle : handles) {
    uses.push_back(HandleUse{.Handle = std::string(TrimHandle(Field(handle.Handle))),
                             .Posts = handle.Posts,
                             .First = DayDate(handle.Dates.First),
                             .Last = handle.Dates.First ? DayDate(handle.Dates.Last) : std::nullopt});
  }
  return uses;
}

// The people tables of a view whose users are set: the handles of each in
// report order, the topics by posts, each user's share of them, and the
// months of the first `cards` users.
void AddPeople(ResultView& view, const PeopleTally& people, std::size_t cards) {
  const PeoplePlan& plan = people.Plan();
  if (plan.Handles) {
    view.Handles.reserve(view.Users.size());
    for (const UserRow& user : view.Users) {
      UserIdText id{};
      std::memcpy(id.data(), user.UserId.data(), std::min(user.UserId.size(), kUserIdBytes));
      view.Handles.push_back(HandleRow{.UserId = user.UserId, .Handles = HandleUses(people.HandlesOf(id))});
    }
  }
  if (plan.Topics) {
    const std::vector<const TopicCount*> topics = people.TopicsByPosts();
    view.Topics.reserve(topics.size());
    for (const TopicCount* topic : topics) {
      view.Topics.push_back(TopicRow{.Topic = topic->Key,
                                     .StarterId = std::string(Field(topic->Starter)),
                                     .StarterHandle = std::string(TrimHandle(Field(topic->StarterHandle))),
                                     .Posts = topic->Posts,
                                     .Participants = topic->Participants,
                                     .Chars = topic->Chars,
                                     .First = DayDate(topic->Dates.First),
                                     .Last = topic->Dates.First ? DayDate(topic->Dates.Last) : std::nullopt});
    }
  }
  if (plan.Months) {
    const std::size_t shown = std::min(cards, view.Users.size());
    view.CardMonths.reserve(shown);
    for (std::size_t i = 0; i < shown; ++i) {
      UserIdText id{};
      std::memcpy(id.data(), view.Users[i].UserId.data(), std::min(view.Users[i].UserId.size(), kUserIdBytes));
      std::vector<MonthPosts>& months = view.CardMonths.emplace_back();
      for (const auto& [month, posts] : people.MonthsOf(id)) {
        months.push_back(MonthPosts{.Month = month, .Posts = posts});
      }
    }
  }
}

// The page's words of a whole result: the own words and faces of its first
// `cards` users, and the words of each of its years.
void AddWords(ResultView& view, const ResultSource& result, std::size_t cards) {
  const words::WordTallies& tallies = *result.Words;
  const std::size_t shown = std::min(cards, result.Report.Users.size());
  WordTableRows own = WordTableOf(result, Table::kUserWords, static_cast<std::int32_t>(shown));
  for (UserWordsRow& user : own.Users) view.CardWords.push_back(std::move(user.Words));
  std::vector<std::string_view> ids;
  for (std::size_t i = 0; i < shown; ++i) ids.push_back(View(result.Report.Users[i]->UserId));
  if (const words::WordScope* whole = tallies.Scope(std::nullopt)) {
    view.CardFaces = tallies.UserFaceRows(*whole, ids, words::kUserFacesShown);
  }
  if (result.History == nullptr || !tallies.Plan().Years) return;
  for (const PeriodTallies::Entry& year : result.History->Years().Periods()) {
    ResultSource of = result;
    of.Of = year.Of;
    std::vector<words::WordRow> rows = WordTableOf(of, Table::kWords, kPageYearWords).Rows;
    if (!rows.empty()) view.YearWords.push_back(ResultView::PeriodWords{.Of = year.Of, .Words = std::move(rows)});
  }
}

[[nodiscard]] ActivityRow RowOf(const ActivityFigures& figures) {
  return ActivityRow{.Active = figures.Active,
                     .New = figures.New,
                     .Returning = figures.Returning,
                     .Lapsed = figures.Lapsed,
                     .Top10Share = figures.Top10Share,
                     .Gini = figures.Gini};
}

}  // namespace

void SetPeople(ResultSource& source, const HistoryTally& history, std::optional<Period> period) {
  const By grain = history.Plan().Split;
  if (grain == By::kNone && period && history.Plan().PeoplePerPeriod) {
    // A year or a month of the page's, counted as a split would count it.
    source.People = history.PeopleOf(*period);
    source.Activity = history.Activity(period->MonthOfYear() != 0 ? By::kMonth : By::kYear, *period);
  } else if (grain == By::kNone || !period) {
    source.People = history.People();
    source.Activity = history.Activity(By::kNone);
  } else {
    source.People = history.PeopleOf(*period);
    source.Activity = history.Activity(grain, *period);
  }
}

std::string_view StatusName(MessageStatus status) noexcept {
  switch (status) {
    case MessageStatus::kCounted:
      return "counted";
    case MessageStatus::kPosterDeleted:
      return "poster-deleted";
    case MessageStatus::kSysopDeleted:
      return "sysop-deleted";
  }
  return "counted";
}

std::string_view TrimHandle(std::string_view handle) noexcept {
  const std::size_t end = handle.find_last_not_of(' ');
  return handle.substr(0, end == std::string_view::npos ? 0 : end + 1);
}

ResultSource SourceOf(const LogTally& log, std::string_view name) {
  ResultSource source = SourceOf(log.History.Whole());
  SetPeople(source, log.History, std::nullopt);
  source.Log = name;
  source.LogEncoding = log.Input.Found;
  source.Messages = log.Messages ? &*log.Messages : nullptr;
  source.SkippedNumbers = log.SkippedNumbers;
  return source;
}

ResultSource SourceOf(const ForumTally& tally) {
  ResultSource source;
  source.Report = tally.Report();
  source.Calendar = &tally.Calendar;
  return source;
}

namespace {

// The view of a result, of the users `period` keeps of it when a year or
// month of the whole, whose users are `whole`, is viewed.
ResultView ViewOf(const ResultSource& result, const ViewParts& parts, const std::optional<PeriodUsers>& period,
                  std::span<const UserRow> whole) {
  const ReportSource& report = result.Report;
  ResultView view;
  view.Log = result.Log;
  view.Logs.assign(result.Logs.begin(), result.Logs.end());
  view.Of = result.Of;
  view.Top = parts.Top;
  view.LogEncoding = result.LogEncoding;
  view.SkippedNumbers = result.SkippedNumbers;
  view.SkippedByLog.assign(result.SkippedByLog.begin(), result.SkippedByLog.end());
  view.MissingMonths.assign(result.MissingMonths.begin(), result.MissingMonths.end());

  if (period) {
    AddPeriodUserRows(view, report.Users, *period, whole);
  } else {
    // The topics each user started and replied in, when they are counted.
    std::optional<TopicShares> shares;
    if (parts.People && result.People != nullptr && result.People->Plan().Topics) {
      shares = result.People->TopicShares();
    }
    AddUserRows(view, report.Users, shares ? &*shares : nullptr);
  }
  view.SysopDeleted = report.SysopDeletedCount;
  view.Total = Totals{.Users = static_cast<std::int64_t>(report.Users.size()),
                      .Chars = report.CharTotal,
                      .Posts = report.PostTotal,
                      .Average = AverageOf(report.CharTotal, report.PostTotal)};
  if (report.LongestMessage->CharCount > 0) {
    view.Longest = RowOf(*report.LongestMessage, 0);
  }

  if (parts.People && result.People != nullptr) {
    AddPeople(view, *result.People, parts.Cards);
  }
  if (parts.People && result.Activity != nullptr) {
    view.Activity = RowOf(*result.Activity);
  }
  if (parts.Cards != 0 && result.Words != nullptr && !result.Of) {
    AddWords(view, result, parts.Cards);
  }
  if (parts.Times && result.Calendar != nullptr) {
    view.Calendar = *result.Calendar;
  }
  if (result.Messages != nullptr && (parts.Messages || (parts.Times && result.Calendar == nullptr))) {
    // A log's messages: those the result takes, in log order.
    const std::vector<MessageRecord>& records = result.Messages->Records;
    const std::vector<std::int64_t>& lines = result.Messages->HeaderLines;
    if (parts.Messages) {
      view.Messages.reserve(records.size());
    }
    for (std::size_t slot = 0; slot < records.size(); ++slot) {
      const MessageRecord& message = records[slot];
      if (!result.Only.Takes(message)) {
        continue;
      }
      if (parts.Messages) {
        view.Messages.push_back(RowOf(message, slot < lines.size() ? lines[slot] : 0));
      }
      if (parts.Times && result.Calendar == nullptr) {
        view.Calendar.Add(message);
      }
    }
  }
  if (parts.Times && result.History != nullptr) {
    // The page's rankings of each year and month: their figures only.
    const auto periods = [&result, &parts, &view](const PeriodTallies& tallies) {
      std::vector<ResultView> views;
      views.reserve(tallies.Periods().size());
      for (const PeriodTallies::Entry& entry : tallies.Periods()) {
        ResultSource source = SourceOf(entry.Tally);
        source.Log = result.Log;
        source.Of = entry.Of;
        source.LogEncoding = result.LogEncoding;
        source.Activity = result.History->Activity(tallies.Grain(), entry.Of);
        views.push_back(ViewOf(source, ViewParts{.Top = parts.Top, .People = parts.People}, parts.OfPeriods,
                               view.Users));
      }
      return views;
    };
    view.Years = periods(result.History->Years());
    view.Months = periods(result.History->Months());
  }
  return view;
}

}  // namespace

namespace {

// The pseudonyms of one view or report, each ID's made once: a view holds
// the same users in its years and months, and a log's messages repeat them.
class ShownIds {
 public:
  explicit ShownIds(const Pseudonyms& pseudonyms) : pseudonyms_(pseudonyms) {}

  [[nodiscard]] const std::string& Of(std::string_view id) {
    const std::string key(id);
    auto found = made_.find(key);
    if (found == made_.end()) {
      found = made_.emplace(key, pseudonyms_.Of(id)).first;
    }
    return found->second;
  }

  // An ID and the handle beside it, as shown: both the ID's pseudonym.
  void Show(std::string& id, std::string& handle) {
    id = Of(id);
    handle = id;
  }

 private:
  const Pseudonyms& pseudonyms_;
  std::unordered_map<std::string, std::string> made_;
};

void ShowIn(ResultView& view, ShownIds& shown) {
  for (UserRow& user : view.Users) shown.Show(user.UserId, user.Handle);
  shown.Show(view.Longest.UserId, view.Longest.Handle);  // empty when no message had a character
  for (MessageRow& message : view.Messages) shown.Show(message.UserId, message.Handle);
  for (HandleRow& row : view.Handles) {
    row.UserId = shown.Of(row.UserId);
    for (HandleUse& use : row.Handles) use.Handle = row.UserId;
  }
  for (TopicRow& topic : view.Topics) shown.Show(topic.StarterId, topic.StarterHandle);
  for (ResultView& year : view.Years) ShowIn(year, shown);
  for (ResultView& month : view.Months) ShowIn(month, shown);
}

// A fixed-size text field set to `text` and its NUL.
template <std::size_t N>
void SetField(std::array<char, N>& field, std::string_view text) noexcept {
  field.fill('\0');
  text.copy(field.data(), std::min(text.size(), N - 1));
}

// An ID and the handle beside it in a tally's record, as shown: the ID's
// pseudonym in both, the handle's filled with spaces to its width as a
// handle read from a header is, so that it stands where a handle stands.
template <typename Record>
void ShowIn(Record& record, ShownIds& shown) {
  const std::string id = shown.Of(Field(record.UserId));  // empty when the record is
  SetField(record.UserId, id);
  std::string handle = id;
  if (!handle.empty()) handle.resize(std::max(handle.size(), kHandleBytes), ' ');
  SetField(record.Handle, handle);
}

}  // namespace

ResultView ViewOf(const ResultSource& result, const ViewParts& parts) {
  ResultView view = ViewOf(result, parts, std::nullopt, {});
  if (result.Pseudonymize != nullptr) {
    ShownIds shown(*result.Pseudonymize);
    ShowIn(view, shown);
  }
  return view;
}

ReportSource ShownReportOf(const ResultSource& result, std::int32_t top, ShownReport& kept) {
  ReportSource report = result.Report;
  report.Top = top;
  if (result.Pseudonymize == nullptr) {
    return report;
  }
  ShownIds shown(*result.Pseudonymize);
  // Only the lines written are copied; the other users are counted only.
  const std::size_t lines = top > 0 ? std::min(report.Users.size(), static_cast<std::size_t>(top))
                                    : report.Users.size();
  kept.Users.clear();
  kept.Users.reserve(lines);
  for (std::size_t i = 0; i < lines; ++i) kept.Users.push_back(*report.Users[i]);
  kept.Slots.assign(report.Users.begin(), report.Users.end());
  for (std::size_t i = 0; i < lines; ++i) {
    ShowIn(kept.Users[i], shown);
    kept.Slots[i] = &kept.Users[i];
  }
  kept.Longest = *report.LongestMessage;
  ShowIn(kept.Longest, shown);
  report.Users = kept.Slots;
  report.LongestMessage = &kept.Longest;
  return report;
}

ResultView ViewOf(const ForumTally& archive, std::string log) {
  ResultSource source = SourceOf(archive);
  source.Log = log;
  return ViewOf(source, ViewParts{.Times = true});
}

std::string ArchiveName(std::span<const std::string> logs, LogCount count) {
  // Up to this many logs are named in full.
  constexpr std::size_t kNamedInFull = 3;
  std::string name;
  if (logs.size() > kNamedInFull) {
    // "3000 logs: first … last" or "ログ 3000 件: first … last", in UTF-8.
    name = count == LogCount::kJapanese
               ? "\xe3\x83\xad\xe3\x82\xb0 " + std::to_string(logs.size()) + " \xe4\xbb\xb6"
               : std::to_string(logs.size()) + " logs";
    return name + ": " + logs.front() + " \xe2\x80\xa6 " + logs.back();
  }
  for (const std::string& log : logs) {
    if (!name.empty()) {
      name += " + ";
    }
    name += log;
  }
  return name;
}

}  // namespace zunkaro
