// JSON Lines: one compact object per log, or per message, each on a line of
// its own, in UTF-8.
#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "export/printer.hpp"
#include "export/result_view.hpp"

namespace zunkaro {

// {"title" (with --title), "period" (with --by: "1997", "1997-03" or "unknown"), "log", "logs" (a
// merged archive's logs in full), "encoding", "users": [{"rank", "user_id", "handle", "chars", "posts",
// "post_rank", "average", "average_rank"}], "sysop_deleted", "totals":
// {"users", "chars", "posts", "average"}, "longest": {"number", "year",
// "month", "day", "hour", "minute", "user_id", "handle", "chars"}} and "\n".
[[nodiscard]] std::string JsonLine(const ResultView& view, std::string_view title = {});

// One object per message, in log order: {"title" (with --title), "period" (with --by), "log", "line", "number", "user_id",
// "handle", "year", "month", "day", "hour", "minute", "chars", "status"},
// each followed by "\n".
// The title, given, is on every line, as the log is: each line stands alone.
[[nodiscard]] std::string MessageJsonLines(const ResultView& view, std::string_view title = {});

// One JSON line per result (or per message, with --messages).
[[nodiscard]] std::unique_ptr<Printer> MakeJsonPrinter(const PrintOptions& options);

}  // namespace zunkaro
