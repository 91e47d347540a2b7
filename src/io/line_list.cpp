/*
 * The default AddWithText runs the UTF-8 tail through a Transcoder onto a copy of the Shift-JIS
 * line, then adds it.
 */
#include "io/line_list.hpp"

#include <string>

#include "encoding/transcoder.hpp"

namespace zunkaro {

void LineList::AddWithText(std::string_view sjis, std::string_view utf8Tail) {
  std::string line(sjis);
  Transcoder transcoder(Encoding::kUtf8, true);
  (void)transcoder.Convert(utf8Tail, true, line);
  Add(line);
}

}  // namespace zunkaro
