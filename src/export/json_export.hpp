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
// "post_rank", "average", "average_rank", "topics_started", "replies"}], "sysop_deleted", "totals":
// {"users", "chars", "posts", "average"}, "longest": {"number", "year",
// "month", "day", "hour", "minute", "user_id", "handle", "chars"}} and "\n".
[[nodiscard]] std::string JsonLine(const ResultView& view, std::string_view title = {});

// One object per message, in log order: {"title" (with --title), "period" (with --by), "log", "line", "number", "user_id",
// "handle", "year", "month", "day", "hour", "minute", "chars", "status"},
// each followed by "\n".
// The title, given, is on every line, as the log is: each line stands alone.
[[nodiscard]] std::string MessageJsonLines(const ResultView& view, std::string_view title = {});

// The people tables (--table), each line beginning as the others do with
// "period" (with --by) and "log"; dates "YYYY-MM-DD", or "" for none.
// One object per user, in report order: {"user_id", "handles": [{"handle",
// "posts", "first", "last"}]}.
[[nodiscard]] std::string HandlesJsonLines(const ResultView& view, std::string_view title = {});
// One object per topic, by posts: {"topic", "starter_user_id",
// "starter_handle", "posts", "participants", "chars", "first", "last"}.
[[nodiscard]] std::string TopicsJsonLines(const ResultView& view, std::string_view title = {});
// One object, none when the result has no activity: {"active", "new",
// "returning", "lapsed", "top10_share", "gini"}, the last two numbers with
// three decimals.
[[nodiscard]] std::string ActivityJsonLine(const ResultView& view, std::string_view title = {});
// The lines of `table`: JsonLine for the users.
[[nodiscard]] std::string TableJsonLines(const ResultView& view, Table table, std::string_view title = {});
// A word table (word_tables.hpp) of `result`, with --top=`top`: a line per
// word ({"word", "count", "messages", "posters"}), per face ({"face",
// "kind", ...}) or per user ({"user_id", "handle", "words": [{"word",
// "count", "score"}]}), after the title, period and log.
[[nodiscard]] std::string WordJsonLines(const ResultSource& result, Table table, std::int32_t top,
                                        std::string_view title = {});

// One JSON line per result (or per message, with --messages); with
// --table, the lines of its table.
[[nodiscard]] std::unique_ptr<Printer> MakeJsonPrinter(const PrintOptions& options);

}  // namespace zunkaro
