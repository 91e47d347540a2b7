// The errors of the window layer itself, such as a file that cannot be
// written. Like every exception that escapes a command, it reaches the user
// in the error box; its message is UTF-8.
#pragma once

#include <stdexcept>
#include <string>

namespace zunkaro::ui {

class Error : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// The window's words for a file that could not be made, named as the user
// chose it: "ﾌｧｲﾙ PATH を作成できません: reason" (UTF-8).
[[nodiscard]] std::string CannotCreateText(const std::string& file, const std::string& reason);

}  // namespace zunkaro::ui
