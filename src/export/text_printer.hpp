// The text printers: the ranking report and the message listing, in UTF-8
// with LF, or with --sjis as the report file is written (Shift-JIS, CR LF).
// With several results, each is headed by "==> LOG <==" (or "==> 1997 <==",
// "==> LOG: 1997 <=="), with an empty line between them, as head(1) does.
#pragma once

#include <memory>

#include "export/printer.hpp"

namespace zunkaro {

[[nodiscard]] std::unique_ptr<Printer> MakeTextReportPrinter(const PrintOptions& options);
[[nodiscard]] std::unique_ptr<Printer> MakeMessageListingPrinter(const PrintOptions& options);

}  // namespace zunkaro
