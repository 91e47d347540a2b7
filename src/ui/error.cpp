#include "ui/error.hpp"

#include "io/output_error.hpp"
#include "ui/text.hpp"

namespace zunkaro::ui {
namespace {

// "ﾌｧｲﾙ %s を作成できません"
constexpr std::string_view kCreateError =
    "\xcc\xa7\xb2\xd9 %s \x82\xf0\x8d\xec\x90\xac\x82\xc5\x82\xab\x82\xdc\x82\xb9\x82\xf1";
// "ｽﾄﾘｰﾑへの書き込みｴﾗｰ"
constexpr std::string_view kWriteError =
    "\xbd\xc4\xd8\xb0\xd1\x82\xd6\x82\xcc\x8f\x91\x82\xab\x8d\x9e\x82\xdd\xb4\xd7\xb0";

}  // namespace

std::string CannotCreateText(const std::string& file, const std::string& reason) {
  std::string message = Utf8FromShiftJis(kCreateError);
  message.replace(message.find("%s"), 2, file);
  return message + ": " + reason;
}

std::string WriteErrorText(const io::OutputError& error) {
  if (error.step() == io::OutputError::Step::kCreate) {
    return CannotCreateText(error.name(), error.reason());
  }
  return Utf8FromShiftJis(kWriteError) + ": " + error.what();
}

}  // namespace zunkaro::ui
