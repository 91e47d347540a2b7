/*
 * Builds the UTF-8 message for a file that could not be created, from a Shift-JIS template.
 */
#include "ui/error.hpp"

#include "ui/text.hpp"

namespace zunkaro::ui {
namespace {

// "ﾌｧｲﾙ %s を作成できません"
constexpr std::string_view kCreateError =
    "\xcc\xa7\xb2\xd9 %s \x82\xf0\x8d\xec\x90\xac\x82\xc5\x82\xab\x82\xdc\x82\xb9\x82\xf1";

}  // namespace

std::string CannotCreateText(const std::string& file, const std::string& reason) {
  std::string message = Utf8FromShiftJis(kCreateError);
  // The path replaces the template's %s, and the reason follows after a colon.
  message.replace(message.find("%s"), 2, file);
  return message + ": " + reason;
}

}  // namespace zunkaro::ui
