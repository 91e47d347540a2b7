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
  if (::stat(output.c_str(), &target) != 0) {
    // Nothing there yet, so nothing to lose.
    return std::nullopt;
  }
  const std::string said = "the output " + ShownName(output.string()) + " ";
  // The folders the output lies in, the nearest first.
  std::vector<struct stat> above;
  std::error_code error;
  for (std::filesystem::path dir = std::filesystem::absolute(output, error).parent_path();
       !error; dir = dir.parent_path()) {
    struct stat st {};
    if (::stat(dir.c_str(), &st) == 0) {
      above.push_back(st);
    }
    if (dir == dir.parent_path()) {
      break;
    }
  }
  for (const std::string& input : inputs) {
    struct stat st {};
    const bool standardInput = input == kStandardInputWord;
    if ((standardInput ? ::fstat(STDIN_FILENO, &st) : ::stat(input.c_str(), &st)) != 0) {
      continue;
    }
    const std::string name = standardInput ? "standard input" : ShownName(input);
    if (Same(st, target)) {
      return said + "is also an input (" + name + "); it would be replaced";
    }
    if (S_ISDIR(st.st_mode)) {
      for (const struct stat& dir : above) {
        if (Same(st, dir)) {
          return said + "lies in the input folder " + name + "; it would be read and replaced";
        }
      }
    }
  }
  return std::nullopt;
}

}  // namespace zunkaro
