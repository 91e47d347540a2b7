#!/usr/bin/env python3
"""Opens HTML pages of zunkaro-report in headless Chromium and checks the
pages the browser built.

- The page of the logs given, one section each: it loads, its ranking tables
  hold one row per user, it has charts, no log text became an element, and
  the sorting script ran.
- The page of a merged archive of 3000 logs over fifteen years (made by
  scripts/make-forum-archive, with hostile handles and titles): at 400 px
  wide it never scrolls sideways, its heading is under 300 characters, its
  overview shows in the first screen at 1280 x 800, its charts draw at most 1500 marks, and no log text became an
  element.
- The page of a seven-year archive of monthly logs, merged as the shell's
  glob names them, in a 400 px frame (headless Chromium makes no window
  under 500 px) and at 1280 px: a Japanese heading; the page never scrolls
  sideways; no table cell whose text is at most 12 characters without a
  space takes more than one line; the ranking's 発言文字数 and 発言数
  headings are in view without scrolling; every chart's text is at least
  10 px.

Usage: html_in_browser.py [--screenshots DIR] ZUNKARO_REPORT MAKE_FORUM_ARCHIVE LOG...

--screenshots DIR  also writes DIR/page-phone.png (the seven-year page in
                   three 400 px frames: its top, its history, its ranking)
                   and DIR/page-wide.png (its top at 1280 px), as the test
                   sees them.
"""
import argparse
import html
import html.parser
import json
import os
import shutil
import subprocess
import sys
import tempfile

SKIP = 77
# The elements our page is made of; anything else came from a log.
OURS = {"html", "head", "meta", "title", "style", "body", "header", "p", "nav", "ol", "ul", "li", "a",
        "h1", "h2", "h3", "section", "div", "span", "details", "summary", "table", "colgroup", "col",
        "thead", "tbody", "tr", "th", "td", "dl", "dt", "dd", "figure", "figcaption", "svg",
        "rect", "text", "tspan", "line", "polyline", "circle", "script", "pre", "h4"}
MARKS = {"rect", "line", "polyline", "circle", "path"}

# Measures the page in frames of a phone's width and of a laptop's screen.
MEASURE = """<!DOCTYPE html><html><body>
<iframe id="narrow" src="report.html" style="width:400px;height:800px;border:0"></iframe>
<iframe id="wide" src="report.html" style="width:1280px;height:800px;border:0"></iframe>
<script>
window.addEventListener("load", function () {
  var narrow = document.getElementById("narrow").contentDocument.documentElement;
  var wide = document.getElementById("wide").contentDocument;
  var figure = wide.querySelector("figure");
  var measured = {
    narrowScroll: narrow.scrollWidth, narrowWidth: narrow.clientWidth,
    overviewBottom: figure ? figure.getBoundingClientRect().bottom : 1e9,
    heading: wide.querySelector("h1").textContent.length
  };
  document.body.insertAdjacentHTML("beforeend", "<pre id=measured></pre>");
  document.getElementById("measured").textContent = JSON.stringify(measured);
});
</script></body></html>
"""


# Measures the page as a phone and a laptop show it: in a frame 400 px wide
# and in one 1280 px wide.
LAYOUT = """<!DOCTYPE html><html><body>
<iframe id="narrow" src="seven.html" style="width:400px;height:800px;border:0"></iframe>
<iframe id="wide" src="seven.html" style="width:1280px;height:800px;border:0"></iframe>
<script>
"use strict";
// The lines a cell's text is laid out on: its pieces, grouped where they
// share a line.
function lines(cell) {
  var range = cell.ownerDocument.createRange();
  range.selectNodeContents(cell);
  var rects = Array.prototype.filter.call(range.getClientRects(), function (r) {
    return r.width > 0 && r.height > 0;
  }).sort(function (a, b) { return a.top - b.top; });
  var count = 0, bottom = -1e9;
  rects.forEach(function (r) {
    if (r.top >= bottom - 2) { count++; bottom = r.bottom; } else { bottom = Math.max(bottom, r.bottom); }
  });
  return count;
}
function measure(frame) {
  var doc = frame.contentDocument, win = frame.contentWindow, width = doc.documentElement.clientWidth;
  var found = {scroll: doc.documentElement.scrollWidth, width: width, heading: doc.querySelector("h1").textContent,
               broken: [], headings: [], smallText: [], texts: 0};
  doc.querySelectorAll("td, th").forEach(function (cell) {
    var text = cell.textContent.trim();
    if (text.length > 12 || /\\s/.test(text) || !cell.getClientRects().length) return;
    if (lines(cell) > 1) found.broken.push(text);
  });
  var ranking = doc.querySelector("table.ranking");
  Array.prototype.forEach.call(ranking.tHead.rows[0].cells, function (th) {
    if (th.textContent !== "発言文字数" && th.textContent !== "発言数") return;
    var r = th.getBoundingClientRect();
    found.headings.push({text: th.textContent, left: r.left, right: r.right, shown: r.width > 0 && r.right <= width});
  });
  doc.querySelectorAll("svg text, svg tspan").forEach(function (text) {
    if (!text.closest("svg").getClientRects().length || !text.textContent.trim()) return;  // a chart not shown
    found.texts++;
    var size = parseFloat(win.getComputedStyle(text).fontSize) * text.getScreenCTM().a;
    if (size < 10) found.smallText.push(text.textContent + ": " + size.toFixed(1) + " px");
  });
  return found;
}
window.addEventListener("load", function () {
  var measured = {narrow: measure(document.getElementById("narrow")), wide: measure(document.getElementById("wide"))};
  document.body.insertAdjacentHTML("beforeend", "<pre id=measured></pre>");
  document.getElementById("measured").textContent = JSON.stringify(measured);
});
</script></body></html>
"""

