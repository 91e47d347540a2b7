// Search: any bytes as a query are a query or a usage error, never a crash,
// and as a Shift-JIS text they fold as the definition folds them (decoded,
// then NFKC and full case folding of the whole), so that a term of the
// query found in them is found where a character begins, and the look at
// their bytes before folding never turns them away when they match.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

#include "encoding/shift_jis.hpp"
#include "messages/fold.hpp"
#include "messages/query.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  const auto parsed = zunkaro::ParseQuery(bytes);
  if (const auto* query = std::get_if<zunkaro::Query>(&parsed)) {
    if (query->Terms.empty()) std::abort();
    for (const std::string& term : query->Terms) {
      if (term.empty()) std::abort();
    }
  }
  // The text without line feeds, which fold as lines apart.
  std::string text(bytes);
  for (char& c : text) {
    if (c == '\n') c = ' ';
  }
  std::string folded;
  zunkaro::AppendFolded(text, folded);
  zunkaro::ShiftJisDecoder decoder;
  const std::optional<std::string> literal = zunkaro::FoldUtf8(decoder.ToUtf8(text));
  if (!literal || zunkaro::EncodeFolded(*literal) != folded) std::abort();
  if (const auto* query = std::get_if<zunkaro::Query>(&parsed)) {
    // A text that matches is never turned away before it is folded.
    if (query->Matches("", folded) && !query->MayMatch("", text)) std::abort();
  }
  return 0;
}
