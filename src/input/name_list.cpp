#include "input/name_list.hpp"

#include <string_view>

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
