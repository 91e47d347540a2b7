#include "export/html_export.hpp"

#include "export/charts.hpp"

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

#include "encoding/shift_jis.hpp"
#include "encoding/utf8.hpp"
#include "export/people_tables.hpp"
#include "history/period.hpp"
#include "history/real_date.hpp"
#include "io/byte_sink.hpp"

namespace zunkaro {
namespace {

// The page's frame, up to the text of its <title>. Fonts: Japanese text on
// macOS (Hiragino), Windows (Yu Gothic, Meiryo, MS PGothic) and Linux (Noto
// CJK, IPA, VL, Takao). Nothing may be wider than a phone's screen: long
// names in the text break anywhere; in a table, a figure, a date or a word
// never breaks, and a table too wide scrolls inside its own box, with a
// shadow at its right edge while there is more, and on a phone its first
// column stays in place. On a phone the ranking puts the ID below the
// handle, so that the figures are in view, and each chart is drawn for the
// phone's width (svg.small), none shrunk.
constexpr std::string_view kHeadStart = R"(<!DOCTYPE html>
<html lang="ja">
<head>
<meta charset="utf-8">
<meta name="viewport" content="width=device-width, initial-scale=1">
<meta name="generator" content="zunkaro-report">
<title>)";

constexpr std::string_view kHeadEnd = R"(</title>
<style>
:root { color-scheme: light; }
body { margin: 1em auto; max-width: 62em; padding: 0 1em; color: #1f2328; background: #fff;
  font-family: "Hiragino Kaku Gothic ProN", "Hiragino Sans", "Yu Gothic UI", "Yu Gothic",
    YuGothic, Meiryo, "MS PGothic", "Noto Sans CJK JP", "Noto Sans JP", "IPAexGothic",
    "IPAPGothic", "IPAGothic", "VL PGothic", "TakaoPGothic", sans-serif;
  line-height: 1.5; overflow-wrap: anywhere; }
p.brand { margin: 0; color: #59636e; font-size: .9em; }
h1 { font-size: 1.5em; margin: 0 0 .4em; }
h2 { font-size: 1.3em; border-bottom: 2px solid #d0d7de; padding-bottom: .2em; }
h3 { font-size: 1.05em; margin: 1.4em 0 .4em; }
nav ol { padding-left: 1.5em; columns: 12em; }
nav.periods ul { list-style: none; padding: 0; margin: 0; }
nav.periods a { font-variant-numeric: tabular-nums; }
section.result { margin-bottom: 3em; }
table { border-collapse: collapse; font-variant-numeric: tabular-nums; overflow-wrap: normal; word-break: keep-all; }
th, td { padding: .2em .5em; border-bottom: 1px solid #d0d7de; text-align: left; }
th, td.n { white-space: nowrap; }
td.n, th.n { text-align: right; }
thead th { background: rgba(208, 215, 222, .25); vertical-align: bottom; font-size: .9em; }
tbody tr:nth-child(even) { background: rgba(31, 35, 40, .025); }
.scroll { overflow-x: auto; max-width: 100%;
  background: linear-gradient(to left, #fff 50%, rgba(255, 255, 255, 0)) right / 2.5em 100% no-repeat local,
    radial-gradient(farthest-side at 100% 50%, rgba(31, 35, 40, .35), rgba(31, 35, 40, 0)) right / 1.2em 100% no-repeat scroll; }
table.ranking { table-layout: fixed; width: 100%; min-width: 55em; }
table.ranking td { white-space: pre; overflow: hidden; text-overflow: ellipsis; }
table.ranking thead th { cursor: pointer; user-select: none; }
table.ranking thead th[aria-sort=ascending]::after { content: " \25B2"; }
table.ranking thead th[aria-sort=descending]::after { content: " \25BC"; }
col.rank { width: 6.5em; } col.id { width: 7em; } col.handle { width: 10.5em; }
col.chars { width: 7em; } col.posts { width: 5em; } col.average { width: 6em; }
details.rest { margin-top: .5em; }
summary { cursor: pointer; color: #0b57a4; }
table.leaders { width: 100%; }
table.leaders td { vertical-align: top; }
table.leaders th, span.figure { white-space: nowrap; }
table.leaders ol { margin: 0; padding-left: 1.4em; }
dl.figures { display: grid; grid-template-columns: max-content minmax(0, 1fr); gap: .2em 1.5em; }
dl.figures dt { font-weight: bold; }
dl.figures dd { margin: 0; font-variant-numeric: tabular-nums; white-space: pre-wrap; }
figure { margin: 1.2em 0; }
figcaption { font-weight: bold; margin-bottom: .3em; }
p.note { margin: .2em 0; color: #59636e; font-size: .9em; }
svg { display: block; max-width: 100%; height: auto; font-size: 12px; }
svg.wide { width: 100%; }
svg.small { display: none; }
svg text { fill: #1f2328; font-family: inherit; }
svg .bar { fill: #4a7bd0; }
svg .unknown { fill: #b0b7c0; }
svg .axis { stroke: #8c959f; stroke-width: 1; }
svg .grid { stroke: #e4e8ec; stroke-width: 1; }
svg .heat { fill: #2f5fb3; }
svg .empty { fill: #f2f4f6; }
svg .line { fill: none; stroke-width: 2.5; }
ol.logs { max-height: 20em; overflow-y: auto; }
span.id { color: #59636e; font-size: .85em; font-variant-numeric: tabular-nums; }
div.cards { display: grid; grid-template-columns: repeat(auto-fill, minmax(min(23em, 100%), 1fr)); gap: 1em; }
div.card { border: 1px solid #d0d7de; border-radius: 6px; padding: .5em .8em; min-width: 0; }
div.card h4 { margin: 0 0 .2em; font-size: 1em; }
div.card figure { margin: .5em 0 0; }
div.card figcaption { font-weight: normal; font-size: .9em; color: #59636e; }
table.handles { width: 100%; font-size: .9em; }
table.handles td, table.handles th { white-space: nowrap; }
table.topics td, table.people td { white-space: nowrap; }
table.topics td.topic { white-space: pre-wrap; min-width: 12em; word-break: normal; overflow-wrap: anywhere; }
svg .new { fill: #59a14f; }
svg .returning { fill: #4a7bd0; }
svg tspan.id { fill: #59636e; font-size: 10px; }
@media (max-width: 46.99em) {
  svg.large { display: none; }
  svg.small { display: block; }
  .scroll tr > :first-child { position: sticky; left: 0; z-index: 1; background: #fff; box-shadow: inset -1px 0 #d0d7de; }
  .scroll thead tr > :first-child { background: #f4f6f8; }
  .scroll tbody tr:nth-child(even) > :first-child { background: #fafafa; }
  table.ranking { display: block; width: max-content; min-width: 0; }
  table.ranking colgroup { display: none; }
  table.ranking thead, table.ranking tbody { display: block; }
  table.ranking tr { display: grid; grid-template-columns: 5.4em 6.8em 5.4em 3.9em 5.4em 5.4em 4.6em; }
  table.ranking th, table.ranking td { padding: .2em .3em; }
  table.ranking thead th { font-size: .8em; }
  table.ranking:not(.ids) tr > * { grid-row: 1 / span 2; }
  table.ranking:not(.ids) tr > :nth-child(2) { grid-row: 2; grid-column: 2; }
  table.ranking:not(.ids) tr > :nth-child(3) { grid-row: 1; grid-column: 2; }
  table.ranking tr > :nth-child(-n+3) { position: sticky; left: 0; z-index: 1; background: #fff; }
  table.ranking tr > :nth-child(2), table.ranking tr > :nth-child(3) { left: 5.4em; box-shadow: inset -1px 0 #d0d7de; }
  table.ranking.ids tr > :nth-child(3) { position: static; left: auto; box-shadow: none; background: none; }
  table.ranking tbody tr:nth-child(even) > :nth-child(-n+3) { background: #fafafa; }
  table.ranking.ids tbody tr:nth-child(even) > :nth-child(3) { background: none; }
  table.ranking:not(.ids) td:nth-child(2) { color: #59636e; font-size: .85em; border-bottom: 1px solid #d0d7de; }
  table.ranking:not(.ids) tr > :nth-child(3) { border-bottom: 0; }
  table.ranking thead tr > :nth-child(n) { background: #f4f6f8; }
}
</style>
</head>
<body>
)";

// Sorts a ranking table by the column whose heading is clicked (or chosen
// with Enter or Space). The first click puts the leaders on top: the
// largest figures, the best ranks, names in order; the next click turns it
// round. The rows beyond those first shown stay in the "show all" table.
constexpr std::string_view kPageEnd = R"(<script>
"use strict";
document.querySelectorAll("div.ranking").forEach(function (group) {
  var tables = group.querySelectorAll("table.ranking");
  var shown = tables[0].tBodies[0].rows.length;
  var headings = group.querySelectorAll("thead th");
  headings.forEach(function (heading) {
    var column = heading.cellIndex;
    heading.tabIndex = 0;
    function sort() {
      var rows = [];
      tables.forEach(function (table) {
        rows.push.apply(rows, Array.prototype.slice.call(table.tBodies[0].rows));
      });
      var numeric = heading.classList.contains("n");
      var now = heading.getAttribute("aria-sort");
      var way = now ? (now === "ascending" ? -1 : 1) : (heading.dataset.first === "descending" ? -1 : 1);
      rows.sort(function (a, b) {
        var x = a.cells[column].textContent, y = b.cells[column].textContent;
        var order = numeric ? Number(x) - Number(y) : x.localeCompare(y, "ja");
        return order * way || a.dataset.order - b.dataset.order;
      });
      headings.forEach(function (other) {
        if (other.cellIndex === column) {
          other.setAttribute("aria-sort", way === 1 ? "ascending" : "descending");
        } else {
          other.removeAttribute("aria-sort");
        }
      });
      rows.forEach(function (row, i) {
        tables[i < shown || tables.length === 1 ? 0 : 1].tBodies[0].appendChild(row);
      });
    }
    heading.addEventListener("click", sort);
    heading.addEventListener("keydown", function (event) {
      if (event.key === "Enter" || event.key === " ") { event.preventDefault(); sort(); }
    });
  });
});
</script>
</body>
</html>
)";

constexpr std::string_view kSysopDeleted = "SYSOP\xE5\x89\x8A\xE9\x99\xA4";  // SYSOP削除
constexpr std::string_view kTotalsLabel = "\xE5\x90\x88\xE8\xA8\x88";  // 合計
constexpr std::string_view kSpanLabel = "\xE6\x9C\x9F\xE9\x96\x93";  // 期間
constexpr std::string_view kPeople = "\xE4\xBA\xBA";  // 人
constexpr std::string_view kLongestLabel = "\xE6\x9C\x80\xE9\xAB\x98\xE6\x96\x87\xE5\xAD\x97\xE6\x95\xB0\xE7\x99\xBA\xE8\xA8\x80";  // 最高文字数発言
constexpr std::string_view kCharsUnit = "\xE6\x96\x87\xE5\xAD\x97";  // 文字
constexpr std::string_view kPostsUnit = "\xE4\xBB\xB6";  // 件
constexpr std::string_view kDaysUnit = "\xE6\x97\xA5\xE9\x96\x93";  // 日間
constexpr std::string_view kUnknown = "\xE4\xB8\x8D\xE6\x98\x8E";  // 不明
constexpr std::string_view kUndated = "\xE6\x97\xA5\xE4\xBB\x98\xE4\xB8\x8D\xE6\x98\x8E";  // 日付不明
constexpr std::string_view kNone = "\xE3\x81\xAA\xE3\x81\x97";  // なし
constexpr std::string_view kSpanTo = " \xE3\x80\x9C ";  // 〜
constexpr std::string_view kRankingCaption = "\xE9\xA0\x86\xE4\xBD\x8D\xE8\xA1\xA8";  // 順位表
constexpr std::string_view kShowAllBefore = "\xE6\xAE\x8B\xE3\x82\x8A ";  // "残り "
constexpr std::string_view kShowAllAfter = " \xE4\xBA\xBA\xE3\x82\x92\xE3\x81\x99\xE3\x81\xB9\xE3\x81\xA6\xE8\xA1\xA8\xE7\xA4\xBA";  // 人をすべて表示
constexpr std::string_view kTopCaption = "\xE7\x99\xBA\xE8\xA8\x80\xE6\x96\x87\xE5\xAD\x97\xE6\x95\xB0\xE3\x81\xAE\xE5\xA4\x9A\xE3\x81\x84\xE9\xA0\x86";  // 発言文字数の多い順
constexpr std::string_view kActivityCaption = "\xE6\x99\x82\xE6\x9C\x9F\xE5\x88\xA5\xE3\x81\xAE\xE7\x99\xBA\xE8\xA8\x80\xE6\x95\xB0";  // 時期別の発言数
constexpr std::string_view kHeatmapCaption = "\xE6\x9B\x9C\xE6\x97\xA5\xE3\x83\xBB\xE6\x99\x82\xE5\x88\xBB\xE5\x88\xA5\xE3\x81\xAE\xE7\x99\xBA\xE8\xA8\x80\xE6\x95\xB0";  // 曜日・時刻別の発言数
constexpr std::string_view kHourUnit = "\xE6\x99\x82";  // 時
constexpr std::string_view kHeatmapLeftOut = "\xE6\x97\xA5\xE4\xBB\x98\xE3\x81\x8B\xE6\x99\x82\xE5\x88\xBB\xE3\x81\x8C\xE4\xB8\x8D\xE6\x98\x8E\xE3\x81\xAA\xE7\x99\xBA\xE8\xA8\x80\xE3\x81\xAF\xE5\x90\xAB\xE3\x81\xBE\xE3\x81\xAA\xE3\x81\x84: ";  // 日付か時刻が不明な発言は含まない
constexpr std::string_view kPeriodHeading = "\xE6\x99\x82\xE6\x9C\x9F";  // 時期
constexpr std::string_view kCharsHeading = "\xE7\x99\xBA\xE8\xA8\x80\xE6\x96\x87\xE5\xAD\x97\xE6\x95\xB0";  // 発言文字数
constexpr std::string_view kPostsHeading = "\xE7\x99\xBA\xE8\xA8\x80\xE6\x95\xB0";  // 発言数
constexpr std::string_view kYearLeaders = "\xE5\xB9\xB4\xE3\x81\x94\xE3\x81\xA8\xE3\x81\xAE\xE4\xB8\x8A\xE4\xBD\x8D";  // 年ごとの上位
constexpr std::string_view kMonthLeaders = "\xE6\x9C\x88\xE3\x81\x94\xE3\x81\xA8\xE3\x81\xAE\xE4\xB8\x8A\xE4\xBD\x8D";  // 月ごとの上位
constexpr std::string_view kMovementCaption = "\xE9\xA0\x86\xE4\xBD\x8D\xE3\x81\xAE\xE7\xA7\xBB\xE3\x82\x8A\xE5\xA4\x89\xE3\x82\x8F\xE3\x82\x8A (\xE5\x85\xA8\xE6\x9C\x9F\xE9\x96\x93\xE3\x81\xAE\xE4\xB8\x8A\xE4\xBD\x8D" "10\xE4\xBA\xBA\xE3\x81\xAE\xE3\x80\x81\xE5\xB9\xB4\xE3\x81\x94\xE3\x81\xA8\xE3\x81\xAE\xE7\x99\xBA\xE8\xA8\x80\xE6\x96\x87\xE5\xAD\x97\xE6\x95\xB0\xE9\xA0\x86\xE4\xBD\x8D)";  // 順位の移り変わり (全期間の上位10人の、年ごとの発言文字数順位)
constexpr std::string_view kRankUnit = "\xE4\xBD\x8D";  // 位
constexpr std::string_view kSkippedLabel = "\xE6\xAC\xA0\xE7\x95\xAA";  // 欠番
constexpr std::string_view kMissingMonthsLabel = "\xE7\x99\xBA\xE8\xA8\x80\xE3\x81\xAE\xE3\x81\xAA\xE3\x81\x84\xE6\x9C\x88";  // 発言のない月
constexpr std::string_view kLogsCaption = "\xE3\x83\xAD\xE3\x82\xB0\xE4\xB8\x80\xE8\xA6\xA7";  // ログ一覧
constexpr std::string_view kIndexCaption = "\xE7\x9B\xAE\xE6\xAC\xA1";  // 目次
constexpr std::array<std::string_view, 7> kWeekdays = {"\xE6\x97\xA5", "\xE6\x9C\x88", "\xE7\x81\xAB", "\xE6\xB0\xB4", "\xE6\x9C\xA8", "\xE9\x87\x91", "\xE5\x9C\x9F"};  // 日, 月, 火, 水, 木, 金, 土

constexpr std::string_view kCardsCaption = "\xE4\xB8\x8A\xE4\xBD\x8D\x31\x30\xE4\xBA\xBA\xE3\x81\xAE\xE6\xA8\xAA\xE9\xA1\x94";  // 上位10人の横顔
constexpr std::string_view kHandleHeading = "\xE3\x83\x8F\xE3\x83\xB3\xE3\x83\x89\xE3\x83\xAB";  // ハンドル
constexpr std::string_view kFirstHeading = "\xE6\x9C\x80\xE5\x88\x9D";  // 最初
constexpr std::string_view kLastHeading = "\xE6\x9C\x80\xE5\xBE\x8C";  // 最後
constexpr std::string_view kTopicHeading = "\xE8\xA9\xB1\xE9\xA1\x8C";  // 話題
constexpr std::string_view kStarterHeading = "\xE5\xA7\x8B\xE3\x82\x81\xE3\x81\x9F\xE4\xBA\xBA";  // 始めた人
constexpr std::string_view kParticipantsHeading = "\xE5\x8F\x82\xE5\x8A\xA0\xE8\x80\x85";  // 参加者
constexpr std::string_view kTopicsCaption = "\xE7\x99\xBA\xE8\xA8\x80\xE6\x95\xB0\xE3\x81\xAE\xE5\xA4\x9A\xE3\x81\x84\xE8\xA9\xB1\xE9\xA1\x8C";  // 発言数の多い話題
constexpr std::string_view kTopicsStarted = "\xE8\xA9\xB1\xE9\xA1\x8C\xE3\x82\x92\xE9\x96\x8B\xE5\xA7\x8B ";  // 話題を開始
constexpr std::string_view kReplies = "\xE8\xBF\x94\xE4\xBF\xA1 ";  // 返信
constexpr std::string_view kComingAndGoing = "\xE5\x8F\x82\xE5\x8A\xA0\xE8\x80\x85\xE3\x81\xAE\xE5\x87\xBA\xE5\x85\xA5\xE3\x82\x8A";  // 参加者の出入り
constexpr std::string_view kNewHeading = "\xE6\x96\xB0\xE8\xA6\x8F";  // 新規
constexpr std::string_view kReturningHeading = "\xE7\xB6\x99\xE7\xB6\x9A";  // 継続
constexpr std::string_view kLapsedHeading = "\xE9\x9B\xA2\xE8\x84\xB1";  // 離脱
constexpr std::string_view kShareHeading = "\xE4\xB8\x8A\xE4\xBD\x8D\x31\xE5\x89\xB2\xE3\x81\xAE\xE5\x89\xB2\xE5\x90\x88";  // 上位1割の割合
constexpr std::string_view kGiniHeading = "\xE3\x82\xB8\xE3\x83\x8B\xE4\xBF\x82\xE6\x95\xB0";  // ジニ係数
constexpr std::string_view kWholeSpan = "\xE5\x85\xA8\xE6\x9C\x9F\xE9\x96\x93";  // 全期間
constexpr std::string_view kNewAndReturning = "\xE6\x96\xB0\xE8\xA6\x8F\xE3\x81\xA8\xE7\xB6\x99\xE7\xB6\x9A\xE3\x81\xAE\xE5\x8F\x82\xE5\x8A\xA0\xE8\x80\x85";  // 新規と継続の参加者
constexpr std::string_view kMonthlyPosts = "\xE6\x9C\x88\xE3\x81\x94\xE3\x81\xA8\xE3\x81\xAE\xE7\x99\xBA\xE8\xA8\x80\xE6\x95\xB0";  // 月ごとの発言数

constexpr std::size_t kTopPosters = 10;
constexpr std::size_t kRowsShown = 100;  // the ranking rows shown before "show all"

// Chart geometry, in SVG user units. The page draws each chart twice: at
// kChartWidth for a screen of a laptop's width, where one unit is one pixel
// or more, and at kNarrowWidth for a phone's, shown at its size, so that no
// text is ever scaled down to a few pixels; the window draws the first.
constexpr int kChartWidth = 720;
constexpr int kNarrowWidth = 336;
constexpr int kLabelWidth = 190;  // the top posters' names
constexpr int kBarHeight = 18;
constexpr int kRowHeight = 24;
constexpr int kPlotTop = 10;      // above the highest tick, for its label
constexpr int kPlotHeight = 160;
constexpr int kAxisRoom = 24;     // below the plot, for the period labels
constexpr int kScaleRoom = 56;    // left of the plot, for the scale's figures
constexpr int kPlotRight = 12;    // right of the plot
constexpr double kDigitWidth = 7.0;   // a digit or a Latin letter at 12 units
constexpr double kWideWidth = 12.0;   // a full-width character at 12 units
constexpr double kLabelGap = 10.0;

void Escape(std::string& out, std::string_view utf8) {
  for (const char c : utf8) {
    switch (c) {
      case '&': out += "&amp;"; break;
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      case '"': out += "&quot;"; break;
      case '\'': out += "&#39;"; break;
      case '\t':
      case '\n': out += c; break;
      default:
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) {
          // A control character has no place in a page.
          out += "\xEF\xBF\xBD";
        } else {
          out += c;
        }
    }
  }
}

// The page as it is made: kept whole, or written to a sink in pieces, so
// that a page of tens of megabytes is never held, nor copied, at once.
class Page {
 public:
  Page() = default;
  explicit Page(io::ByteSink& out) : out_(&out) { html_.reserve(2 * kPiece); }

  Page& Raw(std::string_view text) {
    html_ += text;
    return Spill();
  }
  // Text that came from outside, UTF-8 already.
  Page& Text(std::string_view utf8) {
    Escape(html_, utf8);
    return Spill();
  }
  // Shift-JIS text from the log.
  Page& Log(std::string_view sjis) { return Text(decoder_.ToUtf8(sjis)); }
  Page& Number(std::int64_t value) { return Raw(std::to_string(value)); }
  // A length in SVG units, to one decimal.
  Page& Units(double value) {
    std::array<char, 32> text{};
    const int n = std::snprintf(text.data(), text.size(), "%.1f", value);
    return Raw(std::string_view(text.data(), static_cast<std::size_t>(std::max(n, 0))));
  }
  // "%05u" as the report prints a message's number.
  Page& FiveDigits(std::uint32_t value) {
    std::array<char, 16> text{};
    const int n = std::snprintf(text.data(), text.size(), "%05u", value);
    return Raw(std::string_view(text.data(), static_cast<std::size_t>(std::max(n, 0))));
  }
  // "%02d" as the report prints a date part.
  Page& TwoDigits(std::int64_t value) {
    if (value >= 0 && value < 10) html_ += '0';
    return Number(value);
  }

  // The page whole, made without a sink.
  [[nodiscard]] std::string Take() { return std::move(html_); }
  // The rest of a page written to its sink.
  void Finish() {
    if (!html_.empty()) out_->Write(html_);
    html_.clear();
  }

 private:
  // The bytes a sink is handed at a time, or a little more.
  static constexpr std::size_t kPiece = std::size_t{1} << 15;

  Page& Spill() {
    if (out_ != nullptr && html_.size() >= kPiece) {
      out_->Write(html_);
      html_.clear();
    }
    return *this;
  }

  io::ByteSink* out_ = nullptr;  // none: the page is kept whole
  std::string html_;
  ShiftJisDecoder decoder_;
};

// The width a label of ASCII and full-width characters takes at 12 units.
[[nodiscard]] double LabelWidth(std::string_view utf8) noexcept {
  double width = 0;
  for (const char c : utf8) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte < 0x80) {
      width += kDigitWidth;  // ASCII
    } else if (byte >= 0xC0) {
      width += kWideWidth;  // the first byte of a character beyond ASCII
    }
  }
  return width;
}

// ---------------------------------------------------------------------------
// When the posts were made, read once out of a result's calendar.

// The weekday of a day number, Sunday 0 to Saturday 6: 1 January 1970,
// day 0, was a Thursday.
[[nodiscard]] int WeekdayOf(int day) noexcept {
  constexpr int kWeek = 7;
  constexpr int kThursday = 4;
  return ((day % kWeek) + kWeek + kThursday) % kWeek;
}

// "1997-03-05", or without the day "1997-03".
[[nodiscard]] std::string DateText(const RealDate& date, bool withDay) { return IsoDate(date, withDay); }

struct PostTimes {
  // Posts on each real date with one, by day number, in time order.
  std::vector<std::pair<int, std::int64_t>> ByDay;
  std::int64_t Undated = 0;           // posts without a real date
  // Posts with a real date and hour, by weekday (Sunday first) and hour.
  std::array<std::array<std::int64_t, PostCalendar::kHours>, 7> ByWeekdayHour{};
  std::int64_t Untimed = 0;  // posts left out of ByWeekdayHour
};

[[nodiscard]] PostTimes TimesOf(const PostCalendar& calendar) {
  PostTimes times;
  // The calendar has an entry for each hour, hundreds of thousands over the
  // years of an archive; the posts of a day are summed in a table of the
  // days from the first to the last, which a two-digit year bounds to a
  // century or so. One pass finds the first and the last day, the next
  // sums.
  int first = 0;
  int last = -1;
  calendar.ForEachHour([&](const PostCalendar::WrittenHour& when, std::int64_t /*count*/) {
    const std::optional<int> day = DayNumber(when.Date.Year, when.Date.Month, when.Date.Day);
    if (!day) return;
    if (last < first) {
      first = last = *day;
    } else {
      first = std::min(first, *day);
      last = std::max(last, *day);
    }
  });
  const auto days = static_cast<std::size_t>(last - first + 1);
  std::vector<std::int64_t> posts(days, 0);
  std::vector<bool> counted(days, false);
  calendar.ForEachHour([&](const PostCalendar::WrittenHour& when, std::int64_t count) {
    const std::optional<int> day = DayNumber(when.Date.Year, when.Date.Month, when.Date.Day);
    if (!day) {
      times.Undated += count;
      times.Untimed += count;
      return;
    }
    const auto slot = static_cast<std::size_t>(*day - first);
    posts[slot] += count;
    counted[slot] = true;
    if (static_cast<std::size_t>(when.Hour) < PostCalendar::kHours) {
      times.ByWeekdayHour[static_cast<std::size_t>(WeekdayOf(*day))][static_cast<std::size_t>(when.Hour)] += count;
    } else {
      times.Untimed += count;
    }
  });
  for (std::size_t slot = 0; slot < days; ++slot) {
    if (counted[slot]) times.ByDay.emplace_back(first + static_cast<int>(slot), posts[slot]);
  }
  return times;
}

// ---------------------------------------------------------------------------
// The activity chart's periods: the finest grain that keeps the bars to
// about 120, at most.

enum class Grain : std::uint8_t { kDay, kWeek, kMonth, kQuarter, kYear };

constexpr int kMostDays = 100;      // about three months
constexpr int kMostWeeks = 106;     // about two years
constexpr int kMostMonths = 120;    // ten years
constexpr int kMostQuarters = 60;   // fifteen years

struct Timeline {
  Grain Unit = Grain::kDay;
  int Origin = 0;  // the first period: a day number (days, weeks) or a count of months, quarters or years
  std::size_t Bars = 0;

  [[nodiscard]] static int MonthIndex(const RealDate& date) noexcept { return date.Year * 12 + date.Month - 1; }
  // The period of `day` in this grain, counted from the year 0.
  [[nodiscard]] static int PeriodOf(Grain unit, int day) noexcept {
    const RealDate date = DateOfDay(day);
    switch (unit) {
      case Grain::kDay: return day;
      case Grain::kWeek: return day - WeekdayOf(day);  // the Sunday it starts on
      case Grain::kMonth: return MonthIndex(date);
      case Grain::kQuarter: return MonthIndex(date) / 3;
      case Grain::kYear: return date.Year;
    }
    return day;
  }
  [[nodiscard]] static std::size_t Count(Grain unit, int first, int last) noexcept {
    const int span = PeriodOf(unit, last) - PeriodOf(unit, first);
    return static_cast<std::size_t>((unit == Grain::kWeek ? span / 7 : span) + 1);
  }

  [[nodiscard]] static Timeline Of(int first, int last) noexcept {
    Timeline line;
    line.Unit = Count(Grain::kDay, first, last) <= kMostDays       ? Grain::kDay
                : Count(Grain::kWeek, first, last) <= kMostWeeks   ? Grain::kWeek
                : Count(Grain::kMonth, first, last) <= kMostMonths ? Grain::kMonth
                : Count(Grain::kQuarter, first, last) <= kMostQuarters ? Grain::kQuarter
                                                                        : Grain::kYear;
    line.Origin = PeriodOf(line.Unit, first);
    line.Bars = Count(line.Unit, first, last);
    return line;
  }

  [[nodiscard]] std::size_t BarOf(int day) const noexcept {
    const int span = PeriodOf(Unit, day) - Origin;
    return static_cast<std::size_t>(Unit == Grain::kWeek ? span / 7 : span);
  }
  // The first day of bar `i`.
  [[nodiscard]] RealDate StartOf(std::size_t i) const noexcept {
    const int n = static_cast<int>(i);
    const auto monthStart = [](int months) {
      return RealDate{static_cast<std::int16_t>(months / 12), static_cast<std::int8_t>(months % 12 + 1), 1};
    };
    switch (Unit) {
      case Grain::kDay: return DateOfDay(Origin + n);
      case Grain::kWeek: return DateOfDay(Origin + 7 * n);
      case Grain::kMonth: return monthStart(Origin + n);
      case Grain::kQuarter: return monthStart(3 * (Origin + n));
      case Grain::kYear: return monthStart(12 * (Origin + n));
    }
    return DateOfDay(Origin + n);
  }
  // What bar `i` covers, for its tooltip.
  [[nodiscard]] std::string Name(std::size_t i) const {
    const RealDate start = StartOf(i);
    switch (Unit) {
      case Grain::kDay: return DateText(start, true);
      case Grain::kWeek: return DateText(start, true) + "\xE3\x80\x9C";  // 〜
      case Grain::kMonth: return DateText(start, false);
      case Grain::kQuarter:
        return std::to_string(start.Year) + " Q" + std::to_string((start.Month - 1) / 3 + 1);
      case Grain::kYear: return std::to_string(start.Year);
    }
    return {};
  }
  // Whether bar `i` holds the start of a larger period, which its label
  // then names: a month for days and weeks, a year beyond. `key` counts
  // those larger periods, so that every second, fifth, ... can be chosen.
  [[nodiscard]] bool Labelled(std::size_t i, int& key, std::string& text) const {
    const RealDate start = StartOf(i);
    switch (Unit) {
      case Grain::kDay:
      case Grain::kWeek: {
        // The month whose first day falls in the bar.
        const RealDate last = Unit == Grain::kDay ? start : DateOfDay(DayNumber(start) + 6);
        if (start.Day != 1 && last.Month == start.Month) return false;
        const RealDate first = start.Day == 1 ? start : RealDate{last.Year, last.Month, 1};
        key = MonthIndex(first);
        text = DateText(first, false);
        return true;
      }
      case Grain::kMonth:
      case Grain::kQuarter:
      case Grain::kYear:
        if (start.Month != 1) return false;
        key = start.Year;
        text = std::to_string(key);
        return true;
    }
    return false;
  }
  // The strides, in larger periods, between labels that read well.
  [[nodiscard]] std::span<const int> Strides() const noexcept {
    static constexpr std::array<int, 5> kMonths = {1, 2, 3, 6, 12};
    static constexpr std::array<int, 7> kYears = {1, 2, 5, 10, 20, 50, 100};
    if (Unit == Grain::kDay || Unit == Grain::kWeek) return kMonths;
    return kYears;
  }
};

// A scale for values up to `most`: a step of 1, 2 or 5 times a power of
// ten giving four or five ticks, and the top of the axis, a whole number of
// steps.
struct Scale {
  std::int64_t Step = 1;
  std::int64_t Top = 1;
  [[nodiscard]] static Scale For(std::int64_t most) noexcept {
    constexpr std::int64_t kTicks = 4;
    Scale scale;
    std::int64_t power = 1;
    while (scale.Step * kTicks < most) {
      for (const std::int64_t m : {1, 2, 5}) {
        scale.Step = m * power;
        if (scale.Step * kTicks >= most) break;
      }
      if (scale.Step * kTicks < most) power *= 10;
    }
    scale.Top = std::max<std::int64_t>(1, (most + scale.Step - 1) / scale.Step) * scale.Step;
    return scale;
  }
};


// ---------------------------------------------------------------------------
// Sections of the page.

// Whether a poster is named by the User-ID alone: when the handle is blank
// or the ID itself, as every handle is under pseudonyms.
[[nodiscard]] bool IdAlone(std::string_view id, std::string_view handle) noexcept {
  return handle.empty() || handle == id;
}

// A poster as the page names one: the handle with the User-ID beside it,
// or the ID alone (IdAlone). `tag` is what holds the ID: "span" in the
// page's text, "tspan" in a chart's.
void Poster(Page& page, std::string_view id, std::string_view handle, std::string_view tag = "span") {
  if (IdAlone(id, handle)) {
    page.Log(id);
    return;
  }
  page.Log(handle).Raw(" <").Raw(tag).Raw(" class=\"id\">").Log(id).Raw("</").Raw(tag).Raw(">");
}
void Poster(Page& page, const UserRow& user, std::string_view tag = "span") {
  Poster(page, user.UserId, user.Handle, tag);
}
// The same as plain text, for a tooltip: "handle (ID)".
void PlainPoster(Page& page, const UserRow& user) {
  if (IdAlone(user.UserId, user.Handle)) {
    page.Log(user.UserId);
    return;
  }
  page.Log(user.Handle).Raw(" (").Log(user.UserId).Raw(")");
}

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

// A chart's frame, its marks to come.
[[nodiscard]] Chart ChartStart(std::string_view caption, int width, int height, bool wide = false) {
  return Chart{.Caption = std::string(caption), .Width = width, .Height = height, .Wide = wide, .Marks = {}, .Note = {}};
}

// A bar's length in units, for a value out of `most`.
[[nodiscard]] double Scaled(std::int64_t value, std::int64_t most, int length) noexcept {
  if (most <= 0 || value <= 0) return 0;
  return std::max(1.0, static_cast<double>(value) / static_cast<double>(most) * length);
}

// The scale of a chart whose plot ends at `bottom`: a line and a figure at
// every step, the first line the axis.
void ScaleLines(Page& page, const Scale& scale, int bottom, int width) {
  for (std::int64_t tick = 0; tick <= scale.Top; tick += scale.Step) {
    const double y = bottom - Scaled(tick, scale.Top, kPlotHeight);
    page.Raw("<line class=\"").Raw(tick == 0 ? "axis" : "grid").Raw("\" x1=\"").Number(kScaleRoom);
    page.Raw("\" y1=\"").Units(y).Raw("\" x2=\"").Number(width - kPlotRight).Raw("\" y2=\"").Units(y);
    page.Raw("\"/><text x=\"").Number(kScaleRoom - 6).Raw("\" y=\"").Units(y + 4).Raw("\" text-anchor=\"end\">");
    page.Number(tick).Raw("</text>\n");
  }
}

// The first ten by characters, a bar each: the names in a column on their
// left or, on a narrow chart, each above its bar.
[[nodiscard]] Chart TopPostersChart(const ResultView& view, int width) {
  constexpr int kFigureRoom = 80;   // right of the longest bar, for its figure
  constexpr int kNameRoom = 16;     // above a bar, for its name
  const bool above = width < 2 * kLabelWidth + kFigureRoom;
  const int left = above ? 0 : kLabelWidth;
  const int row = above ? kRowHeight + kNameRoom : kRowHeight;
  const std::size_t shown = std::min(view.Users.size(), kTopPosters);
  const int barRoom = width - left - kFigureRoom;
  Chart chart = ChartStart(kTopCaption, width, std::max<int>(1, static_cast<int>(shown)) * row);
  Page page;
  const std::int64_t most = view.Users.empty() ? 0 : view.Users.front()[UserColumn::kChars];
  for (std::size_t i = 0; i < shown; ++i) {
    const UserRow& user = view.Users[i];
    const int y = static_cast<int>(i) * row + (above ? kNameRoom : 0);
    const double length = Scaled(user[UserColumn::kChars], most, barRoom);
    if (above) {
      page.Raw("<text x=\"0\" y=\"").Number(y - 4).Raw("\">");
    } else {
      page.Raw("<text x=\"").Number(kLabelWidth - 6).Raw("\" y=\"").Number(y + kBarHeight - 4);
      page.Raw("\" text-anchor=\"end\">");
    }
    Poster(page, user, "tspan");
    page.Raw("</text><rect class=\"bar\" x=\"").Number(left).Raw("\" y=\"").Number(y);
    page.Raw("\" width=\"").Units(length).Raw("\" height=\"").Number(kBarHeight).Raw("\"><title>");
    PlainPoster(page, user);
    page.Raw(": ").Number(user[UserColumn::kChars]).Raw("</title></rect>");
    page.Raw("<text x=\"").Units(left + length + 6).Raw("\" y=\"").Number(y + kBarHeight - 4);
    page.Raw("\">").Number(user[UserColumn::kChars]).Raw("</text>\n");
  }
  chart.Marks = page.Take();
  return chart;
}

// Posts over the whole span, one bar per day, week, month, quarter or year,
// with a scale on the left, the starts of months or years named below, and
// the posts without a real date in a grey bar of their own at the end.
[[nodiscard]] std::optional<Chart> ActivityChart(const PostTimes& times, int width) {
  if (times.ByDay.empty() && times.Undated == 0) return std::nullopt;
  Timeline line;
  std::vector<std::int64_t> counts;
  if (!times.ByDay.empty()) {
    line = Timeline::Of(times.ByDay.begin()->first, times.ByDay.rbegin()->first);
    counts.assign(line.Bars, 0);
    for (const auto& [day, count] : times.ByDay) counts[line.BarOf(day)] += count;
  }
  const std::int64_t most = std::max(times.Undated, counts.empty() ? 0 : *std::ranges::max_element(counts));
  const Scale scale = Scale::For(most);
  // The undated bar stands one slot apart from the others.
  const std::size_t slots = counts.size() + (times.Undated > 0 ? (counts.empty() ? 1 : 2) : 0);
  const double plotWidth = width - kScaleRoom - kPlotRight;
  const double slot = plotWidth / static_cast<double>(slots);
  const double barWidth = std::max(1.0, slot * (slot > 6 ? 0.8 : 0.9));
  const int bottom = kPlotTop + kPlotHeight;
  const auto x = [slot](std::size_t i) { return kScaleRoom + static_cast<double>(i) * slot; };
  const auto height = [&scale](std::int64_t count) { return Scaled(count, scale.Top, kPlotHeight); };

  static constexpr std::array<std::string_view, 5> kGrains = {"\xE6\x97\xA5\xE3\x81\x94\xE3\x81\xA8", "\xE9\x80\xB1\xE3\x81\x94\xE3\x81\xA8", "\xE6\x9C\x88\xE3\x81\x94\xE3\x81\xA8", "\xE5\x9B\x9B\xE5\x8D\x8A\xE6\x9C\x9F\xE3\x81\x94\xE3\x81\xA8", "\xE5\xB9\xB4\xE3\x81\x94\xE3\x81\xA8"};  // 日ごと, 週ごと, 月ごと, 四半期ごと, 年ごと
  std::string caption(kActivityCaption);
  if (!counts.empty()) caption.append(" (").append(kGrains[static_cast<std::size_t>(line.Unit)]).append(")");
  Chart chart = ChartStart(caption, width, bottom + kAxisRoom, true);
  Page page;

  ScaleLines(page, scale, bottom, width);

  for (std::size_t i = 0; i < counts.size(); ++i) {
    if (counts[i] == 0) continue;
    page.Raw("<rect class=\"bar\" x=\"").Units(x(i) + (slot - barWidth) / 2).Raw("\" y=\"");
    page.Units(bottom - height(counts[i])).Raw("\" width=\"").Units(barWidth).Raw("\" height=\"");
    page.Units(height(counts[i])).Raw("\"><title>").Raw(line.Name(i)).Raw(": ").Number(counts[i]);
    page.Raw(kPostsUnit).Raw("</title></rect>\n");
  }

  // The labels: the starts of the larger periods, every `stride`-th of
  // them, the smallest stride at which no two labels meet.
  struct Label {
    std::size_t Bar;
    int Key;
    std::string Text;
  };
  std::vector<Label> labels;
  for (std::size_t i = 0; i < counts.size(); ++i) {
    Label label{i, 0, {}};
    if (line.Labelled(i, label.Key, label.Text)) labels.push_back(std::move(label));
  }
  if (labels.empty() && !counts.empty()) {
    // A span inside one month: its first day.
    labels.push_back(Label{0, 0, DateText(line.StartOf(0), true)});
  }
  int stride = 1;
  for (const int candidate : line.Strides()) {
    stride = candidate;
    double end = -kLabelGap;
    bool fits = true;
    for (const Label& label : labels) {
      if (label.Key % stride != 0) continue;
      if (x(label.Bar) < end + kLabelGap) fits = false;
      end = x(label.Bar) + LabelWidth(label.Text);
    }
    if (fits) break;
  }
  for (const Label& label : labels) {
    if (label.Key % stride != 0) continue;
    // Anchored at the period's start, or where it would run past the
    // chart's right edge, at that edge.
    const bool atEdge = x(label.Bar) + LabelWidth(label.Text) > width;
    page.Raw("<line class=\"axis\" x1=\"").Units(x(label.Bar)).Raw("\" y1=\"").Number(bottom);
    page.Raw("\" x2=\"").Units(x(label.Bar)).Raw("\" y2=\"").Number(bottom + 5).Raw("\"/>");
    page.Raw("<text x=\"").Units(atEdge ? width : x(label.Bar)).Raw("\" y=\"").Number(bottom + 18);
    page.Raw(atEdge ? "\" text-anchor=\"end\">" : "\">").Raw(label.Text).Raw("</text>\n");
  }

  if (times.Undated > 0) {
    const std::size_t i = slots - 1;
    page.Raw("<rect class=\"unknown\" x=\"").Units(x(i) + (slot - barWidth) / 2).Raw("\" y=\"");
    page.Units(bottom - height(times.Undated)).Raw("\" width=\"").Units(barWidth).Raw("\" height=\"");
    page.Units(height(times.Undated)).Raw("\"><title>").Raw(kUnknown).Raw(": ").Number(times.Undated);
    page.Raw(kPostsUnit).Raw("</title></rect>\n<text x=\"").Units(std::min(x(i) + slot / 2, width - 13.0));
    page.Raw("\" y=\"").Number(bottom + 18).Raw("\" text-anchor=\"middle\">").Raw(kUnknown).Raw("</text>\n");
  }
  chart.Marks = page.Take();
  return chart;
}

// Posts by weekday (rows, Sunday first) and hour (columns): the darker a
// cell, the more posts.
[[nodiscard]] std::optional<Chart> HeatmapChart(const PostTimes& times, int width) {
  constexpr int kCellHeight = 20;
  constexpr int kLeft = 28;
  constexpr int kTop = 18;
  constexpr auto kHours = static_cast<int>(PostCalendar::kHours);
  // The hours side by side in `width`, a cell 24 units wide at most.
  const int cell = std::clamp((width - kLeft - 4) / kHours, 8, 24);
  std::int64_t most = 0;
  for (const auto& row : times.ByWeekdayHour) most = std::max(most, *std::ranges::max_element(row));
  if (most == 0) return std::nullopt;
  Chart chart = ChartStart(kHeatmapCaption, kLeft + kHours * cell + 4, kTop + 7 * kCellHeight + 4);
  Page page;
  for (std::size_t hour = 0; hour < PostCalendar::kHours; hour += 3) {
    page.Raw("<text x=\"").Number(kLeft + static_cast<int>(hour) * cell + cell / 2).Raw("\" y=\"12\" ");
    page.Raw("text-anchor=\"middle\">").Number(static_cast<std::int64_t>(hour)).Raw("</text>");
  }
  page.Raw("\n");
  for (std::size_t weekday = 0; weekday < kWeekdays.size(); ++weekday) {
    const int y = kTop + static_cast<int>(weekday) * kCellHeight;
    page.Raw("<text x=\"").Number(kLeft - 6).Raw("\" y=\"").Number(y + kCellHeight - 5);
    page.Raw("\" text-anchor=\"end\">").Raw(kWeekdays[weekday]).Raw("</text>\n");
    for (std::size_t hour = 0; hour < PostCalendar::kHours; ++hour) {
      const std::int64_t count = times.ByWeekdayHour[weekday][hour];
      page.Raw("<rect class=\"").Raw(count == 0 ? "empty" : "heat").Raw("\" x=\"");
      page.Number(kLeft + static_cast<int>(hour) * cell).Raw("\" y=\"").Number(y).Raw("\" width=\"");
      page.Number(cell - 2).Raw("\" height=\"").Number(kCellHeight - 2);
      if (count > 0) {
        page.Raw("\" opacity=\"").Units(0.12 + 0.88 * static_cast<double>(count) / static_cast<double>(most));
      }
      page.Raw("\"><title>").Raw(kWeekdays[weekday]).Raw(" ").Number(static_cast<std::int64_t>(hour));
      page.Raw(kHourUnit).Raw(": ").Number(count).Raw(kPostsUnit).Raw("</title></rect>\n");
    }
  }
  chart.Marks = page.Take();
  if (times.Untimed > 0) {
    chart.Note.append(kHeatmapLeftOut).append(std::to_string(times.Untimed)).append(kPostsUnit);
  }
  return chart;
}

// ---------------------------------------------------------------------------
// The forum's history: who led each period, and how the leaders' ranks moved.

constexpr std::size_t kLeadersShown = kPagePeriodUsers.Leaders;  // per period and figure
constexpr std::size_t kMovers = kPagePeriodUsers.Followed;       // the leaders of the whole span
constexpr std::array<std::string_view, kMovers> kLineColours = {
    "#4e79a7", "#f28e2b", "#e15759", "#76b7b2", "#59a14f",
    "#b8a000", "#b07aa1", "#ff7f9a", "#9c755f", "#7f7f7f"};


// The first `count` users of `users` by posts: by their rank by posts, the
// report's order among equals.
[[nodiscard]] std::vector<const UserRow*> ByPosts(const std::vector<UserRow>& users, std::size_t count) {
  std::vector<const UserRow*> order;
  order.reserve(users.size());
  for (const UserRow& user : users) order.push_back(&user);
  const auto end = order.begin() + static_cast<std::ptrdiff_t>(std::min(count, order.size()));
  std::partial_sort(order.begin(), end, order.end(), [](const UserRow* a, const UserRow* b) {
    const std::int64_t rankA = (*a)[UserColumn::kPostRank];
    const std::int64_t rankB = (*b)[UserColumn::kPostRank];
    return rankA != rankB ? rankA < rankB : a < b;
  });
  order.erase(end, order.end());
  return order;
}

// The top three posters of each period by characters and by posts, with
// the user's name and figure in `Text` for a plain list.
[[nodiscard]] std::vector<PeriodLeaders> LeadersOf(std::span<const ResultView> periods) {
  std::vector<PeriodLeaders> rows;
  const auto entry = [](const UserRow& user, UserColumn rankColumn, UserColumn figureColumn, std::string_view unit) {
    const std::int64_t figure = user[figureColumn];
    ShiftJisDecoder decoder;
    const bool idAlone = IdAlone(user.UserId, user.Handle);
    std::string text = decoder.ToUtf8(idAlone ? user.UserId : user.Handle);
    if (!idAlone) text.append(" (").append(decoder.ToUtf8(user.UserId)).append(")");
    text.append(" ").append(std::to_string(figure)).append(unit);
    return Leader{.User = &user, .Rank = static_cast<std::int32_t>(user[rankColumn]), .Figure = figure, .Text = std::move(text)};
  };
  for (const ResultView& period : periods) {
    PeriodLeaders& row = rows.emplace_back();
    row.Period = &period;
    row.Label = ValidUtf8(period.Of ? period.Of->Label() : std::string());
    const std::size_t shown = std::min(period.Users.size(), kLeadersShown);
    for (std::size_t i = 0; i < shown; ++i) {
      row.ByChars.push_back(entry(period.Users[i], UserColumn::kRank, UserColumn::kChars, kCharsUnit));
    }
    for (const UserRow* user : ByPosts(period.Users, kLeadersShown)) {
      row.ByPosts.push_back(entry(*user, UserColumn::kPostRank, UserColumn::kPosts, kPostsUnit));
    }
  }
  return rows;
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

// A bump chart: the ten leaders of the whole span, and their rank by
// characters in each year; a rank below ten on the lowest line, no mark in
// a year without a post. Each leader is named at the last point of their
// line, on a white ground where later lines pass; a name that would meet
// another moves a line's height down or up.
[[nodiscard]] std::optional<Chart> RankMovementChart(const ResultView& whole, std::span<const ResultView> years,
                                                     int width) {
  std::vector<const ResultView*> known;
  for (const ResultView& year : years) {
    if (year.Of && !year.Of->IsUnknown()) known.push_back(&year);
  }
  const std::size_t movers = std::min(whole.Users.size(), kMovers);
  if (known.size() < 2 || movers == 0) return std::nullopt;

  // ranks[k][j]: the rank of leader k in year j, 0 without a post.
  std::vector<std::vector<std::int32_t>> ranks(movers, std::vector<std::int32_t>(known.size(), 0));
  for (std::size_t j = 0; j < known.size(); ++j) {
    for (const UserRow& user : known[j]->Users) {
      for (std::size_t k = 0; k < movers; ++k) {
        if (user.UserId == whole.Users[k].UserId) ranks[k][j] = static_cast<std::int32_t>(user[UserColumn::kRank]);
      }
    }
  }

  constexpr int kLeft = 40;         // the ranks' labels
  constexpr int kTop = 24;          // the years' labels
  constexpr int kRow = 22;
  constexpr double kNameGap = 13;   // between the baselines of two names
  constexpr double kPointGap = 8;   // between a line's last point and its name
  constexpr auto kLowest = static_cast<std::int32_t>(kMovers) + 1;  // the line of ranks below ten
  const auto y = [](std::int32_t rank) { return kTop + ((rank < kLowest ? rank : kLowest) - 1) * kRow + kRow / 2; };

  // The names, their widths, and the year of each one's last point.
  struct Name {
    std::size_t Leader = 0;
    std::size_t Last = 0;
    double Width = 0;
    double X = 0;
    double Y = 0;
    double Point = 0;     // the baseline of a name at the point
    bool Before = false;  // to the left of the point, where the right has no room
  };
  std::vector<Name> names;
  ShiftJisDecoder decoder;
  // Right of the last year: room for the names of those there at the end,
  // and for half the year's label at the least.
  double room = 2 * kDigitWidth + 2;
  for (std::size_t k = 0; k < movers; ++k) {
    const auto last = std::ranges::find_if(ranks[k].rbegin(), ranks[k].rend(), [](std::int32_t r) { return r != 0; });
    if (last == ranks[k].rend()) continue;  // no year with a date: no line to name
    const UserRow& leader = whole.Users[k];
    const bool once = IdAlone(leader.UserId, leader.Handle);
    Name name{.Leader = k, .Last = static_cast<std::size_t>(ranks[k].rend() - last) - 1};
    name.Width = LabelWidth(std::to_string(k + 1) + ". " + decoder.ToUtf8(once ? leader.UserId : leader.Handle));
    if (!once) name.Width += LabelWidth(" ") + LabelWidth(leader.UserId) * 10 / 12;  // the ID at 10 units
    if (name.Last + 1 == known.size()) room = std::max(room, kPointGap + name.Width);
    names.push_back(name);
  }
  const double left = kLeft + 10;
  const double right = width - std::min(room, width / 2.0);
  const double step = (right - left) / static_cast<double>(known.size() - 1);
  const auto x = [&](std::size_t j) { return left + static_cast<double>(j) * step; };

  // Each name at its point, in the order of the leaders, or the nearest
  // place above or below it that no other name nor any point takes.
  constexpr double kDot = 5;  // a point's half-width, with a little room
  std::vector<std::pair<double, double>> dots;
  for (std::size_t k = 0; k < movers; ++k) {
    for (std::size_t j = 0; j < known.size(); ++j) {
      if (ranks[k][j] != 0) dots.emplace_back(x(j), y(ranks[k][j]));
    }
  }
  std::vector<const Name*> placed;
  double lowest = y(kLowest);
  for (Name& name : names) {
    const double last = x(name.Last);
    name.Before = last + kPointGap + name.Width > width;
    name.X = name.Before ? last - kPointGap : last + kPointGap;
    const double from = name.Before ? name.X - name.Width : name.X;
    name.Point = y(ranks[name.Leader][name.Last]) + 4;
    const auto meets = [&](double at, bool points) {
      return std::ranges::any_of(placed, [&](const Name* other) {
        const double otherFrom = other->Before ? other->X - other->Width : other->X;
        return std::abs(other->Y - at) < kNameGap && from < otherFrom + other->Width && otherFrom < from + name.Width;
      }) || (points && std::ranges::any_of(dots, [&](const std::pair<double, double>& dot) {
        // The name's box: from 10 units above its baseline to 3 below.
        return from < dot.first + kDot && dot.first - kDot < from + name.Width && at - 10 < dot.second + kDot &&
               dot.second - kDot < at + 3;
      }));
    };
    // Clear of the points within two names' height; else over them, on
    // its white ground, clear of the other names only.
    name.Y = name.Point;
    bool found = false;
    for (const int reach : {2, static_cast<int>(kMovers) + 2}) {
      for (int tries = 0; tries <= 2 * reach && !found; ++tries) {
        const double at = name.Point + (tries % 2 == 1 ? 1 : -1) * ((tries + 1) / 2) * kNameGap;
        if (at >= kTop + 4 && !meets(at, reach == 2)) {
          name.Y = at;
          found = true;
        }
      }
    }
    lowest = std::max(lowest, name.Y);
    placed.push_back(&name);
  }

  Chart chart = ChartStart(kMovementCaption, width, std::max(kTop + kLowest * kRow + 4, static_cast<int>(lowest) + 6),
                           true);
  Page page;
  for (std::int32_t rank = 1; rank <= kLowest; ++rank) {
    page.Raw("<line class=\"grid\" x1=\"").Units(left).Raw("\" y1=\"").Number(y(rank)).Raw("\" x2=\"");
    page.Units(right).Raw("\" y2=\"").Number(y(rank)).Raw("\"/><text x=\"").Number(kLeft - 4).Raw("\" y=\"");
    page.Number(y(rank) + 4).Raw("\" text-anchor=\"end\">");
    if (rank == kLowest) {
      page.Number(kLowest).Raw("+");
    } else {
      page.Number(rank);
    }
    page.Raw("</text>\n");
  }
  // The years, every stride-th where they would crowd.
  int stride = 1;
  for (const int candidate : {1, 2, 5, 10, 20, 50}) {
    stride = candidate;
    if (step * candidate >= 4 * kDigitWidth + kLabelGap) break;
  }
  double shown = -1e9;  // where the last year named is
  for (std::size_t j = 0; j < known.size(); ++j) {
    const int year = known[j]->Of->FullYear();
    if ((year % stride != 0 && j != 0) || x(j) - shown < 4 * kDigitWidth + kLabelGap) continue;
    shown = x(j);
    page.Raw("<text x=\"").Units(x(j)).Raw("\" y=\"14\" text-anchor=\"middle\">").Number(year).Raw("</text>");
  }
  page.Raw("\n");

  for (std::size_t k = movers; k-- > 0;) {  // the leader drawn last, on top
    const UserRow& leader = whole.Users[k];
    const std::string_view colour = kLineColours[k];
    // A line through each run of years with a post.
    for (std::size_t j = 0; j < known.size();) {
      std::size_t end = j;
      while (end < known.size() && ranks[k][end] != 0) ++end;
      if (end - j >= 2) {
        page.Raw("<polyline class=\"line\" stroke=\"").Raw(colour).Raw("\" points=\"");
        for (std::size_t p = j; p < end; ++p) {
          page.Units(x(p)).Raw(",").Number(y(ranks[k][p])).Raw(p + 1 < end ? " " : "");
        }
        page.Raw("\"/>\n");
      }
      j = std::max(end, j + 1);
    }
    for (std::size_t j = 0; j < known.size(); ++j) {
      if (ranks[k][j] == 0) continue;
      page.Raw("<circle cx=\"").Units(x(j)).Raw("\" cy=\"").Number(y(ranks[k][j])).Raw("\" r=\"4\" fill=\"");
      page.Raw(colour).Raw("\"><title>");
      PlainPoster(page, leader);
      page.Raw(" ").Number(known[j]->Of->FullYear());
      page.Raw(": ").Number(ranks[k][j]).Raw(kRankUnit).Raw("</title></circle>\n");
    }
  }
  // The names over the lines: each first in white, a little wider, as its
  // ground; a line to a name moved from its point.
  for (const Name& name : names) {
    if (std::abs(name.Y - name.Point) >= kNameGap / 2) {
      const double to = name.Y - 4;
      page.Raw("<line x1=\"").Units(x(name.Last)).Raw("\" y1=\"").Units(name.Point - 4).Raw("\" x2=\"");
      page.Units(name.Before ? name.X + 2 : name.X - 2).Raw("\" y2=\"").Units(to).Raw("\" stroke=\"");
      page.Raw(kLineColours[name.Leader]).Raw("\" stroke-width=\"1\"/>\n");
    }
    for (const bool ground : {true, false}) {
      page.Raw("<text x=\"").Units(name.X).Raw("\" y=\"").Units(name.Y).Raw(name.Before ? "\" text-anchor=\"end" : "");
      if (ground) {
        page.Raw("\" style=\"fill:#fff;stroke:#fff;stroke-width:4px;stroke-linejoin:round\">");
      } else {
        page.Raw("\" style=\"fill:").Raw(kLineColours[name.Leader]).Raw("\">");
      }
      page.Number(static_cast<std::int64_t>(name.Leader + 1)).Raw(". ");
      Poster(page, whole.Users[name.Leader], "tspan");
      page.Raw("</text>\n");
    }
  }
  chart.Marks = page.Take();
  return chart;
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

// A person's posts month by month over the months from their first to
// their last, as small bars; the first and the last month named below.
[[nodiscard]] std::optional<Chart> MonthChart(std::span<const MonthPosts> months) {
  const auto index = [](const Period& month) { return month.FullYear() * 12 + month.MonthOfYear() - 1; };
  int first = 0;
  int last = -1;
  std::int64_t most = 0;
  for (const MonthPosts& m : months) {
    if (m.Month.IsUnknown() || m.Month.MonthOfYear() == 0) continue;  // no month of a real date
    const int at = index(m.Month);
    first = last < first ? at : std::min(first, at);
    last = last < first ? at : std::max(last, at);
    most = std::max(most, m.Posts);
  }
  if (most == 0) return std::nullopt;
  constexpr int kWidth = 320;
  constexpr int kTop = 4;
  constexpr int kPlot = 48;
  constexpr int kRoom = 16;  // below the plot, for the months' names
  const double slot = static_cast<double>(kWidth) / static_cast<double>(last - first + 1);
  constexpr double kWidest = 24;  // a bar of a few months stays a bar
  const double bar = std::clamp(slot * (slot > 6 ? 0.8 : 1.0), 1.0, kWidest);
  Chart chart = ChartStart(kMonthlyPosts, kWidth, kTop + kPlot + kRoom, true);
  Page page;
  for (const MonthPosts& m : months) {
    if (m.Month.IsUnknown() || m.Month.MonthOfYear() == 0 || m.Posts <= 0) continue;
    const double height = Scaled(m.Posts, most, kPlot);
    page.Raw("<rect class=\"bar\" x=\"").Units(static_cast<double>(index(m.Month) - first) * slot + (slot - bar) / 2);
    page.Raw("\" y=\"").Units(kTop + kPlot - height).Raw("\" width=\"").Units(bar).Raw("\" height=\"").Units(height);
    page.Raw("\"><title>").Raw(m.Month.Name()).Raw(": ").Number(m.Posts).Raw(kPostsUnit).Raw("</title></rect>\n");
  }
  const auto monthName = [](int at) { return DateText(RealDate{static_cast<std::int16_t>(at / 12), static_cast<std::int8_t>(at % 12 + 1), 1}, false); };
  page.Raw("<line class=\"axis\" x1=\"0\" y1=\"").Number(kTop + kPlot).Raw("\" x2=\"").Number(kWidth);
  page.Raw("\" y2=\"").Number(kTop + kPlot).Raw("\"/>\n<text x=\"0\" y=\"").Number(kTop + kPlot + 13).Raw("\">");
  page.Raw(monthName(first)).Raw("</text>\n");
  if (last != first) {
    page.Raw("<text x=\"").Number(kWidth).Raw("\" y=\"").Number(kTop + kPlot + 13).Raw("\" text-anchor=\"end\">");
    page.Raw(monthName(last)).Raw("</text>\n");
  }
  chart.Marks = page.Take();
  return chart;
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
    page.Raw("</div>\n");
  }
  page.Raw("</div>\n");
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

// The new and the returning of each period, stacked: the new below.
[[nodiscard]] std::optional<Chart> NewAndReturningChart(std::span<const ResultView* const> periods, int width) {
  std::int64_t most = 0;
  for (const ResultView* period : periods) most = std::max(most, period->Activity->New + period->Activity->Returning);
  if (most == 0) return std::nullopt;
  const Scale scale = Scale::For(most);
  const double plotWidth = width - kScaleRoom - kPlotRight;
  const double slot = plotWidth / static_cast<double>(periods.size());
  const double barWidth = std::max(1.0, slot * (slot > 6 ? 0.8 : 0.9));
  const int bottom = kPlotTop + kPlotHeight;
  constexpr int kLegendRoom = 20;
  const auto x = [slot](std::size_t i) { return kScaleRoom + static_cast<double>(i) * slot; };
  const auto height = [&scale](std::int64_t count) { return Scaled(count, scale.Top, kPlotHeight); };
  Chart chart = ChartStart(kNewAndReturning, width, bottom + kAxisRoom + kLegendRoom, true);
  Page page;
  ScaleLines(page, scale, bottom, width);
  // Every stride-th period named, the smallest stride at which the
  // longest name ("1997-03") fits.
  std::size_t stride = 1;
  while (slot * static_cast<double>(stride) < 7 * kDigitWidth + kLabelGap) ++stride;
  for (std::size_t i = 0; i < periods.size(); ++i) {
    const ActivityRow& a = *periods[i]->Activity;
    const std::string label = periods[i]->Of ? periods[i]->Of->Label() : std::string();
    const double left = x(i) + (slot - barWidth) / 2;
    const double newHeight = height(a.New);
    const double returningHeight = height(a.Returning);
    for (const auto& [kind, count, top, length, name] :
         {std::tuple{"new", a.New, bottom - newHeight, newHeight, kNewHeading},
          std::tuple{"returning", a.Returning, bottom - newHeight - returningHeight, returningHeight, kReturningHeading}}) {
      if (count <= 0) continue;
      page.Raw("<rect class=\"").Raw(kind).Raw("\" x=\"").Units(left).Raw("\" y=\"").Units(top);
      page.Raw("\" width=\"").Units(barWidth).Raw("\" height=\"").Units(length).Raw("\"><title>").Log(label);
      page.Raw(": ").Raw(name).Raw(" ").Number(count).Raw(kPeople).Raw("</title></rect>\n");
    }
    if (i % stride == 0) {
      page.Raw("<text x=\"").Units(x(i) + slot / 2).Raw("\" y=\"").Number(bottom + 18);
      page.Raw("\" text-anchor=\"middle\">").Log(label).Raw("</text>\n");
    }
  }
  // The legend.
  const int legend = bottom + kAxisRoom + 6;
  page.Raw("<rect class=\"new\" x=\"").Number(kScaleRoom).Raw("\" y=\"").Number(legend).Raw("\" width=\"10\" height=\"10\"/>");
  page.Raw("<text x=\"").Number(kScaleRoom + 14).Raw("\" y=\"").Number(legend + 10).Raw("\">").Raw(kNewHeading).Raw("</text>");
  page.Raw("<rect class=\"returning\" x=\"").Number(kScaleRoom + 60).Raw("\" y=\"").Number(legend);
  page.Raw("\" width=\"10\" height=\"10\"/><text x=\"").Number(kScaleRoom + 74).Raw("\" y=\"").Number(legend + 10);
  page.Raw("\">").Raw(kReturningHeading).Raw("</text>\n");
  chart.Marks = page.Take();
  return chart;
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

// Whether the span of `times` is long enough to be told by years; a history
// so told was tallied without its months (see HistoryTally::Months).
[[nodiscard]] bool ByYears(const PostTimes& times) noexcept {
  return !times.ByDay.empty() && ToldByYears(times.ByDay.front().first, times.ByDay.back().first);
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

}  // namespace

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
  Escape(out, utf8);
  return out;
}

namespace {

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

std::string HtmlPage(std::span<const ResultView> views, std::string_view title) {
  Page page;
  MakePage(page, views, title);
  return page.Take();
}

void WriteHtmlPage(std::span<const ResultView> views, io::ByteSink& out, std::string_view title) {
  Page page(out);
  MakePage(page, views, title);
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

namespace {

// The page's colours and fonts for a chart on its own, as its style sheet
// has them for the charts it embeds.
constexpr std::string_view kChartStyle =
    "text{fill:#1f2328;font-size:12px;font-family:\"Hiragino Kaku Gothic ProN\",\"Hiragino Sans\","
    "\"Yu Gothic UI\",\"Yu Gothic\",Meiryo,\"MS PGothic\",\"Noto Sans CJK JP\",\"IPAexGothic\",\"IPAPGothic\","
    "\"IPAGothic\",\"VL PGothic\",sans-serif}\n"
    ".bar{fill:#4a7bd0}.unknown{fill:#b0b7c0}.axis{stroke:#8c959f;stroke-width:1}"
    ".grid{stroke:#e4e8ec;stroke-width:1}.heat{fill:#2f5fb3}.empty{fill:#f2f4f6}"
    ".line{fill:none;stroke-width:2.5}.new{fill:#59a14f}.returning{fill:#4a7bd0}"
    ".id{fill:#59636e;font-size:10px}\n";

constexpr std::array<std::string_view, 3> kLeadersHeadings = {kPeriodHeading, kCharsHeading, kPostsHeading};

}  // namespace

std::vector<PageChart> ChartsOf(const ResultView& view) {
  std::vector<PageChart> charts;
  for (const PageChart which : {PageChart::kActivity, PageChart::kRankMovement, PageChart::kNewAndReturning,
                                PageChart::kHeatmap, PageChart::kTopPosters}) {
    if (ChartOf(view, which)) charts.push_back(which);
  }
  return charts;
}

// As WholeSection draws them.
std::optional<Chart> ChartOf(const ResultView& view, PageChart which) {
  const auto times = TimesOf(view.Calendar);
  const bool byYears = ByYears(times);
  switch (which) {
    case PageChart::kActivity: return ActivityChart(times, kChartWidth);
    case PageChart::kRankMovement:
      if (!byYears) return std::nullopt;
      return RankMovementChart(view, view.Years, kChartWidth);
    case PageChart::kNewAndReturning: {
      std::vector<const ResultView*> rows;
      for (const ResultView& period : byYears ? view.Years : view.Months) {
        if (period.Activity) rows.push_back(&period);
      }
      if (rows.size() < 2) return std::nullopt;
      return NewAndReturningChart(rows, kChartWidth);
    }
    case PageChart::kHeatmap: return HeatmapChart(times, kChartWidth);
    case PageChart::kTopPosters:
      if (view.Users.empty()) return std::nullopt;
      return TopPostersChart(view, kChartWidth);
  }
  return std::nullopt;
}

std::string StandaloneSvg(const Chart& chart) {
  Page svg;
  svg.Raw("<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"").Number(chart.Width).Raw("\" height=\"");
  svg.Number(chart.Height).Raw("\" viewBox=\"0 0 ").Number(chart.Width).Raw(" ").Number(chart.Height);
  svg.Raw("\">\n<title>").Text(chart.Caption).Raw("</title>\n<style>\n").Raw(kChartStyle).Raw("</style>\n");
  // The page's white behind it, whatever the window's colours.
  svg.Raw("<rect width=\"").Number(chart.Width).Raw("\" height=\"").Number(chart.Height);
  svg.Raw("\" fill=\"#fff\"/>\n").Raw(chart.Marks).Raw("</svg>\n");
  return svg.Take();
}

std::string ChartSvg(const ResultView& view, PageChart which) {
  const std::optional<Chart> chart = ChartOf(view, which);
  return chart ? StandaloneSvg(*chart) : std::string();
}

std::span<const std::string_view> LeadersHeadings() noexcept { return kLeadersHeadings; }

// As WholeSection lists them.
LeadersTable LeadersOf(const ResultView& view) {
  const bool byYears = ByYears(TimesOf(view.Calendar));
  const std::vector<ResultView>& periods = byYears ? view.Years : view.Months;
  LeadersTable table;
  table.Caption = byYears ? kYearLeaders : kMonthLeaders;
  if (periods.size() >= 2) table.Rows = LeadersOf(std::span<const ResultView>(periods));
  return table;
}

}  // namespace zunkaro
