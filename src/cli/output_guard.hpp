// The output of -o never replaces an input: a file named both ways, or
// through a link or another path to the same file, would be lost.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace zunkaro {

// Why `output` must not be written when `inputs` are read (the logs, the
// folders and the name lists, "-" for standard input): it is the same file
// (io::SameFile) as one of them, or lies (or, not there yet, would lie)
// in one of the folders. None when it may be written.
[[nodiscard]] std::optional<std::string> OutputIsAnInput(const std::filesystem::path& output,
                                                         const std::vector<std::string>& inputs);

}  // namespace zunkaro
