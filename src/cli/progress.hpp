// The progress line of a long run on standard error: logs (files and archive
// members) done of those found, megabytes of logs read and the rate, and how
// far through the file being walked the reading is, redrawn in place and
// cleared at the end. It appears only once the run has taken a while, so a
// short run shows nothing.
#pragma once

#include <chrono>
#include <cstdio>
#include <functional>
#include <string>

#include "run/run.hpp"

namespace zunkaro {

class Progress {
 public:
  using Clock = std::chrono::steady_clock;

  // What the time is: Clock::now, or a test's clock.
  using Now = std::function<Clock::time_point()>;

  // A line on `err`, drawn once `delay` has passed, when `shown`;
  // otherwise nothing is ever written.
  Progress(std::FILE* err, bool shown, Clock::duration delay = std::chrono::seconds(1), Now now = Clock::now);
  ~Progress() { Clear(); }
  Progress(const Progress&) = delete;
  Progress& operator=(const Progress&) = delete;

  // Whether `err` is a terminal, where a progress line belongs.
  [[nodiscard]] static bool IsTerminal(std::FILE* err) noexcept;

  // The line of `progress`, as it is drawn.
  [[nodiscard]] static std::string LineOf(const RunProgress& progress, double seconds);

  // Redraws the line with `progress` when it is due, at most ten times a
  // second.
  void Draw(const RunProgress& progress);
  // Takes the line away, so that other text can be written; the next Draw
  // puts it back.
  void Clear();

 private:
  std::FILE* err_;
  bool shown_;
  Now now_;
  Clock::time_point start_;
  Clock::duration delay_;
  std::size_t drawnWidth_ = 0;  // of the line on the screen; 0 when none
  Clock::time_point drawnAt_{};
};

}  // namespace zunkaro
