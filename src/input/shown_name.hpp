// A name as it is shown on a terminal: in headings, errors, --verbose and
// the progress line. A file's or a member's name may hold any bytes; shown
// as they are, an escape byte would colour the terminal and a line feed
// would split a line in two. They are shown as GNU ls's shell-escape style
// shows them, so the name stays readable and can be pasted back into a
// shell: a plain name as it is, 'a b' in quotes, 'a'$'\033''[31m' with
// what is not printable escaped.
//
// In code page 932 (the report of --sjis), a name is shown in that code
// page's bytes, and a character it has no form for is escaped as a control
// byte is, by the bytes of its UTF-8 form: $'\360\237\230\200'.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace zunkaro {

enum class NameForm : std::uint8_t { kUtf8, kCodePage932 };

[[nodiscard]] std::string ShownName(std::string_view name, NameForm form = NameForm::kUtf8);

}  // namespace zunkaro
