/*
 * Picks one printer per output form and, with --pseudonymize, wraps it in a decorator that sets
 * the pseudonyms on each result before passing it on. PeopleOf turns the options into the set of
 * people tables the results must carry, and PrintsPeople asks whether that set is non-empty.
 */
#include "export/printer.hpp"

#include <stdexcept>

#include "export/csv_export.hpp"
#include "export/formats.hpp"
#include "export/html_printer.hpp"
#include "export/json_export.hpp"
#include "export/text_printer.hpp"

namespace zunkaro {
namespace {

// The printer of a form, whatever its pseudonyms.
[[nodiscard]] std::unique_ptr<Printer> FormPrinter(const PrintOptions& options) {
  switch (options.Format) {
    case OutputFormat::kText:
      return options.Messages ? MakeMessageListingPrinter(options) : MakeTextReportPrinter(options);
    case OutputFormat::kJson:
      return MakeJsonPrinter(options);
    case OutputFormat::kCsv:
      return MakeCsvPrinter(options);
    case OutputFormat::kHtml:
      return MakeHtmlPrinter(options);
    case OutputFormat::kSqlite:
      // A database has no printer, so asking for one is a caller error and throws.
      throw std::logic_error("a database is written by SqliteArchive, not printed");
  }
  // Reached only for a value outside the enum: falls back to the text report.
  return MakeTextReportPrinter(options);
}

// --pseudonymize, for every form: each result handed on with its
// pseudonyms, which every view of it and its report then show. No printer
// of a form deals with them itself, so none can leave them out.
class PseudonymousPrinter final : public Printer {
 public:
  PseudonymousPrinter(std::unique_ptr<Printer> printer, std::shared_ptr<const Pseudonyms> pseudonyms)
      : printer_(std::move(printer)), pseudonyms_(std::move(pseudonyms)) {}

  void Print(const ResultSource& result, Printed& printed) const override {
    // Every call goes through Shown, so the wrapped printer never sees a result without
    // pseudonyms.
    printer_->Print(Shown(result), printed);
  }
  void Put(Printed&& printed, io::ByteSink& out) override { printer_->Put(std::move(printed), out); }
  void End(io::ByteSink& out) override { printer_->End(out); }
  void Result(const ResultSource& result, io::ByteSink& out) override { printer_->Result(Shown(result), out); }

 private:
  [[nodiscard]] ResultSource Shown(const ResultSource& result) const {
    ResultSource shown = result;
    // A borrowed pointer: pseudonyms_ owns them and keeps them alive as long as this printer.
    shown.Pseudonymize = pseudonyms_.get();
    return shown;
  }

  std::unique_ptr<Printer> printer_;
  std::shared_ptr<const Pseudonyms> pseudonyms_;
};

}  // namespace

std::unique_ptr<Printer> MakePrinter(const PrintOptions& options) {
  std::unique_ptr<Printer> printer = FormPrinter(options);
  if (options.Pseudonymize) {
    // Wrapped after the form is chosen, so no form printer handles pseudonyms itself.
    return std::make_unique<PseudonymousPrinter>(std::move(printer), options.Pseudonymize);
  }
  return printer;
}

PeoplePlan PeopleOf(const PrintOptions& options) noexcept {
  const FormatTraits& traits = TraitsOf(options.Format);
  // A form that takes no --table shows every people table.
  if (!traits.TakesTable) {
    return PeoplePlan{.Handles = true, .Topics = true, .Activity = true, .Months = true};
  }
  if (options.Messages) {
    return {};
  }
  switch (options.Shown) {
    case Table::kUsers:
      // The users table counts topics only for forms whose traits say its users carry them.
      return PeoplePlan{.Topics = traits.UserTopics};
    case Table::kHandles:
      return PeoplePlan{.Handles = true};
    case Table::kTopics:
      return PeoplePlan{.Topics = true};
    case Table::kActivity:
      return PeoplePlan{.Activity = true};
    // Word and face tables read no people tables.
    case Table::kWords:
    case Table::kUserWords:
    case Table::kFaces:
      return {};
  }
  return {};
}

bool PrintsPeople(const PrintOptions& options) noexcept { return PeopleOf(options).Any(); }

}  // namespace zunkaro
