// The names of logs read from a file (--files-from), one per line or, as
// find -print0 writes them, each ended by a NUL byte: no argument limit of
// the shell stands between a user and a merge of every log they have.
#pragma once

#include <string>
#include <vector>

#include "io/byte_source.hpp"

namespace zunkaro {

enum class NameEnd : char { kLine = '\n', kNul = '\0' };

// Every name in `list`, in order. Empty names (a blank line, the NUL after
// the last name) are no names. Throws LogError naming the list when it
// cannot be read, or when a list of lines holds a NUL byte (a list of
// NUL-ended names read without --null).
[[nodiscard]] std::vector<std::string> ReadNameList(ByteSource& list, NameEnd end);

}  // namespace zunkaro
