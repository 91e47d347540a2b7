// A temporary file that an interrupted run removes: ended by a signal while
// it writes its output (SIGINT, SIGTERM, SIGHUP, SIGPIPE, SIGUSR1, SIGALRM,
// SIGXFSZ, the real-time signals and every other that ends a process and
// does not report a fault of the program itself), the command leaves no
// half-written file behind. (After SIGKILL nothing can be done.)
#pragma once

#include <filesystem>

namespace zunkaro::io {

// From now on each of those signals that is neither ignored nor handled
// already removes the file named by the last RemoveOnSignal() that is still
// in force, then ends the process as the signal would have. For programs; a
// library never calls it.
void CatchEndingSignals();

// Names the file that an ending signal removes (one at a time), until
// KeepOnSignal().
void RemoveOnSignal(const std::filesystem::path& path) noexcept;
void KeepOnSignal() noexcept;

}  // namespace zunkaro::io
