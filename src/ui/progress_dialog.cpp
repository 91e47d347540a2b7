#include "ui/progress_dialog.hpp"

#include <QEventLoop>
#include <QProgressDialog>
#include <QTimer>

#include <atomic>
#include <exception>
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
constexpr double kMegabyte = 1e6;

[[nodiscard]] int Clamped(std::size_t value) noexcept {
  return static_cast<int>(std::min<std::size_t>(value, std::numeric_limits<int>::max()));
}

}  // namespace

void RunWithProgress(Form& owner, ReadingProgress& progress, std::size_t total,
                     const std::function<void()>& work, std::chrono::milliseconds showAfter) {
  if (const ProgressResponder& responder = owner.Owner().CurrentProgressResponder()) {
    responder(progress);
  }
  std::atomic<bool> done{false};
  std::exception_ptr failure;
  std::thread worker([&work, &done, &failure] {
    try {
      work();
    } catch (...) {
      failure = std::current_exception();
    }
    done.store(true, std::memory_order_release);
  });

  QProgressDialog dialog(FromShiftJis(kReading), FromShiftJis(kCancel), 0, Clamped(total), &owner);
  dialog.setWindowTitle(owner.Owner().Title());
  dialog.setWindowModality(Qt::ApplicationModal);
  dialog.setAutoClose(false);
  dialog.setAutoReset(false);
  dialog.setMinimumDuration(std::numeric_limits<int>::max());  // shown by the loop below
  QObject::connect(&dialog, &QProgressDialog::canceled, &dialog, [&progress] { progress.Cancel(); });
  const bool answered = static_cast<bool>(owner.Owner().CurrentProgressResponder());

  const auto start = std::chrono::steady_clock::now();
  while (!done.load(std::memory_order_acquire)) {
    QEventLoop wait;
    QTimer::singleShot(kTick, &wait, &QEventLoop::quit);
    // Until the dialog is up, input waits: the window is drawn, not used.
    wait.exec(dialog.isVisible() ? QEventLoop::AllEvents : QEventLoop::ExcludeUserInputEvents);

    const std::chrono::duration<double> spent = std::chrono::steady_clock::now() - start;
    const double megabytes = static_cast<double>(progress.BytesRead()) / kMegabyte;
    const double rate = spent.count() > 0 ? megabytes / spent.count() : 0.0;
    const QString figures =
        total != 0 ? FromShiftJis(kFigures).arg(progress.LogsDone()).arg(total)
                   : FromShiftJis(kFiguresOfUnknown).arg(progress.LogsDone());
    dialog.setValue(Clamped(progress.LogsDone()));
    dialog.setLabelText(FromShiftJis(kReading) + QLatin1Char('\n') +
                        figures.arg(megabytes, 0, 'f', 1).arg(rate, 0, 'f', 1));
    if (!answered && !dialog.isVisible() && spent >= showAfter) {
      dialog.show();
    }
  }
  worker.join();
  if (failure) {
    std::rethrow_exception(failure);
  }
}

}  // namespace zunkaro::ui
