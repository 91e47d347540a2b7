// A temporary file that an interrupted run removes: killed by SIGINT,
// SIGTERM, SIGHUP, SIGQUIT or SIGPIPE while it writes its output, the
// command leaves no half-written file behind. (After SIGKILL nothing can be
// done.)
#pragma once

#include <filesystem>

namespace zunkaro::io {

// From now on SIGINT, SIGTERM, SIGHUP, SIGQUIT and SIGPIPE remove the file
// named by the last RemoveOnSignal() that is still in force, then end the
// process as the signal would have. For programs; a library never calls it.
void CatchEndingSignals();

// Names the file that an ending signal removes (one at a time), until
// KeepOnSignal().
void RemoveOnSignal(const std::filesystem::path& path) noexcept;
void KeepOnSignal() noexcept;

}  // namespace zunkaro::io
