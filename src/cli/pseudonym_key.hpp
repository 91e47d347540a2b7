// The key of the pseudonyms (--pseudonymize): given on the command line,
// read from a file (--pseudonymize-key-file), which keeps it out of the
// process list and the shell's history, or, when neither is given, taken
// from the environment.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <variant>

#include "cli/parse_args.hpp"

namespace zunkaro {

// The variable whose key pseudonymizes when no option gives one.
inline constexpr const char* kPseudonymKeyVariable = "ZUNKARO_PSEUDONYM_KEY";

// A key file holds at most this many bytes: a key is a short line, and a
// device or a log named by mistake is not read to its end.
inline constexpr std::size_t kMostKeyFileBytes = 65536;

struct PseudonymKey {
  std::string Key;               // empty: no pseudonyms
  bool FromEnvironment = false;  // taken from kPseudonymKeyVariable

  friend bool operator==(const PseudonymKey&, const PseudonymKey&) = default;
};

// The key that `options` ask for; `environment` is the variable's value,
// null when it is not set, and counts only when no option gives a key and
// it is not empty. A key file is read whole, one final LF or CR LF taken
// off. A file that cannot be read, or whose key is empty, is a usage error
// that names it and says why.
[[nodiscard]] std::variant<PseudonymKey, UsageError> FindPseudonymKey(const Options& options,
                                                                      const char* environment);

}  // namespace zunkaro
