#include "ui/progress_dialog.hpp"

#include <QEventLoop>
#include <QProgressDialog>
#include <QTimer>

#include <atomic>
#include <exception>
#include <optional>
#include <limits>
#include <thread>

#include "ui/application.hpp"
#include "ui/form.hpp"
#include "ui/text.hpp"

namespace zunkaro::ui {
namespace {

// "ﾛｸﾞを読んでいます…"
constexpr std::string_view kReading =
    "\xdb\xb8\xde\x82\xf0\x93\xc7\x82\xf1\x82\xc5\x82\xa2\x82\xdc\x82\xb7\x81" "c";
// "ﾛｸﾞ %1 / %2   %3 MB   %4 MB/s", and without the total when it is not known.
constexpr std::string_view kFigures = "\xdb\xb8\xde %1 / %2   %3 MB   %4 MB/s";
constexpr std::string_view kFiguresOfUnknown = "\xdb\xb8\xde %1   %2 MB   %3 MB/s";
// "ｷｬﾝｾﾙ"
constexpr std::string_view kCancel = "\xb7\xac\xdd\xbe\xd9";

constexpr std::chrono::milliseconds kTick(100);
// How long a cancelled work may take to stop before it is left behind.
constexpr std::chrono::milliseconds kStopWithin(1000);
constexpr double kMegabyte = 1e6;
// The bar's steps, when it shows a fraction.
constexpr int kSteps = 1000;

// What the work's thread leaves for the window: kept alive by whichever of
// the two ends last.
struct Outcome {
  std::atomic<bool> Done{false};
  std::exception_ptr Failure;
};

}  // namespace

Finished RunWithProgress(Form& owner, const std::shared_ptr<RunWatch>& watch,
                         std::function<void()> work, std::chrono::milliseconds showAfter) {
  if (const ProgressResponder& responder = owner.Owner().CurrentProgressResponder()) {
    responder(*watch);
  }
  auto outcome = std::make_shared<Outcome>();
  std::thread worker([work = std::move(work), outcome] {
    try {
      work();
    } catch (...) {
      outcome->Failure = std::current_exception();
    }
    outcome->Done.store(true, std::memory_order_release);
  });

  QProgressDialog dialog(FromShiftJis(kReading), FromShiftJis(kCancel), 0, 0, &owner);
  dialog.setWindowTitle(owner.Owner().Title());
  dialog.setWindowModality(Qt::ApplicationModal);
  dialog.setAutoClose(false);
  dialog.setAutoReset(false);
  dialog.setMinimumDuration(std::numeric_limits<int>::max());  // shown by the loop below
  QObject::connect(&dialog, &QProgressDialog::canceled, &dialog, [&watch] { watch->Cancel(); });
  const bool answered = static_cast<bool>(owner.Owner().CurrentProgressResponder());

  const auto start = std::chrono::steady_clock::now();
  std::optional<std::chrono::steady_clock::time_point> cancelledAt;
  while (!outcome->Done.load(std::memory_order_acquire)) {
    if (watch->Cancelled()) {
      const auto now = std::chrono::steady_clock::now();
      cancelledAt = cancelledAt.value_or(now);
      if (now - *cancelledAt >= kStopWithin) {
        // Stuck where no cancel reaches: left to end on its own.
        worker.detach();
        return Finished::kCancelled;
      }
    }
    QEventLoop wait;
    QTimer::singleShot(kTick, &wait, &QEventLoop::quit);
    // Until the dialog is up, input waits: the window is drawn, not used.
    wait.exec(dialog.isVisible() ? QEventLoop::AllEvents : QEventLoop::ExcludeUserInputEvents);

    const RunProgress progress = watch->Last();
    const std::chrono::duration<double> spent = std::chrono::steady_clock::now() - start;
    const double megabytes = static_cast<double>(progress.LogBytes) / kMegabyte;
    const double rate = spent.count() > 0 ? megabytes / spent.count() : 0.0;
    const QString figures =
        progress.AllFound ? FromShiftJis(kFigures).arg(progress.LogsDone).arg(progress.LogsFound)
                          : FromShiftJis(kFiguresOfUnknown).arg(progress.LogsDone);
    // The bar: the logs done of all of them once they are known; before,
    // how far through the file being walked the reading is; or, with
    // neither, only that work goes on.
    if (progress.AllFound && progress.LogsFound != 0) {
      dialog.setMaximum(kSteps);
      dialog.setValue(static_cast<int>(kSteps * progress.LogsDone / progress.LogsFound));
    } else if (progress.InputSize != 0) {
      dialog.setMaximum(kSteps);
      dialog.setValue(static_cast<int>(kSteps * progress.InputBytes / progress.InputSize));
    }
    dialog.setLabelText(FromShiftJis(kReading) + QLatin1Char('\n') +
                        figures.arg(megabytes, 0, 'f', 1).arg(rate, 0, 'f', 1));
    if (!answered && !dialog.isVisible() && spent >= showAfter) {
      dialog.show();
    }
  }
  worker.join();
  if (outcome->Failure) {
    std::rethrow_exception(outcome->Failure);
  }
  return watch->Cancelled() ? Finished::kCancelled : Finished::kDone;
}

}  // namespace zunkaro::ui
