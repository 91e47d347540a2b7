// A reading of logs as the progress dialog shows it: the logs done, the
// megabytes read and the rate, and the bar.
#pragma once

#include <chrono>
#include <memory>

#include "run/run.hpp"
#include "ui/progress_dialog.hpp"

namespace zunkaro {

class ReadingProgress final : public ui::WorkWatch {
 public:
  explicit ReadingProgress(std::shared_ptr<RunWatch> watch) : watch_(std::move(watch)) {}

  void Cancel() override { watch_->Cancel(); }
  [[nodiscard]] bool Cancelled() const override { return watch_->Cancelled(); }
  [[nodiscard]] ui::WorkState State(std::chrono::duration<double> spent) const override;

 private:
  std::shared_ptr<RunWatch> watch_;
};

}  // namespace zunkaro
