/*
 * Maps a query's terms back onto the Shift-JIS bytes of one line. The line is folded whole once,
 * so a line holding no term stops there. Otherwise it is folded again unit by unit, recording
 * where each unit's folded bytes begin. Each occurrence of a term then marks the units its folded
 * bytes overlap, and runs of adjacent marked units merge into spans.
 */
#include "messages/term_spans.hpp"

#include <string>

#include "encoding/byte_ranges.hpp"
#include "messages/fold.hpp"

namespace zunkaro {
namespace {

// A character of a Shift-JIS text and the half-width marks after it, which
// fold together: how many bytes it takes from `at`.
[[nodiscard]] std::size_t UnitAt(std::string_view sjis, std::size_t at) noexcept {
  const auto byte = [&](std::size_t k) { return static_cast<unsigned char>(sjis[k]); };
  std::size_t end = at + 1;
  // A lead byte takes its trail only when a trail byte follows it, and a line feed never takes
  // marks.
  if (bytes::IsSjisLead(byte(at)) && end < sjis.size() && bytes::IsSjisTrail(byte(end))) ++end;
  if (byte(at) != '\n') {
    while (end < sjis.size() && (byte(end) == 0xDE || byte(end) == 0xDF)) ++end;
  }
  return end - at;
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
        // A unit is marked when its folded range overlaps the occurrence. For example, a unit
        // folded to bytes 4 to 6 and a 3-byte match at 5 give 4 < 8 and 6 > 5.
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
