// A search query: its terms, folded (fold.hpp). The query is folded as a
// whole, then split at runs of spaces (an ideographic space folds to one);
// a part in double quotes may hold spaces, and a term is whatever its bare
// and quoted parts make up to the next space outside quotes. A message
// matches when every term occurs in its folded title or in its folded text.
#pragma once

#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "messages/fold.hpp"

namespace zunkaro {

// The longest term, in the bytes of the query as given (UTF-8).
inline constexpr std::size_t kMostTermBytes = 255;

struct Query {
  std::vector<std::string> Terms;  // folded bytes, in the order given
  // What a text must hold to hold each term once folded (made by
  // ParseQuery; none: every text may).
  std::vector<FoldTrigger> Triggers;

  // Whether the Shift-JIS title and text may match: false only when they
  // cannot, so that they need not be folded.
  [[nodiscard]] bool MayMatch(std::string_view title, std::string_view text) const noexcept;

  // Whether every term occurs in the folded title or the folded text.
  [[nodiscard]] bool Matches(std::string_view foldedTitle, std::string_view foldedText) const noexcept;
  // Whether any term occurs in `folded` (a line of a text).
  [[nodiscard]] bool AnyIn(std::string_view folded) const noexcept;
};

// Why a query cannot be run: "the query is empty", and so on.
struct QueryError {
  std::string Reason;
};

[[nodiscard]] std::variant<Query, QueryError> ParseQuery(std::string_view utf8);

}  // namespace zunkaro
