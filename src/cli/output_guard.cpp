#include "cli/output_guard.hpp"

#include <system_error>

#include "input/inputs.hpp"
#include "input/shown_name.hpp"
#include "io/same_file.hpp"

namespace zunkaro {

std::optional<std::string> OutputIsAnInput(const std::filesystem::path& output,
                                           const std::vector<std::string>& inputs) {
  // A file that does not exist yet cannot be an input, but may be made in
  // an input folder.
  const std::optional<io::FileIdentity> target = io::IdentityOf(output);
  const std::string said = "the output " + ShownName(output.string()) + " ";
  // The folders the output lies in: those of its name, and those of the
  // file it leads to through links and "..".
  std::vector<io::FileIdentity> above;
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
      if (const std::optional<io::FileIdentity> folder = io::IdentityOf(dir)) {
        above.push_back(*folder);
      }
      if (dir == dir.parent_path()) {
        break;
      }
    }
  }
  for (const std::string& input : inputs) {
    if (input == kStandardInputWord) {
      if (target && io::IdentityOfStandardInput() == target) {
        return said + "is also an input (standard input); it would be replaced";
      }
      continue;
    }
    const std::string name = ShownName(input);
    if (io::SameFile(output, input)) {
      return said + "is also an input (" + name + "); it would be replaced";
    }
    std::error_code notFolder;
    if (!std::filesystem::is_directory(input, notFolder)) {
      continue;
    }
    const std::optional<io::FileIdentity> folder = io::IdentityOf(input);
    for (const io::FileIdentity& dir : above) {
      if (folder == dir) {
        return said + (target ? "lies in the input folder " + name + "; it would be read and replaced"
                              : "would lie in the input folder " + name + ", among the logs");
      }
    }
  }
  return std::nullopt;
}

}  // namespace zunkaro
