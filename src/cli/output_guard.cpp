#include "cli/output_guard.hpp"

#include <sys/stat.h>
#include <unistd.h>

#include "input/inputs.hpp"
#include "input/shown_name.hpp"

namespace zunkaro {
namespace {

[[nodiscard]] bool Same(const struct stat& a, const struct stat& b) noexcept {
  return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

}  // namespace

std::optional<std::string> OutputIsAnInput(const std::filesystem::path& output,
                                           const std::vector<std::string>& inputs) {
  struct stat target {};
  // A file that does not exist yet cannot be an input, but may be made in
  // an input folder.
  const bool exists = ::stat(output.c_str(), &target) == 0;
  const std::string said = "the output " + ShownName(output.string()) + " ";
  // The folders the output lies in: those of its name, and those of the
  // file it leads to through links and "..".
  std::vector<struct stat> above;
  std::error_code error;
  const std::filesystem::path named = std::filesystem::absolute(output, error);
  std::error_code unresolved;
  std::filesystem::path resolved = std::filesystem::weakly_canonical(named, unresolved);
  if (unresolved) {
    // A folder on the way that cannot be searched: its name alone.
    resolved = named;
  }
  for (const std::filesystem::path& path : {named, resolved}) {
    for (std::filesystem::path dir = path.parent_path(); !error && !dir.empty();
         dir = dir.parent_path()) {
      struct stat st {};
      if (::stat(dir.c_str(), &st) == 0) {
        above.push_back(st);
      }
      if (dir == dir.parent_path()) {
        break;
      }
    }
  }
  for (const std::string& input : inputs) {
    struct stat st {};
    const bool standardInput = input == kStandardInputWord;
    if ((standardInput ? ::fstat(STDIN_FILENO, &st) : ::stat(input.c_str(), &st)) != 0) {
      continue;
    }
    const std::string name = standardInput ? "standard input" : ShownName(input);
    if (exists && Same(st, target)) {
      return said + "is also an input (" + name + "); it would be replaced";
    }
    if (S_ISDIR(st.st_mode)) {
      for (const struct stat& dir : above) {
        if (Same(st, dir)) {
          return said + (exists ? "lies in the input folder " + name + "; it would be read and replaced"
                                : "would lie in the input folder " + name + ", among the logs");
        }
      }
    }
  }
  return std::nullopt;
}

}  // namespace zunkaro