# The screenshots: the page in three frames of a phone's width, at its top,
# at its rank movement and at its ranking; and at a laptop's width.
PHONE = """<!DOCTYPE html><html><body style="margin:0;display:flex;gap:20px;background:#d0d7de">
<iframe src="seven.html" style="width:400px;height:860px;border:0"></iframe>
<iframe src="seven.html" style="width:400px;height:860px;border:0"></iframe>
<iframe src="seven.html" style="width:400px;height:860px;border:0"></iframe>
<script>
window.addEventListener("load", function () {
  var frames = document.querySelectorAll("iframe");
  function doc(i) { return frames[i].contentDocument; }
  // The rank movement is the second chart; the ranking's heading is just
  // before its table.
  [null, doc(1).querySelectorAll("figure")[1], doc(2).querySelector("div.ranking").previousElementSibling]
    .forEach(function (at, i) {
      if (at) frames[i].contentWindow.scrollTo(0, at.getBoundingClientRect().top - 8);
    });
});
</script></body></html>
"""


class Page(html.parser.HTMLParser):
    def __init__(self):
        super().__init__()
        self.tags = []
        self.rows = []       # per section: the body rows of its ranking tables
        self.charts = []     # per section: its charts
        self.marks = 0       # the shapes of all charts
        self.in_ranking = False
        self.in_body = False
        self.in_svg = False

    def handle_starttag(self, tag, attrs):
        attrs = dict(attrs)
        self.tags.append(tag)
        if tag == "section":
            self.rows.append(0)
            self.charts.append(0)
        elif tag == "table":
            self.in_ranking = attrs.get("class") == "ranking"
        elif tag == "tbody":
            self.in_body = self.in_ranking
        elif tag == "tr" and self.in_body:
            self.rows[-1] += 1
        elif tag == "svg":
            self.charts[-1] += 1
            self.in_svg = True
        elif tag in MARKS and self.in_svg:
            self.marks += 1

    def handle_endtag(self, tag):
        if tag == "tbody":
            self.in_body = False
        elif tag == "svg":
            self.in_svg = False


def fail(text):
    print("FAILED:", text, file=sys.stderr)
    sys.exit(1)


def dump_dom(browser, scratch, page):
    return subprocess.run(
        [browser, "--headless", "--no-sandbox", "--disable-gpu", "--disable-background-networking",
         "--no-first-run", "--allow-file-access-from-files", "--window-size=1400,1000",
         f"--user-data-dir={os.path.join(scratch, 'profile')}", "--dump-dom", "file://" + page],
        capture_output=True, timeout=120).stdout.decode("utf-8")


def parse(dom):
    parsed = Page()
    parsed.feed(dom)
    strangers = sorted(set(parsed.tags) - OURS)
    if strangers:
        fail(f"log text became elements: {strangers}")
    if parsed.tags.count("script") != 1:
        fail(f"{parsed.tags.count('script')} scripts in the page")
    return parsed


def check_logs(browser, program, scratch, logs):
    users = []
    for log in logs:
        line = subprocess.run([program, "--format=json", log], capture_output=True,
                              check=True).stdout
        users.append(len(json.loads(line)["users"]))
    page = os.path.join(scratch, "logs.html")
    subprocess.run([program, "--format=html", "-o", page, *logs], check=True)
    dom = dump_dom(browser, scratch, page)
    if "<h1>" not in dom:
        fail("the page did not load")
    parsed = parse(dom)
    if parsed.rows != users:
        fail(f"table rows {parsed.rows} != users per log {users}")
    if min(parsed.charts) < 1:
        fail(f"charts per log: {parsed.charts}")
    # The sorting script ran: every heading can take the focus.
    if dom.count('tabindex="0"') < 8 * len(logs):
        fail("the sorting script did not run")
    print(f"{len(logs)} logs: rows {parsed.rows}, charts {parsed.charts}, no element from a log")


