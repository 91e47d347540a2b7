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

// The signals whose default action ends the process and that come from
// outside the program's own instructions: a user, the terminal,
// kill, a pipe, a timer, a limit of CPU time or file size, abort() or
// sigqueue. Not those that report a fault of the program itself (SIGSEGV,
// SIGBUS, SIGFPE, SIGILL, SIGTRAP, SIGSYS): they are left to the system, a
// debugger or a sanitizer, which tell where the program went wrong. With
// them, the real-time signals from SIGRTMIN to SIGRTMAX, which are known
// only when the program runs.
constexpr std::array kEndingSignals{
    SIGHUP,  SIGINT,  SIGQUIT, SIGABRT, SIGPIPE,   SIGALRM, SIGTERM,
    SIGUSR1, SIGUSR2, SIGXCPU, SIGXFSZ, SIGVTALRM, SIGPROF, SIGIO,
#ifdef SIGPWR
    SIGPWR,
#endif
#ifdef SIGSTKFLT
    SIGSTKFLT,
#endif
};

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
  const auto take = [&action](int signal) {
    struct sigaction before {};
    // A signal the caller's shell ignores (nohup) stays ignored, and one
    // that is handled already (a profiler's SIGPROF) stays its handler's.
    if (sigaction(signal, nullptr, &before) == 0 && (before.sa_flags & SA_SIGINFO) == 0 &&
        before.sa_handler == SIG_DFL) {
      (void)sigaction(signal, &action, nullptr);
    }
  };
  for (const int signal : kEndingSignals) take(signal);
  for (int signal = SIGRTMIN; signal <= SIGRTMAX; ++signal) take(signal);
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
