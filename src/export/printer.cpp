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

PeoplePlan PeopleOf(const PrintOptions& options) noexcept {
  if (options.Format == OutputFormat::kHtml) {
    return PeoplePlan{.Handles = true, .Topics = true, .Activity = true, .Months = true};
  }
  if (options.Messages) {
    return {};
  }
  switch (options.Shown) {
    case Table::kUsers:
      // JSON and CSV give each user's topics started and answered.
      return PeoplePlan{.Topics = options.Format != OutputFormat::kText};
    case Table::kHandles:
      return PeoplePlan{.Handles = true};
    case Table::kTopics:
      return PeoplePlan{.Topics = true};
    case Table::kActivity:
      return PeoplePlan{.Activity = true};
  }
  return {};
}

bool PrintsPeople(const PrintOptions& options) noexcept { return PeopleOf(options).Any(); }

}  // namespace zunkaro
