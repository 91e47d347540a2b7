// The text printers: the ranking report and the message listing, in UTF-8
// with LF, or with --sjis as the report file is written (Shift-JIS, CR LF).
// With several results, each is headed by "==> LOG <==" (or "==> 1997 <==",
// "==> LOG: 1997 <=="), with an empty line between them, as head(1) does.
// With --table the report gives way to the table shown: the handles or the
// topics of each result; or the activity, one table per log with a row per
// period, headed by the log alone.
#pragma once

#include <memory>

#include "export/printer.hpp"

namespace zunkaro {

[[nodiscard]] std::unique_ptr<Printer> MakeTextReportPrinter(const PrintOptions& options);
[[nodiscard]] std::unique_ptr<Printer> MakeMessageListingPrinter(const PrintOptions& options);

}  // namespace zunkaro
