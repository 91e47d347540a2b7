// The page's frame: its head and style sheet, before the text of its
// <title> and after it, and its script and end. The sections between are
// in html_export.cpp.
#pragma once

#include <string_view>

namespace zunkaro::html {

// The page's frame, up to the text of its <title>. Fonts: Japanese text on
// macOS (Hiragino), Windows (Yu Gothic, Meiryo, MS PGothic) and Linux (Noto
// CJK, IPA, VL, Takao). Nothing may be wider than a phone's screen: long
// names in the text break anywhere; in a table, a figure, a date or a word
// never breaks, and a table too wide scrolls inside its own box, with a
// shadow at its right edge while there is more, and on a phone its first
// column stays in place. On a phone the ranking puts the ID below the
// handle, so that the figures are in view, and each chart is drawn for the
// phone's width (svg.small), none shrunk.
inline constexpr std::string_view kHeadStart = R"(<!DOCTYPE html>
<html lang="ja">
<head>
<meta charset="utf-8">
<meta name="viewport" content="width=device-width, initial-scale=1">
<meta name="generator" content="zunkaro-report">
<title>)";

inline constexpr std::string_view kHeadEnd = R"(</title>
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
span.counted { white-space: nowrap; }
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
inline constexpr std::string_view kPageEnd = R"(<script>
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

}  // namespace zunkaro::html
