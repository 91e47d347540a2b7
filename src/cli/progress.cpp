#include "cli/progress.hpp"

#include <unistd.h>

#include <utility>

namespace zunkaro {
namespace {

constexpr double kBytesPerMegabyte = 1e6;
constexpr auto kRedrawEvery = std::chrono::milliseconds(100);

}  // namespace

Progress::Progress(std::FILE* err, bool shown, Clock::duration delay, Now now)
    : err_(err), shown_(shown), now_(std::move(now)), start_(now_()), delay_(delay) {}

bool Progress::IsTerminal(std::FILE* err) noexcept {
  const int fd = ::fileno(err);
  return fd >= 0 && ::isatty(fd) == 1;
}

std::string Progress::LineOf(const RunProgress& progress, double seconds) {
  const double megabytes = static_cast<double>(progress.LogBytes) / kBytesPerMegabyte;
  char text[160];
  // While folders and archives are still being gone through, the total is
  // not known: the logs done are counted alone.
  char total[32] = "";
  if (progress.AllFound) {
    std::snprintf(total, sizeof total, "/%zu", progress.LogsFound);
  }
  // How far through the file being walked: an archive's logs are not
  // counted before they are read, its bytes are.
  char through[48] = "";
  if (progress.InputSize != 0 && !progress.AllFound) {
    std::snprintf(through, sizeof through, ", %.0f%% of the input read",
                  100.0 * static_cast<double>(progress.InputBytes) /
                      static_cast<double>(progress.InputSize));
  }
  std::snprintf(text, sizeof text, "zunkaro-report: %zu%s logs, %.1f MB, %.1f MB/s%s",
                progress.LogsDone, total, megabytes, seconds > 0 ? megabytes / seconds : 0.0,
                through);
  return text;
}

void Progress::Draw(const RunProgress& progress) {
  if (!shown_) {
    return;
  }
  const Clock::time_point now = now_();
  const Clock::duration elapsed = now - start_;
  if (elapsed < delay_ || (drawnWidth_ != 0 && now - drawnAt_ < kRedrawEvery)) {
    return;
  }
  drawnAt_ = now;
  const std::string line = LineOf(progress, std::chrono::duration<double>(elapsed).count());
  // Spaces over what is left of a longer line before.
  const int pad = drawnWidth_ > line.size() ? static_cast<int>(drawnWidth_ - line.size()) : 0;
  std::fprintf(err_, "\r%s%*s", line.c_str(), pad, "");
  std::fflush(err_);
  drawnWidth_ = line.size();
}

void Progress::Clear() {
  if (drawnWidth_ == 0) {
    return;
  }
  std::fprintf(err_, "\r%*s\r", static_cast<int>(drawnWidth_), "");
  std::fflush(err_);
  drawnWidth_ = 0;
}

}  // namespace zunkaro
