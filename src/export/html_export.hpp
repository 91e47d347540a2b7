// One self-contained HTML page that tells a forum's history: no network and
// no file besides itself, readable without JavaScript. Each log or archive
// gets an overview (its span of real dates, totals, SYSOP deletions, longest
// message, posts over time), the leaders of each year or month, the rank
// movement of the leaders over the years, who came and who went, the posts
// by weekday and hour, the cards of its leaders (their handles and months),
// its topics and its ranking table; a run of periods (--by) gets the overview of them
// all and a section per period. All log text is escaped.
#pragma once

#include <span>
#include <string>
#include <string_view>

#include "export/result_view.hpp"
#include "io/byte_sink.hpp"

namespace zunkaro {

// What the page shows of each year or month of a whole result: its first
// three users by characters and by posts, and the ranks of the whole's first
// ten by characters. Views made with these as ViewParts::OfPeriods give the
// page that views of every user give.
inline constexpr PeriodUsers kPagePeriodUsers{.Leaders = 3, .Followed = 10};

// What the page shows of the people tables: a card for each of the first
// ten users by characters (ViewParts::Cards), the first 50 topics of a whole
// result and the first 10 of a period's.
inline constexpr std::size_t kPageCards = 10;
inline constexpr std::size_t kPageTopics = 50;
inline constexpr std::size_t kPagePeriodTopics = 10;

// Drops from `view` what the page does not show of its people tables (the
// handles of all but the carded users, the topics beyond those shown, the
// tables of its years and months), so that the views a page keeps until
// its end stay small. The page is the same with or without.
void KeepWhatThePageShows(ResultView& view);

// The page of `views`, in order: whole results (a log or a merged archive,
// with their years and months for the history) or runs of one result's
// periods. Its heading and <title> are `title`, when given, or else the
// name of its log or archive, or its logs' in short (ArchiveName, counted
// in Japanese). A log is named as PageName names it; a merged archive
// (ResultView::Logs) as its view names it, for the caller names it by what
// the user named (ArchiveName of their PageName, counted in Japanese).
[[nodiscard]] std::string HtmlPage(std::span<const ResultView> views, std::string_view title = {});
// The same page written to `out` in pieces of some tens of kilobytes as it
// is made. Throws what `out` throws.
void WriteHtmlPage(std::span<const ResultView> views, io::ByteSink& out, std::string_view title = {});

// A log as the page names it: never by the path it was given, which tells
// of the machine it was read on, but by its file's name alone; a member of
// an archive by the archive's file name and its path inside the archive:
// "/home/u/logs/1995.log" is "1995.log", "/home/u/a.zip:1995/03.log" is
// "a.zip:1995/03.log". The file's path ends at the first ':' (so a folder
// whose name holds a ':' is taken for an archive, and what follows the ':'
// is shown).
[[nodiscard]] std::string PageName(std::string_view log);

// Text for HTML, between tags or inside a quoted attribute: & < > " '
// become references, and a control character other than tab and line feed
// becomes U+FFFD. `utf8` must be UTF-8.
[[nodiscard]] std::string EscapeHtml(std::string_view utf8);

}  // namespace zunkaro
