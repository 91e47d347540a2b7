#include "io/removed_on_signal.hpp"

#include <signal.h>
#include <unistd.h>

#include <array>
#include <climits>
#include <cstring>

namespace zunkaro::io {
namespace {

// What a signal handler may touch: a fixed buffer and a flag, no allocation.
std::array<char, PATH_MAX + 1> doomed{};
volatile sig_atomic_t armed = 0;

// Those that end a process by default and that a user, the terminal or a
// pipe sends: an interrupt, kill, a hang-up, a quit, a reader gone away.
constexpr std::array<int, 5> kEndingSignals{SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGPIPE};

extern "C" void OnEndingSignal(int signal) {
  if (armed != 0) {
    (void)unlink(doomed.data());
  }
  // The handler was reset to the default on entry (SA_RESETHAND): the
  // process now ends of the signal, as the shell expects.
  (void)raise(signal);
}

}  // namespace

void CatchEndingSignals() {
  struct sigaction action {};
  action.sa_handler = OnEndingSignal;
  sigemptyset(&action.sa_mask);
  action.sa_flags = static_cast<int>(static_cast<unsigned>(SA_RESETHAND) | SA_NODEFER);
  for (const int signal : kEndingSignals) {
    struct sigaction before {};
    // A signal the caller's shell ignores (nohup) stays ignored.
    if (sigaction(signal, nullptr, &before) == 0 && before.sa_handler != SIG_IGN) {
      (void)sigaction(signal, &action, nullptr);
    }
  }
}

void RemoveOnSignal(const std::filesystem::path& path) noexcept {
  const std::string& name = path.native();
  armed = 0;
  if (name.size() < doomed.size()) {
    std::memcpy(doomed.data(), name.c_str(), name.size() + 1);
    armed = 1;
  }
}

void KeepOnSignal() noexcept { armed = 0; }

}  // namespace zunkaro::io
