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

// "ｷｬﾝｾﾙ"
constexpr std::string_view kCancel = "\xb7\xac\xdd\xbe\xd9";

constexpr std::chrono::milliseconds kTick(100);
// How long a cancelled work may take to stop before it is left behind.
constexpr std::chrono::milliseconds kStopWithin(1000);
// The bar's steps, when it shows a fraction.
constexpr int kSteps = 1000;

// What the work's thread leaves for the window: kept alive by whichever of
// the two ends last.
struct Outcome {
  std::atomic<bool> Done{false};
  std::exception_ptr Failure;
};

}  // namespace

Finished RunWithProgress(Form& owner, WorkWatch& watch,
                         std::function<void()> work, std::chrono::milliseconds showAfter) {
  if (const ProgressResponder& responder = owner.Owner().CurrentProgressResponder()) {
    responder(watch);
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

  QProgressDialog dialog(watch.State({}).Text, FromShiftJis(kCancel), 0, 0, &owner);
  dialog.setWindowTitle(owner.Owner().Title());
  dialog.setWindowModality(Qt::ApplicationModal);
  dialog.setAutoClose(false);
  dialog.setAutoReset(false);
  dialog.setMinimumDuration(std::numeric_limits<int>::max());  // shown by the loop below
  QObject::connect(&dialog, &QProgressDialog::canceled, &dialog, [&watch] { watch.Cancel(); });
  const bool answered = static_cast<bool>(owner.Owner().CurrentProgressResponder());

  const auto start = std::chrono::steady_clock::now();
  std::optional<std::chrono::steady_clock::time_point> cancelledAt;
  while (!outcome->Done.load(std::memory_order_acquire)) {
    if (watch.Cancelled()) {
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

    const std::chrono::duration<double> spent = std::chrono::steady_clock::now() - start;
    const WorkState state = watch.State(spent);
    if (state.Of != 0) {
      dialog.setMaximum(kSteps);
      dialog.setValue(static_cast<int>(kSteps * state.Done / state.Of));
    }
    dialog.setLabelText(state.Text);
    if (!answered && !dialog.isVisible() && spent >= showAfter) {
      dialog.show();
    }
  }
  worker.join();
  if (outcome->Failure) {
    std::rethrow_exception(outcome->Failure);
  }
  return watch.Cancelled() ? Finished::kCancelled : Finished::kDone;
}

}  // namespace zunkaro::ui
