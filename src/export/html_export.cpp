#include "export/html_export.hpp"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdio>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <tuple>
#include <vector>

#include "calendar/period.hpp"
#include "calendar/real_date.hpp"
#include "encoding/shift_jis.hpp"
#include "encoding/utf8.hpp"
#include "export/charts.hpp"
#include "export/page_charts.hpp"
#include "export/page_frame.hpp"
#include "export/page_text.hpp"
#include "export/page_words.hpp"
#include "export/people_tables.hpp"
#include "export/post_times.hpp"
#include "io/byte_sink.hpp"

namespace zunkaro::html {
namespace {

constexpr std::size_t kRowsShown = 100;  // the ranking rows shown before "show all"

// ---------------------------------------------------------------------------
// Sections of the page.

// Whether the ranking table shows a column: those of the page, without the
// handles' when every handle is its ID, as under pseudonyms.
[[nodiscard]] bool Shown(const UserColumnSpec& column, bool handles) noexcept {
  return column.In(kInPage) && (handles || column.Id != UserColumn::kHandle);
}

// The ranking table's start, up to its body (kUserColumns' of the page).
void RankingHead(Page& page, bool handles) {
  page.Raw("<div class=\"scroll\"><table class=\"").Raw(handles ? "ranking" : "ranking ids").Raw("\">\n<colgroup>");
  for (const UserColumnSpec& column : kUserColumns) {
    if (Shown(column, handles)) page.Raw("<col class=\"").Raw(column.Class).Raw("\">");
  }
  page.Raw("</colgroup>\n<thead><tr>");
  bool first = true;
  for (const UserColumnSpec& column : kUserColumns) {
    if (!Shown(column, handles)) continue;
    page.Raw(column.Text() ? "<th" : "<th class=\"n\"").Raw(" scope=\"col\" data-first=\"");
    page.Raw(column.Kind == ColumnKind::kFigure ? "descending\"" : "ascending\"");
    page.Raw(first ? " aria-sort=\"ascending\">" : ">").Raw(column.Heading).Raw("</th>");
    first = false;
  }
  page.Raw("</tr></thead>\n<tbody>\n");
}

void Ranking(Page& page, const ResultView& view) {
  const bool handles = std::ranges::any_of(view.Users, [](const UserRow& user) { return user.Handle != user.UserId; });
  const auto rows = [&page, handles](std::span<const UserRow> users, std::size_t first) {
    std::size_t order = first;
    for (const UserRow& user : users) {
      page.Raw("<tr data-order=\"").Number(static_cast<std::int64_t>(order++)).Raw("\">");
      for (const UserColumnSpec& column : kUserColumns) {
        if (!Shown(column, handles)) continue;
        if (column.Text()) {
          page.Raw("<td>").Log(user.Text(column.Id));
        } else {
          page.Raw("<td class=\"n\">").Number(user[column.Id]);
        }
        page.Raw("</td>");
      }
      page.Raw("</tr>\n");
    }
  };
  // --top: the first Top users by characters.
  const std::size_t top = view.Top > 0 ? std::min(view.Users.size(), static_cast<std::size_t>(view.Top))
                                       : view.Users.size();
  const std::span<const UserRow> users = std::span<const UserRow>(view.Users).first(top);
  const std::size_t shown = std::min(users.size(), kRowsShown);
  page.Raw("<h3>").Raw(kRankingCaption).Raw("</h3>\n<div class=\"ranking\">\n");
  RankingHead(page, handles);
  rows(users.first(shown), 0);
  page.Raw("</tbody>\n</table></div>\n");
  if (shown < users.size()) {
    // The rest, for a reader who asks: a page of 3000 posters stays quick to read.
    page.Raw("<details class=\"rest\"><summary>").Raw(kShowAllBefore).Number(static_cast<std::int64_t>(users.size() - shown));
    page.Raw(kShowAllAfter).Raw("</summary>\n");
    RankingHead(page, handles);
    rows(users.subspan(shown), shown);
    page.Raw("</tbody>\n</table></div></details>\n");
  }
  page.Raw("</div>\n");
}

// How whole the capture is: the message numbers skipped (each merged log's
// in the list of logs), and the months without a message. The figures of a
// whole log or archive, shown in its overview.
void Capture(Page& page, const ResultView& view) {
  page.Raw("<dt>").Raw(kSkippedLabel).Raw("</dt><dd>").Number(view.SkippedNumbers).Raw("</dd>\n");
  page.Raw("<dt>").Raw(kMissingMonthsLabel).Raw("</dt><dd>");
  if (view.MissingMonths.empty()) page.Raw(kNone);
  for (const Period& month : view.MissingMonths) {
    if (&month != &view.MissingMonths.front()) page.Raw(", ");
    page.Raw(month.Name());
  }
  page.Raw("</dd>\n");
}

// The span of real dates, and the posts without one.
void SpanFigure(Page& page, const PostTimes& times) {
  page.Raw("<dt>").Raw(kSpanLabel).Raw("</dt><dd>");
  if (times.ByDay.empty()) {
    page.Raw(kUnknown);
  } else {
    const int first = times.ByDay.begin()->first;
    const int last = times.ByDay.rbegin()->first;
    page.Raw(DateText(DateOfDay(first), true)).Raw(kSpanTo).Raw(DateText(DateOfDay(last), true));
    page.Raw(" (").Number(last - first + 1).Raw(kDaysUnit).Raw(")");
  }
  if (times.Undated > 0) {
    page.Raw(", ").Raw(kUndated).Raw(" ").Number(times.Undated).Raw(" ").Raw(kPostsUnit);
  }
  page.Raw("</dd>\n");
}

// The overview of a log's or archive's periods: their span, and how whole
// the capture is (every period's view holds the whole's figures).
void Span(Page& page, const PostTimes& times, const ResultView& whole) {
  page.Raw("<dl class=\"figures\">\n");
  SpanFigure(page, times);
  Capture(page, whole);
  page.Raw("</dl>\n");
}

void Figures(Page& page, const ResultView& view, const PostTimes& times) {
  const Totals& total = view.Total;
  page.Raw("<dl class=\"figures\">\n");
  SpanFigure(page, times);
  page.Raw("<dt>").Raw(kTotalsLabel).Raw("</dt><dd>").Number(total.Users);
  page.Raw(" ").Raw(kPeople).Raw(", ").Number(total.Chars).Raw(" ").Raw(kCharsUnit).Raw(", ");
  page.Number(total.Posts).Raw(" ").Raw(kPostsUnit).Raw(", ").Number(total.Average).Raw(" ");
  page.Raw(kCharsUnit).Raw("/").Raw(kPostsUnit).Raw("</dd>\n<dt>").Raw(kSysopDeleted);
  page.Raw("</dt><dd>").Number(view.SysopDeleted).Raw(" ").Raw(kPostsUnit).Raw("</dd>\n<dt>");
  page.Raw(kLongestLabel).Raw("</dt><dd>");
  const MessageRow& m = view.Longest;
  if (m.Chars == 0) {
    page.Raw(kNone);
  } else {
    page.Raw("#").FiveDigits(m.Number).Raw(" ").TwoDigits(m.Year).Raw("/").TwoDigits(m.Month);
    page.Raw("/").TwoDigits(m.Day).Raw(" ").TwoDigits(m.Hour).Raw(":").TwoDigits(m.Minute);
    page.Raw(" ").Log(m.UserId);
    if (!IdAlone(m.UserId, m.Handle)) page.Raw(" ").Log(m.Handle);
    page.Raw(" ").Number(m.Chars).Raw(" ");
    page.Raw(kCharsUnit);
  }
  page.Raw("</dd>\n");
  if (!view.Of) Capture(page, view);
  page.Raw("</dl>\n");
}

// A chart's SVG: drawn `Width` units wide or, when `Wide`, as wide as the
// page (a narrower page shrinks it); `also` are further classes.
void Svg(Page& page, const Chart& chart, std::string_view also = {}) {
  page.Raw("<svg class=\"").Raw(chart.Wide ? "chart wide" : "chart").Raw(also);
  page.Raw("\" xmlns=\"http://www.w3.org/2000/svg\" role=\"img\" viewBox=\"0 0 ");
  page.Number(chart.Width).Raw(" ").Number(chart.Height).Raw("\"");
  if (!chart.Wide) page.Raw(" width=\"").Number(chart.Width).Raw("\" height=\"").Number(chart.Height).Raw("\"");
  page.Raw("><title>").Raw(chart.Caption).Raw("</title>\n").Raw(chart.Marks).Raw("</svg>\n");
}

// A chart on the page: its figure, its SVG, and its note below.
void Put(Page& page, const std::optional<Chart>& chart) {
  if (!chart) return;
  page.Raw("<figure>\n<figcaption>").Raw(chart->Caption).Raw("</figcaption>\n");
  Svg(page, *chart);
  page.Raw("</figure>\n");
  if (!chart->Note.empty()) page.Raw("<p class=\"note\">").Text(chart->Note).Raw("</p>\n");
}

// A chart drawn for each width, `draw(width)`: at kChartWidth on a wide
// screen, and at kNarrowWidth, at its size, on a phone's (the style sheet
// shows one of them).
template <typename Draw>
void Put(Page& page, const Draw& draw) {
  const std::optional<Chart> chart = draw(kChartWidth);
  if (!chart) return;
  const std::optional<Chart> narrow = draw(kNarrowWidth);
  page.Raw("<figure>\n<figcaption>").Raw(chart->Caption).Raw("</figcaption>\n");
  Svg(page, *chart, " large");
  if (narrow) {
    Chart shown = *narrow;
    shown.Wide = false;
    Svg(page, shown, " small");
  }
  page.Raw("</figure>\n");
  if (!chart->Note.empty()) page.Raw("<p class=\"note\">").Text(chart->Note).Raw("</p>\n");
}

void Leaders(Page& page, std::span<const ResultView> periods, std::string_view caption) {
  page.Raw("<h3>").Raw(caption).Raw("</h3>\n<div class=\"scroll\"><table class=\"leaders\">\n<thead><tr><th scope=\"col\">");
  page.Raw(kPeriodHeading).Raw("</th><th scope=\"col\">").Raw(kCharsHeading).Raw("</th><th scope=\"col\">");
  page.Raw(kPostsHeading).Raw("</th></tr></thead>\n<tbody>\n");
  const auto entries = [&page](const std::vector<Leader>& leaders, std::string_view unit) {
    for (const Leader& leader : leaders) {
      page.Raw("<li value=\"").Number(leader.Rank).Raw("\" title=\"").Log(leader.User->UserId).Raw("\">");
      Poster(page, *leader.User);
      page.Raw(" <span class=\"figure\">").Number(leader.Figure).Raw(unit).Raw("</span></li>");
    }
  };
  for (const PeriodLeaders& row : LeadersOf(periods)) {
    page.Raw("<tr><th scope=\"row\">").Log(row.Period->Of ? row.Period->Of->Label() : std::string()).Raw("</th><td><ol>");
    entries(row.ByChars, kCharsUnit);
    page.Raw("</ol></td><td><ol>");
    entries(row.ByPosts, kPostsUnit);
    page.Raw("</ol></td></tr>\n");
  }
  page.Raw("</tbody>\n</table></div>\n");
}


// A result's name on the page: a log's as PageName gives it, a merged
// archive's as the view has it.
[[nodiscard]] std::string ResultName(const ResultView& view) {
  return ValidUtf8(view.Logs.empty() ? PageName(view.Log) : view.Log);
}

// ---------------------------------------------------------------------------
// The people: who the leaders are, what was talked about, who came and went.

// The handles of the user at `i` of the view's users; none when they were
// not counted.
[[nodiscard]] const HandleRow* HandlesOf(const ResultView& view, std::size_t i) noexcept {
  const std::string& id = view.Users[i].UserId;
  if (i < view.Handles.size() && view.Handles[i].UserId == id) return &view.Handles[i];
  const auto found = std::ranges::find(view.Handles, id, &HandleRow::UserId);
  return found == view.Handles.end() ? nullptr : &*found;
}

// A word or a face with how many times it was used: "モデム 12回", the
// count apart, as a face may end in a bracket; never broken across lines.
void Counted(Page& page, std::string_view utf8, std::int64_t count) {
  page.Raw("<span class=\"counted\">").Text(utf8).Raw(" ").Number(count).Raw(kTimesUnit).Raw("</span>");
}

// A card for each of the first ten by characters: their figures, their
// handles with the first and last day of each, and their posts by month.
void Cards(Page& page, const ResultView& view) {
  const std::size_t shown = std::min(view.Users.size(), kPageCards);
  if (shown == 0 || (view.Handles.empty() && view.CardMonths.empty())) return;  // not counted
  page.Raw("<h3>").Raw(kCardsCaption).Raw("</h3>\n<div class=\"cards\">\n");
  for (std::size_t i = 0; i < shown; ++i) {
    const UserRow& user = view.Users[i];
    page.Raw("<div class=\"card\"><h4>").Number(user[UserColumn::kRank]).Raw(". ");
    Poster(page, user);
    page.Raw("</h4>\n<p class=\"note\">").Number(user[UserColumn::kChars]).Raw(" ").Raw(kCharsUnit).Raw(", ");
    page.Number(user[UserColumn::kPosts]).Raw(" ").Raw(kPostsUnit).Raw(", ").Raw(kTopicsStarted);
    page.Number(user[UserColumn::kTopicsStarted]);
    page.Raw(" ").Raw(kPostsUnit).Raw(", ").Raw(kReplies).Number(user[UserColumn::kReplies]).Raw(" ").Raw(kPostsUnit).Raw("</p>\n");
    if (const HandleRow* handles = HandlesOf(view, i); handles != nullptr && !handles->Handles.empty()) {
      page.Raw("<div class=\"scroll\"><table class=\"handles\"><thead><tr><th scope=\"col\">").Raw(kHandleHeading);
      page.Raw("</th><th class=\"n\" scope=\"col\">").Raw(kPostsHeading).Raw("</th><th scope=\"col\">");
      page.Raw(kFirstHeading).Raw("</th><th scope=\"col\">").Raw(kLastHeading).Raw("</th></tr></thead>\n<tbody>\n");
      for (const HandleUse& use : handles->Handles) {
        page.Raw("<tr><td>").Log(use.Handle).Raw("</td><td class=\"n\">").Number(use.Posts).Raw("</td><td>");
        page.Raw(DayText(use.First)).Raw("</td><td>").Raw(DayText(use.Last)).Raw("</td></tr>\n");
      }
      page.Raw("</tbody>\n</table></div>\n");
    }
    if (i < view.CardMonths.size()) Put(page, MonthChart(view.CardMonths[i]));
    // A line of the card's own words or faces, each with its count.
    const auto countedList = [&page](std::string_view label, const auto& rows, const auto& textOf) {
      if (rows.empty()) return;
      page.Raw("<p class=\"note\">").Raw(label);
      for (std::size_t k = 0; k < rows.size(); ++k) {
        Counted(page.Raw(k == 0 ? "" : kListSeparator), textOf(rows[k]), rows[k].Count);
      }
      page.Raw("</p>\n");
    };
    if (i < view.CardWords.size()) {
      countedList(kCardWordsLabel, view.CardWords[i],
                  [](const words::UserWordRow& w) -> const std::string& { return w.Word; });
    }
    if (i < view.CardFaces.size()) {
      countedList(kCardFacesLabel, view.CardFaces[i],
                  [](const words::FaceRow& f) -> const std::string& { return f.Text; });
    }
    page.Raw("</div>\n");
  }
  page.Raw("</div>\n");
}

// The words most used in each year: a row for each place, a column for
// each year, each word with its count.
void YearWords(Page& page, const ResultView& view) {
  if (view.YearWords.empty()) return;
  std::size_t places = 0;
  for (const ResultView::PeriodWords& year : view.YearWords) places = std::max(places, year.Words.size());
  page.Raw("<h3>").Raw(kYearWordsCaption).Raw("</h3>\n<div class=\"scroll\"><table class=\"words\">\n<thead><tr>");
  page.Raw("<th scope=\"col\"></th>");
  for (const ResultView::PeriodWords& year : view.YearWords) {
    page.Raw("<th scope=\"col\">").Log(year.Of.Label()).Raw("</th>");
  }
  page.Raw("</tr></thead>\n<tbody>\n");
  for (std::size_t place = 0; place < places; ++place) {
    page.Raw("<tr><th scope=\"row\">").Number(static_cast<std::int64_t>(place + 1)).Raw(kRankUnit).Raw("</th>");
    for (const ResultView::PeriodWords& year : view.YearWords) {
      page.Raw("<td>");
      if (place < year.Words.size()) {
        const words::WordRow& word = year.Words[place];
        Counted(page, word.Text, word.Count);
      }
      page.Raw("</td>");
    }
    page.Raw("</tr>\n");
  }
  page.Raw("</tbody>\n</table></div>\n");
}

// The topics with the most posts, the first `most` of them.
void Topics(Page& page, const ResultView& view, std::size_t most) {
  if (view.Topics.empty()) return;
  page.Raw("<h3>").Raw(kTopicsCaption).Raw("</h3>\n<div class=\"scroll\"><table class=\"topics\">\n<thead><tr>");
  page.Raw("<th scope=\"col\">").Raw(kTopicHeading).Raw("</th><th scope=\"col\">").Raw(kStarterHeading);
  page.Raw("</th><th class=\"n\" scope=\"col\">").Raw(kPostsHeading).Raw("</th><th class=\"n\" scope=\"col\">");
  page.Raw(kParticipantsHeading).Raw("</th><th class=\"n\" scope=\"col\">").Raw(kCharsHeading);
  page.Raw("</th><th scope=\"col\">").Raw(kFirstHeading).Raw("</th><th scope=\"col\">").Raw(kLastHeading);
  page.Raw("</th></tr></thead>\n<tbody>\n");
  for (const TopicRow& topic : std::span<const TopicRow>(view.Topics).first(std::min(most, view.Topics.size()))) {
    page.Raw("<tr><td class=\"topic\">").Log(topic.Topic).Raw("</td><td>");
    Poster(page, topic.StarterId, topic.StarterHandle);
    page.Raw("</td><td class=\"n\">").Number(topic.Posts).Raw("</td><td class=\"n\">").Number(topic.Participants);
    page.Raw("</td><td class=\"n\">").Number(topic.Chars).Raw("</td><td>").Raw(DayText(topic.First));
    page.Raw("</td><td>").Raw(DayText(topic.Last)).Raw("</td></tr>\n");
  }
  page.Raw("</tbody>\n</table></div>\n");
}

// Who came and who went: a row for each period with an activity, and one
// for the whole span when it has one; and the chart of the new and the
// returning when there are two periods or more.
void ComingAndGoing(Page& page, std::span<const ResultView> periods, const std::optional<ActivityRow>& whole) {
  std::vector<const ResultView*> rows;
  for (const ResultView& period : periods) {
    if (period.Activity) rows.push_back(&period);
  }
  if (rows.empty() && !whole) return;
  page.Raw("<h3>").Raw(kComingAndGoing).Raw("</h3>\n<div class=\"scroll\"><table class=\"people\">\n<thead><tr>");
  page.Raw("<th scope=\"col\">").Raw(kPeriodHeading).Raw("</th>");
  for (const std::string_view heading : {kParticipantsHeading, kNewHeading, kReturningHeading, kLapsedHeading,
                                         kShareHeading, kGiniHeading}) {
    page.Raw("<th class=\"n\" scope=\"col\">").Raw(heading).Raw("</th>");
  }
  page.Raw("</tr></thead>\n<tbody>\n");
  const auto row = [&page](const ActivityRow& a) {
    page.Raw("<td class=\"n\">").Number(a.Active).Raw("</td><td class=\"n\">").Number(a.New);
    page.Raw("</td><td class=\"n\">").Number(a.Returning).Raw("</td><td class=\"n\">").Number(a.Lapsed);
    page.Raw("</td><td class=\"n\">").Raw(FractionText(a.Top10Share)).Raw("</td><td class=\"n\">");
    page.Raw(FractionText(a.Gini)).Raw("</td></tr>\n");
  };
  for (const ResultView* period : rows) {
    page.Raw("<tr><th scope=\"row\">").Log(period->Of ? period->Of->Label() : std::string()).Raw("</th>");
    row(*period->Activity);
  }
  if (whole) {
    page.Raw("<tr><th scope=\"row\">").Raw(kWholeSpan).Raw("</th>");
    row(*whole);
  }
  page.Raw("</tbody>\n</table></div>\n");
  if (rows.size() >= 2) Put(page, [&rows](int width) { return NewAndReturningChart(rows, width); });
}

// A merged archive's logs, in a list that stays closed until asked for.
void LogList(Page& page, const ResultView& view) {
  if (view.Logs.empty()) return;
  page.Raw("<details class=\"logs\"><summary>").Raw(kLogsCaption).Raw(" (");
  page.Number(static_cast<std::int64_t>(view.Logs.size())).Raw(")</summary>\n<ol class=\"logs\">\n");
  for (std::size_t i = 0; i < view.Logs.size(); ++i) {
    page.Raw("<li>").Text(ValidUtf8(PageName(view.Logs[i])));
    if (i < view.SkippedByLog.size()) {
      page.Raw(" (").Raw(kSkippedLabel).Raw(" ").Number(view.SkippedByLog[i]).Raw(")");
    }
    page.Raw("</li>\n");
  }
  page.Raw("</ol></details>\n");
}

// A whole log or archive: the overview, the history of its years (or
// months), then its ranking.
void WholeSection(Page& page, const ResultView& view, std::string_view id, bool headed) {
  page.Raw("<section class=\"result\" id=\"").Raw(id).Raw("\">\n");
  if (headed) page.Raw("<h2>").Text(ResultName(view)).Raw("</h2>\n");
  const PostTimes times = TimesOf(view.Calendar);
  Figures(page, view, times);
  LogList(page, view);
  Put(page, [&times](int width) { return ActivityChart(times, width); });
  const bool byYears = ByYears(times);
  const std::vector<ResultView>& periods = byYears ? view.Years : view.Months;
  if (periods.size() >= 2) Leaders(page, periods, byYears ? kYearLeaders : kMonthLeaders);
  if (byYears) Put(page, [&view](int width) { return RankMovementChart(view, view.Years, width); });
  ComingAndGoing(page, periods, view.Activity);
  Put(page, [&times](int width) { return HeatmapChart(times, width); });
  Put(page, [&view](int width) { return std::optional<Chart>(TopPostersChart(view, width)); });
  Cards(page, view);
  Topics(page, view, kPageTopics);
  YearWords(page, view);
  Ranking(page, view);
  page.Raw("</section>\n");
}

// The periods of a log or archive (--by): the overview of them all, their
// leaders and an index, then a section per period with its figures and
// ranking.
void PeriodsSection(Page& page, std::span<const ResultView> periods, std::string_view id, bool headed) {
  page.Raw("<section class=\"result\" id=\"").Raw(id).Raw("\">\n");
  if (headed) page.Raw("<h2>").Text(ResultName(periods.front())).Raw("</h2>\n");
  PostCalendar calendar;
  for (const ResultView& period : periods) calendar.Append(period.Calendar);
  const PostTimes times = TimesOf(calendar);
  const bool months = std::ranges::any_of(periods, [](const ResultView& p) { return p.Of->MonthOfYear() != 0; });
  Span(page, times, periods.front());
  LogList(page, periods.front());
  Put(page, [&times](int width) { return ActivityChart(times, width); });
  // The index, short enough to leave the overview in sight: the years on
  // one line, or the months of each year on its own.
  page.Raw("<nav class=\"periods\"><h3>").Raw(kIndexCaption).Raw("</h3>\n<ul>\n<li>");
  int row = -1;  // the year of the line of months
  for (const ResultView& period : periods) {
    const Period& of = *period.Of;
    const bool month = of.MonthOfYear() != 0;
    if (&period != &periods.front()) {
      page.Raw((month && of.FullYear() != row) || (months && of.IsUnknown()) ? "</li>\n<li>" : " ");
    }
    if (month && of.FullYear() != row) {
      row = of.FullYear();
      page.Number(row).Raw(": ");
    }
    page.Raw("<a href=\"#").Raw(id).Raw("-").Raw(of.Name()).Raw("\">");
    if (month) {
      page.TwoDigits(of.MonthOfYear());
    } else {
      page.Log(of.Label());
    }
    page.Raw("</a>");
  }
  page.Raw("</li>\n</ul></nav>\n");
  if (periods.size() >= 2) Leaders(page, periods, months ? kMonthLeaders : kYearLeaders);
  ComingAndGoing(page, periods, std::nullopt);
  Put(page, [&times](int width) { return HeatmapChart(times, width); });
  // A period's heading ranks below its log's, when the logs are headed.
  const std::string_view level = headed ? "h3" : "h2";
  for (const ResultView& period : periods) {
    page.Raw("<section class=\"period\" id=\"").Raw(id).Raw("-").Raw(period.Of->Name()).Raw("\">\n<");
    page.Raw(level).Raw(">").Log(period.Of->Label()).Raw("</").Raw(level).Raw(">\n");
    Figures(page, period, TimesOf(period.Calendar));
    Topics(page, period, kPagePeriodTopics);
    Ranking(page, period);
    page.Raw("</section>\n");
  }
  page.Raw("</section>\n");
}

// The results of one log or archive each: a whole result, or the run of
// its periods.
[[nodiscard]] std::vector<std::span<const ResultView>> Groups(std::span<const ResultView> views) {
  std::vector<std::span<const ResultView>> groups;
  std::size_t start = 0;
  for (std::size_t i = 1; i <= views.size(); ++i) {
    if (i == views.size() || !views[i].Of || !views[start].Of || views[i].Log != views[start].Log) {
      groups.push_back(views.subspan(start, i - start));
      start = i;
    }
  }
  return groups;
}

void MakePage(Page& page, std::span<const ResultView> views, std::string_view title) {
  const std::vector<std::span<const ResultView>> groups = Groups(views);
  // The page is named after its log or archive, or its logs in short,
  // unless it is given a title.
  std::vector<std::string> logs;
  for (const std::span<const ResultView>& group : groups) logs.push_back(ResultName(group.front()));
  if (title.empty()) {
    const std::string name = logs.size() == 1 ? logs.front() : ArchiveName(logs, LogCount::kJapanese);
    page.Raw(kHeadStart).Text(name).Raw(" - Zunkaro").Raw(kHeadEnd);
    page.Raw("<header><p class=\"brand\">Zunkaro</p><h1>").Text(name).Raw("</h1></header>\n");
  } else {
    const std::string name = ValidUtf8(title);
    page.Raw(kHeadStart).Text(name).Raw(kHeadEnd);
    page.Raw("<header><p class=\"brand\">Zunkaro</p><h1>").Text(name).Raw("</h1></header>\n");
  }
  const bool several = groups.size() > 1;
  if (several) {
    page.Raw("<nav><h2>").Raw(kIndexCaption).Raw("</h2>\n<ol>\n");
    for (std::size_t i = 0; i < groups.size(); ++i) {
      page.Raw("<li><a href=\"#r").Number(static_cast<std::int64_t>(i + 1)).Raw("\">");
      page.Text(logs[i]).Raw("</a></li>\n");
    }
    page.Raw("</ol></nav>\n");
  }
  for (std::size_t i = 0; i < groups.size(); ++i) {
    std::string id("r");  // "r1", "r2", ...
    id += std::to_string(i + 1);
    if (groups[i].front().Of) {
      PeriodsSection(page, groups[i], id, several);
    } else {
      WholeSection(page, groups[i].front(), id, several);
    }
  }
  page.Raw(kPageEnd);
}

}  // namespace
}  // namespace zunkaro::html

