// Long work on a thread of its own while the window stays responsive: a
// progress dialog shows the logs done, the megabytes read and the rate, and
// its cancel button asks the work to stop.
#pragma once

#include <chrono>
#include <cstddef>
#include <functional>

#include "core/merged_reading.hpp"

namespace zunkaro::ui {

class Form;

// Runs `work` on a worker thread and returns once it has returned,
// rethrowing what it threw. Meanwhile the event loop runs: the window is
// redrawn, and after `showAfter` a modal progress dialog over `owner` shows
// how far `progress` has come of `total` logs (0: not known, as for a
// folder or an archive, and the bar only shows that work goes on). Its cancel button calls
// progress.Cancel(); the work decides where it stops. Until the dialog shows,
// the user's input waits, so no command starts in the middle of another.
// A test may answer in the user's place: the application's progress
// responder is then called once with `progress`, before the work starts, and
// no dialog is shown.
void RunWithProgress(Form& owner, ReadingProgress& progress, std::size_t total,
                     const std::function<void()>& work,
                     std::chrono::milliseconds showAfter = std::chrono::milliseconds(400));

}  // namespace zunkaro::ui
