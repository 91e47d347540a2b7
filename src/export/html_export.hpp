// One self-contained HTML page for one or more logs: no network and no
// file besides itself, readable without JavaScript. Each log gets a section
// with its ranking table, its totals, SYSOP deletions and longest message,
// and inline SVG charts: the top posters by characters, posts by hour of the
// day and posts per day across the log's span. All log text is escaped.
#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "export/result_view.hpp"
#include "history/real_date.hpp"

namespace zunkaro {

[[nodiscard]] std::string HtmlPage(std::span<const ResultView> views);

// Text for HTML, between tags or inside a quoted attribute: & < > " '
// become references, and a control character other than tab and line feed
// becomes U+FFFD. `utf8` must be UTF-8.
[[nodiscard]] std::string EscapeHtml(std::string_view utf8);

}  // namespace zunkaro