namespace zunkaro {

void KeepWhatThePageShows(ResultView& view) {
  if (view.Of) {
    // A period of --by: no cards.
    view.Handles.clear();
    view.CardMonths.clear();
  } else {
    const std::size_t cards = std::min(view.Users.size(), kPageCards);
    std::erase_if(view.Handles, [&view, cards](const HandleRow& row) {
      return std::ranges::none_of(std::span<const UserRow>(view.Users).first(cards),
                                  [&row](const UserRow& user) { return user.UserId == row.UserId; });
    });
    if (view.CardMonths.size() > cards) view.CardMonths.resize(cards);
  }
  const std::size_t topics = view.Of ? kPagePeriodTopics : kPageTopics;
  if (view.Topics.size() > topics) {
    view.Topics.resize(topics);
    view.Topics.shrink_to_fit();
  }
  // The years and months give the page their leaders and activity only.
  for (std::vector<ResultView>* periods : {&view.Years, &view.Months}) {
    for (ResultView& period : *periods) {
      period.Handles = {};
      period.Topics = {};
      period.CardMonths = {};
    }
  }
}

std::string EscapeHtml(std::string_view utf8) {
  std::string out;
  html::Escape(out, utf8);
  return out;
}

std::string HtmlPage(std::span<const ResultView> views, std::string_view title) {
  html::Page page;
  html::MakePage(page, views, title);
  return page.Take();
}

void WriteHtmlPage(std::span<const ResultView> views, io::ByteSink& out, std::string_view title) {
  html::Page page(out);
  html::MakePage(page, views, title);
  page.Finish();
}

std::string PageName(std::string_view log) {
  // The file's path: up to the first ':', where an archive's member
  // begins; the whole name when there is none.
  const std::size_t member = log.find(':');
  std::string_view file = log.substr(0, member);
  const std::string_view rest = member == std::string_view::npos ? std::string_view() : log.substr(member);
  // A folder named with a '/' at its end is named by its last part.
  while (file.size() > 1 && file.back() == '/') file.remove_suffix(1);
  const std::size_t slash = file.size() > 1 ? file.rfind('/') : std::string_view::npos;
  if (slash != std::string_view::npos) file.remove_prefix(slash + 1);
  std::string name(file);
  name += rest;
  return name;
}

}  // namespace zunkaro