def check_archive(browser, program, logs, scratch, options):
    # Months without a message are named, with status 1; the page is made.
    made = subprocess.run([program, "--merge", "--format=html", "-o", os.path.join(scratch, "report.html"),
                           *options, *logs], stderr=subprocess.PIPE, text=True)
    if made.returncode not in (0, 1) or any(
            not line.endswith(": Cannot find messages.") for line in made.stderr.splitlines()):
        fail(f"the archive's page: status {made.returncode}, {made.stderr[:500]}")
    parsed = parse(dump_dom(browser, scratch, os.path.join(scratch, "report.html")))
    if parsed.marks > 1500:
        fail(f"{parsed.marks} chart marks in the archive's page")
    measure = os.path.join(scratch, "measure.html")
    with open(measure, "w", encoding="utf-8") as out:
        out.write(MEASURE)
    dom = dump_dom(browser, scratch, measure)
    start = dom.find('<pre id="measured">')
    if start < 0:
        fail("the page could not be measured")
    measured = json.loads(html.unescape(dom[start + 19:dom.find("</pre>", start)]))
    if measured["narrowScroll"] > measured["narrowWidth"]:
        fail(f"at 400 px the page scrolls sideways: {measured}")
    if measured["heading"] >= 300:
        fail(f"the archive's heading runs to {measured['heading']} characters")
    if measured["overviewBottom"] > 800:
        fail(f"the overview is not in the first screen: {measured}")
    print(f"an archive of {len(logs)} logs {options}: {parsed.marks} chart marks, {measured}")


def measured_of(dom, pre):
    start = dom.find(f'<pre id="{pre}">')
    if start < 0:
        fail("the page could not be measured")
    start += len(f'<pre id="{pre}">')
    return json.loads(html.unescape(dom[start:dom.find("</pre>", start)]))


def screenshot(browser, scratch, page, size, out):
    subprocess.run(
        [browser, "--headless", "--no-sandbox", "--disable-gpu", "--disable-background-networking",
         "--no-first-run", "--allow-file-access-from-files", "--hide-scrollbars", f"--window-size={size}",
         f"--user-data-dir={os.path.join(scratch, 'profile')}", f"--screenshot={out}", "file://" + page],
        capture_output=True, timeout=120, check=True)


def check_layout(browser, program, make_archive, scratch, screenshots):
    archive = os.path.join(scratch, "seven")
    subprocess.run([sys.executable, make_archive, archive, "1995", "2001"], check=True)
    logs = sorted(os.path.join(archive, name) for name in os.listdir(archive))
    subprocess.run([program, "--merge", "--format=html", "-o", os.path.join(scratch, "seven.html"), *logs],
                   check=True)
    layout = os.path.join(scratch, "layout.html")
    with open(layout, "w", encoding="utf-8") as out:
        out.write(LAYOUT)
    measured = measured_of(dump_dom(browser, scratch, layout), "measured")
    for name, found in measured.items():
        if found["heading"] != "ログ 84 件: 1995-01.log … 2001-12.log":
            fail(f"the page's heading: {found['heading']!r}")
        if found["scroll"] > found["width"]:
            fail(f"{name}: the page scrolls sideways: {found['scroll']} px in {found['width']} px")
        if found["broken"]:
            fail(f"{name}: cells on more than one line: {found['broken'][:20]}")
        if len(found["headings"]) != 2 or not all(h["shown"] for h in found["headings"]):
            fail(f"{name}: the ranking's figures are out of view: {found['headings']}")
        if found["texts"] < 100 or found["smallText"]:
            fail(f"{name}: {found['texts']} chart texts, under 10 px: {found['smallText'][:20]}")
        print(f"seven years, {name}: {found['scroll']} px wide in {found['width']} px, "
              f"{found['texts']} chart texts of 10 px or more, figures at {found['headings']}")
    if screenshots:
        phone = os.path.join(scratch, "phone.html")
        with open(phone, "w", encoding="utf-8") as out:
            out.write(PHONE)
        screenshot(browser, scratch, phone, "1240,860", os.path.join(screenshots, "page-phone.png"))
        screenshot(browser, scratch, os.path.join(scratch, "seven.html"), "1280,1700",
                   os.path.join(screenshots, "page-wide.png"))


def main():
    browser = shutil.which("chromium") or shutil.which("chromium-browser")
    if browser is None:
        print("SKIPPED: chromium is not installed (scripts/install-deps installs it)")
        return SKIP
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--screenshots", metavar="DIR")
    parser.add_argument("program")
    parser.add_argument("make_archive")
    parser.add_argument("logs", nargs="+")
    args = parser.parse_args()
    program, make_archive, logs = args.program, args.make_archive, args.logs
    with tempfile.TemporaryDirectory() as scratch:
        check_layout(browser, program, make_archive, scratch,
                     args.screenshots and os.path.abspath(args.screenshots))
        check_logs(browser, program, scratch, logs)
        archive = os.path.join(scratch, "archive")
        subprocess.run([sys.executable, make_archive, "--logs", "3000", "--messages", "20000",
                        "--hostile", archive, "1990", "2004"], check=True)
        logs = sorted(os.path.join(archive, name) for name in os.listdir(archive))
        for options in ([], ["--by=month", "--top=20"]):
            check_archive(browser, program, logs, scratch, options)
    return 0


if __name__ == "__main__":
    sys.exit(main())
