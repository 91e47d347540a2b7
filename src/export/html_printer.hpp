// The HTML page as a printer: it keeps the view of each result and writes
// the one page at the end.
#pragma once

#include <memory>

#include "export/printer.hpp"

namespace zunkaro {

[[nodiscard]] std::unique_ptr<Printer> MakeHtmlPrinter(const PrintOptions& options);

}  // namespace zunkaro
