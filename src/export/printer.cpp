#include "export/printer.hpp"

#include "export/csv_export.hpp"
#include "export/html_printer.hpp"
#include "export/json_export.hpp"
#include "export/text_printer.hpp"

namespace zunkaro {

std::unique_ptr<Printer> MakePrinter(const PrintOptions& options) {
  switch (options.Format) {
    case OutputFormat::kText:
      return options.Messages ? MakeMessageListingPrinter(options) : MakeTextReportPrinter(options);
    case OutputFormat::kJson:
      return MakeJsonPrinter(options);
    case OutputFormat::kCsv:
      return MakeCsvPrinter(options);
    case OutputFormat::kHtml:
      return MakeHtmlPrinter(options);
  }
  return MakeTextReportPrinter(options);
}

bool PrintsPeople(const PrintOptions& options) noexcept {
  if (options.Messages) return false;
  return options.Shown != Table::kUsers || options.Format != OutputFormat::kText;
}

}  // namespace zunkaro
