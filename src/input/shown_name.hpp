// A name as it is shown on a terminal: in headings, errors, --verbose and
// the progress line. A file's or a member's name may hold any bytes; shown
// as they are, an escape byte would colour the terminal and a line feed
// would split a line in two. They are shown as GNU ls's shell-escape style
// shows them, so the name stays readable and can be pasted back into a
// shell: a plain name as it is, 'a b' in quotes, 'a'$'\033''[31m' with
// what is not printable escaped.
#pragma once

#include <string>
#include <string_view>

namespace zunkaro {

[[nodiscard]] std::string ShownName(std::string_view name);

}  // namespace zunkaro
