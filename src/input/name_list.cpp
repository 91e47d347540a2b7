#include "input/name_list.hpp"

#include <string_view>

#include "io/log_error.hpp"

namespace zunkaro {

std::vector<std::string> ReadNameList(ByteSource& list, NameEnd end) {
  std::vector<std::string> names;
  std::string name;
  char piece[1 << 14];
  for (;;) {
    const std::size_t got = list.Read(piece, sizeof piece);
    std::string_view bytes(piece, got);
    if (got == 0) {
      break;
    }
    if (end == NameEnd::kLine && bytes.find('\0') != std::string_view::npos) {
      // No file name holds a NUL byte: the list is one of NUL-ended names,
      // and read by lines it would give one name cut at its first NUL.
      throw LogError(list.Name(), "holds a NUL byte, as a list of NUL-ended names does; "
                                  "read it with -0 (--null)");
    }
    while (!bytes.empty()) {
      const std::size_t at = bytes.find(static_cast<char>(end));
      name += bytes.substr(0, at);
      if (at == std::string_view::npos) {
        break;
      }
      if (!name.empty()) {
        names.push_back(std::move(name));
      }
      name.clear();
      bytes.remove_prefix(at + 1);
    }
  }
  if (!name.empty()) {
    // The last name may lack its end.
    names.push_back(std::move(name));
  }
  return names;
}

}  // namespace zunkaro
