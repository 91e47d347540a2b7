// Long work on a thread of its own while the window stays responsive: a
// progress dialog shows the logs done, the megabytes read and the rate, and
// its cancel button asks the work to stop.
#pragma once

#include <chrono>
#include <functional>
#include <memory>

#include "run/run.hpp"

namespace zunkaro::ui {

class Form;

enum class Finished : bool { kDone, kCancelled };

// Runs `work` on a thread of its own and returns once it has returned,
// rethrowing what it threw. Meanwhile the event loop runs: the window is
// redrawn, and after `showAfter` a modal progress dialog over `owner` shows
// how far `watch` says the run has come. Its cancel button cancels the run;
// should the work not have returned a second later (a pipe whose writer
// never comes holds the thread in open(2)), it is left to end on its own
// and kCancelled comes back at once: `work` must hold, by value or shared,
// everything it uses. Until the dialog shows, the user's input waits, so no
// command starts in the middle of another.
// A test may answer in the user's place: the application's progress
// responder is then called once with `watch`, before the work starts, and
// no dialog is shown.
[[nodiscard]] Finished RunWithProgress(Form& owner, const std::shared_ptr<RunWatch>& watch,
                                       std::function<void()> work,
                                       std::chrono::milliseconds showAfter = std::chrono::milliseconds(400));

}  // namespace zunkaro::ui
