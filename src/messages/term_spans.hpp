// Where a query's terms stand in a Shift-JIS line: the spans of its bytes
// whose folded form (fold.hpp) a term's occurrence covers, so that a view
// marks what the search found.
#pragma once

#include <cstddef>
#include <string_view>
#include <vector>

#include "messages/query.hpp"

namespace zunkaro {

// A span of bytes of a line: [Begin, End).
struct ByteSpan {
  std::size_t Begin = 0;
  std::size_t End = 0;

  friend bool operator==(const ByteSpan&, const ByteSpan&) = default;
};

// The spans of `sjis` (one line, no line feed) that hold an occurrence of a
// term of `query`, each a run of whole characters, in order, apart.
[[nodiscard]] std::vector<ByteSpan> TermSpans(std::string_view sjis, const Query& query);

}  // namespace zunkaro
