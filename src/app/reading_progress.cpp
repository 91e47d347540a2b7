#include "app/reading_progress.hpp"

#include <QLatin1Char>

#include <string_view>

#include "ui/text.hpp"

namespace zunkaro {
namespace {

// "ﾛｸﾞを読んでいます…"
constexpr std::string_view kReading =
    "\xdb\xb8\xde\x82\xf0\x93\xc7\x82\xf1\x82\xc5\x82\xa2\x82\xdc\x82\xb7\x81" "c";
// "ﾛｸﾞ %1 / %2   %3 MB   %4 MB/s", and without the total when it is not known.
constexpr std::string_view kFigures = "\xdb\xb8\xde %1 / %2   %3 MB   %4 MB/s";
constexpr std::string_view kFiguresOfUnknown = "\xdb\xb8\xde %1   %2 MB   %3 MB/s";

constexpr double kMegabyte = 1e6;

}  // namespace

ui::WorkState ReadingProgress::State(std::chrono::duration<double> spent) const {
  const RunProgress progress = watch_->Last();
  const double megabytes = static_cast<double>(progress.LogBytes) / kMegabyte;
  const double rate = spent.count() > 0 ? megabytes / spent.count() : 0.0;
  const QString figures = progress.AllFound
                              ? ui::FromShiftJis(kFigures).arg(progress.LogsDone).arg(progress.LogsFound)
                              : ui::FromShiftJis(kFiguresOfUnknown).arg(progress.LogsDone);
  ui::WorkState state;
  state.Text = ui::FromShiftJis(kReading) + QLatin1Char('\n') + figures.arg(megabytes, 0, 'f', 1).arg(rate, 0, 'f', 1);
  // The bar: the logs done of all of them once they are known; before,
  // how far through the file being walked the reading is; or, with
  // neither, only that work goes on.
  if (progress.AllFound && progress.LogsFound != 0) {
    state.Done = progress.LogsDone;
    state.Of = progress.LogsFound;
  } else if (progress.InputSize != 0) {
    state.Done = progress.InputBytes;
    state.Of = progress.InputSize;
  }
  return state;
}

}  // namespace zunkaro
