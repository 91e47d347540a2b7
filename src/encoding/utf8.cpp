#include "encoding/utf8.hpp"

namespace zunkaro {
namespace {

constexpr std::string_view kReplacement = "\xEF\xBF\xBD";  // U+FFFD

}  // namespace

std::string ValidUtf8(std::string_view bytes) {
  std::string text;
  text.reserve(bytes.size());
  while (!bytes.empty()) {
    const Sequence sequence = Utf8At(bytes);
    if (sequence.Is == Shape::kValid) {
      // A whole character, kept.
      text += bytes.substr(0, sequence.Length);
      bytes.remove_prefix(sequence.Length);
    } else {
      // A byte that belongs to no character.
      text += kReplacement;
      bytes.remove_prefix(1);
    }
  }
  return text;
}

}  // namespace zunkaro
