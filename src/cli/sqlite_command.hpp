// zunkaro-report --format=sqlite -o FILE: every log as one result, merged
// or not, with every message and its text, in one database file
// (SqliteArchive), made beside FILE and put in its place once whole.
#pragma once

#include <cstdio>
#include <string>
#include <vector>

#include "cli/parse_args.hpp"

namespace zunkaro {

// Writes the database of the logs `names` (those of the command line and
// of the lists) to options.Output, the pseudonyms made from `key` when it
// is not empty. Exit status: 2 when an input or the output failed, else 1
// when no message was found (no file is written), else 0.
[[nodiscard]] int RunDatabase(const Options& options, std::vector<std::string> names, const std::string& key,
                              std::FILE* err);

}  // namespace zunkaro
