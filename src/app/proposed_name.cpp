#include "app/proposed_name.hpp"

#include <algorithm>
#include <array>
#include <cctype>
#include <string>

namespace zunkaro {
namespace {

// The extensions of what the window opens: logs, archives, compression.
// "forum.tar.gz" and "forum.log.gz" are both "forum".
constexpr std::array<std::string_view, 15> kOpenedExtensions = {
    ".log", ".txt", ".zip", ".lzh", ".lha", ".tar", ".tgz", ".tbz2", ".txz",
    ".7z",  ".gz",  ".bz2", ".xz",  ".zst", ".lzma"};

[[nodiscard]] bool IsOpenedExtension(const std::string& extension) {
  std::string lower = extension;
  std::ranges::transform(lower, lower.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return std::ranges::find(kOpenedExtensions, lower) != kOpenedExtensions.end();
}

// The name without the extensions the window knows, or whole when nothing
// would be left: ".log" stays ".log".
[[nodiscard]] std::string StemOf(const std::filesystem::path& name) {
  std::filesystem::path stem = name;
  while (stem.has_stem() && stem.stem() != stem && IsOpenedExtension(stem.extension().string())) {
    stem = stem.stem();
  }
  return stem.string();
}

// `path` without a last "/": "a/b/" names the folder "a/b".
[[nodiscard]] std::filesystem::path Trimmed(const std::filesystem::path& path) {
  return path.has_filename() || !path.has_parent_path() ? path : path.parent_path();
}

}  // namespace

std::filesystem::path ProposedFile(const std::vector<std::filesystem::path>& logs,
                                   std::string_view period, std::string_view extension) {
  if (logs.empty()) {
    return {};
  }
  const std::filesystem::path first = Trimmed(logs.front());
  std::filesystem::path folder = first.parent_path();
  std::string name;
  std::error_code notFolder;
  if (logs.size() > 1 && folder.has_filename()) {
    name = folder.filename().string();
  } else if (logs.size() == 1 && std::filesystem::is_directory(first, notFolder)) {
    name = first.filename().string();
  } else {
    name = StemOf(first.filename());
  }
  if (!period.empty()) {
    name += '_';
    name += period;
  }
  name += extension;
  return folder / name;
}

}  // namespace zunkaro
