// Long work on a thread of its own while the window stays responsive: a
// progress dialog shows the logs done, the megabytes read and the rate, and
// its cancel button asks the work to stop.
#pragma once

#include <QString>

#include <chrono>
#include <cstdint>
#include <functional>

namespace zunkaro::ui {

class Form;

enum class Finished : bool { kDone, kCancelled };

// What the progress dialog shows of long work: its text, and how far the
// work has come, Done of Of (none when Of is 0).
struct WorkState {
  QString Text;
  std::uint64_t Done = 0;
  std::uint64_t Of = 0;
};

// Long work as the progress dialog watches it and cancels it.
class WorkWatch {
 public:
  virtual ~WorkWatch() = default;

  // From any thread.
  virtual void Cancel() = 0;
  [[nodiscard]] virtual bool Cancelled() const = 0;
  // From the window's thread, about ten times a second: the state of the
  // work `spent` after it began.
  [[nodiscard]] virtual WorkState State(std::chrono::duration<double> spent) const = 0;
};

// Runs `work` on a thread of its own and returns once it has returned,
// rethrowing what it threw. Meanwhile the event loop runs: the window is
// redrawn, and after `showAfter` a modal progress dialog over `owner` shows
// the state `watch` gives. Its cancel button cancels the work;
// should the work not have returned a second later (a pipe whose writer
// never comes holds the thread in open(2)), it is left to end on its own
// and kCancelled comes back at once: `work` must hold, by value or shared,
// everything it uses. Until the dialog shows, the user's input waits, so no
// command starts in the middle of another.
// A test may answer in the user's place: the application's progress
// responder is then called once with `watch`, before the work starts, and
// no dialog is shown.
[[nodiscard]] Finished RunWithProgress(Form& owner, WorkWatch& watch,
                                       std::function<void()> work,
                                       std::chrono::milliseconds showAfter = std::chrono::milliseconds(400));

}  // namespace zunkaro::ui
