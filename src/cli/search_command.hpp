// zunkaro-report --search: the messages of the logs that a query matches,
// in the order of the logs and of their messages, in text (as grep prints
// them), JSON Lines or CSV.
#pragma once

#include <cstdio>
#include <string>
#include <vector>

#include "cli/parse_args.hpp"

namespace zunkaro {

// Runs the search `options` ask for over the logs `names` (those of the
// command line and of the lists), the pseudonyms made from `key` when it is
// not empty. Exit status: 2 when an input or the output failed, else 0 when
// a message matched, else 1.
[[nodiscard]] int RunSearch(const Options& options, std::vector<std::string> names, const std::string& key,
                            std::FILE* out, std::FILE* err);

}  // namespace zunkaro
