/*
 * Collects every result as a page view and writes them all as one HTML page at the end. Print
 * builds a view with times, period leaders, people and cards, then trims it; Put moves that view
 * into views_; End writes them all.
 */
#include "export/html_printer.hpp"

#include <vector>

#include "export/html_export.hpp"

namespace zunkaro {
namespace {

class HtmlPrinter final : public Printer {
 public:
  explicit HtmlPrinter(const PrintOptions& options) : options_(options) {}

  void Print(const ResultSource& result, Printed& printed) const override {
    printed.View = ViewOf(result, ViewParts{.Times = true,
                                            .Top = options_.Top,
                                            .OfPeriods = kPagePeriodUsers,
                                            .People = true,
                                            .Cards = kPageCards});
    // Trimming keeps the views small while they wait in views_ until End.
    KeepWhatThePageShows(*printed.View);
  }

  // Writes nothing here: the page needs every view first.
  void Put(Printed&& printed, io::ByteSink& /*out*/) override {
    if (printed.View) {
      views_.push_back(std::move(*printed.View));
    }
  }

  void End(io::ByteSink& out) override {
    // With no views, End writes no page at all.
    if (!views_.empty()) {
      WriteHtmlPage(views_, out, options_.Title);
    }
  }

 private:
  PrintOptions options_;
  std::vector<ResultView> views_;
};

}  // namespace

std::unique_ptr<Printer> MakeHtmlPrinter(const PrintOptions& options) {
  return std::make_unique<HtmlPrinter>(options);
}

}  // namespace zunkaro
