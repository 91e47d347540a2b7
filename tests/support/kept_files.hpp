// The files the tests read and never write: those under tests/fixtures and
// samples/. Where a test would hand one to a save or to -o, the helpers
// fail it instead of writing. For test programs that define
// ZUNKARO_FIXTURES and ZUNKARO_SAMPLES.
#pragma once

#include <filesystem>
#include <system_error>

namespace zunkaro::testing {

[[nodiscard]] inline bool IsKeptFile(const std::filesystem::path& path) {
  std::error_code error;
  const std::filesystem::path file = std::filesystem::weakly_canonical(path, error);
  if (error) return false;
  for (const char* kept : {ZUNKARO_FIXTURES, ZUNKARO_SAMPLES}) {
    const std::filesystem::path dir = std::filesystem::weakly_canonical(kept, error);
    if (error) continue;
    const std::filesystem::path relative = file.lexically_relative(dir);
    if (!relative.empty() && *relative.begin() != "..") return true;
  }
  return false;
}

}  // namespace zunkaro::testing
