#include "messages/term_spans.hpp"

#include <string>

#include "messages/fold.hpp"

namespace zunkaro {
namespace {

// The bytes of the Shift-JIS unit at `at`: a lead byte and the byte after
// it, or one byte.
[[nodiscard]] std::size_t UnitAt(std::string_view sjis, std::size_t at) noexcept {
  const auto lead = static_cast<unsigned char>(sjis[at]);
  const bool pair = (lead >= 0x81 && lead <= 0x9F) || (lead >= 0xE0 && lead <= 0xFC);
  return pair && at + 1 < sjis.size() ? 2 : 1;
}

}  // namespace

std::vector<ByteSpan> TermSpans(std::string_view sjis, const Query& query) {
  std::vector<ByteSpan> spans;
  if (query.Terms.empty() || sjis.empty()) return spans;
  std::string folded;
  AppendFolded(sjis, folded);
  if (!query.AnyIn(folded)) return spans;
  // Each unit's folded bytes, where they begin in the folded line.
  std::vector<std::size_t> unitStart;
  std::vector<std::size_t> foldedStart;
  std::string again;
  for (std::size_t at = 0; at < sjis.size(); at += UnitAt(sjis, at)) {
    unitStart.push_back(at);
    foldedStart.push_back(again.size());
    AppendFolded(sjis.substr(at, UnitAt(sjis, at)), again);
  }
  unitStart.push_back(sjis.size());
  foldedStart.push_back(again.size());
  std::vector<bool> marked(unitStart.size() - 1);
  for (const std::string& term : query.Terms) {
    for (std::size_t at = FindFolded(again, term); at != std::string_view::npos;
         at = FindFolded(again, term, at + FoldedUnitBytes(static_cast<unsigned char>(again[at])))) {
      for (std::size_t u = 0; u + 1 < unitStart.size(); ++u) {
        if (foldedStart[u] < at + term.size() && foldedStart[u + 1] > at) marked[u] = true;
      }
    }
  }
  for (std::size_t u = 0; u < marked.size(); ++u) {
    if (!marked[u]) continue;
    if (!spans.empty() && spans.back().End == unitStart[u]) {
      spans.back().End = unitStart[u + 1];
    } else {
      spans.push_back(ByteSpan{unitStart[u], unitStart[u + 1]});
    }
  }
  return spans;
}

}  // namespace zunkaro
