/*
 * Turns a UTF-8 query into folded terms and tests texts against them. ParseQuery folds the whole
 * query and splits the query as given only to bound each term by kMostTermBytes. It then splits
 * the folded copy into the terms it keeps, each passed through EncodeFolded, and builds one
 * FoldTrigger per term in the same order. MayMatch checks those triggers on the unfolded Shift-JIS
 * title and text as a cheap filter; Matches and AnyIn search folded bytes with FindFolded.
 */
#include "messages/query.hpp"

#include <optional>

#include "messages/fold.hpp"

namespace zunkaro {
namespace {

constexpr std::string_view kIdeographicSpace = "\xe3\x80\x80";

// The terms of `text`, split at runs of spaces (of `spaces`), double quotes
// keeping spaces in; or why they cannot be.
[[nodiscard]] std::variant<std::vector<std::string>, QueryError> Split(
    std::string_view text, bool ideographic) {
  // The width of the space at `i`, or 0. It is one byte for ' '. The bytes of kIdeographicSpace
  // count only when `ideographic` is set, and ParseQuery sets it only for the query as given.
  const auto spaceAt = [&](std::size_t i) -> std::size_t {
    if (text[i] == ' ') return 1;
    if (ideographic && text.substr(i).starts_with(kIdeographicSpace)) return kIdeographicSpace.size();
    return 0;
  };
  std::vector<std::string> terms;
  std::size_t i = 0;
  while (i < text.size()) {
    if (const std::size_t space = spaceAt(i); space != 0) {
      i += space;
      continue;
    }
    std::string term;
    bool quotedEmpty = false;
    // A term runs to the next space outside quotes. Each quoted part is copied without its quotes
    // and keeps the spaces inside it, so a"b c"d gives the one term ab cd.
    while (i < text.size() && spaceAt(i) == 0) {
      if (text[i] == '"') {
        const std::size_t close = text.find('"', i + 1);
        if (close == std::string_view::npos) {
          return QueryError{"the query has a double quote without its closing one"};
        }
        // An empty pair of quotes is an error only when the whole term comes out empty: "" alone
        // fails, while x"" gives the term x.
        quotedEmpty = quotedEmpty || close == i + 1;
        term += text.substr(i + 1, close - i - 1);
        i = close + 1;
      } else {
        term += text[i];
        ++i;
      }
    }
    if (term.empty() && quotedEmpty) {
      return QueryError{"the query holds an empty term (\"\")"};
    }
    terms.push_back(std::move(term));
  }
  return terms;
}

}  // namespace

std::variant<Query, QueryError> ParseQuery(std::string_view utf8) {
  if (utf8.empty()) {
    return QueryError{"the query is empty"};
  }
  const std::optional<std::string> folded = FoldUtf8(utf8);
  if (!folded) {
    return QueryError{"the query is not UTF-8"};
  }
  // The terms as given, for their length.
  auto given = Split(utf8, true);
  if (auto* error = std::get_if<QueryError>(&given)) {
    return *error;
  }
  for (const std::string& term : std::get<std::vector<std::string>>(given)) {
    if (term.size() > kMostTermBytes) {
      return QueryError{"a term of the query is longer than " + std::to_string(kMostTermBytes) + " bytes"};
    }
  }
  auto split = Split(*folded, false);
  if (auto* error = std::get_if<QueryError>(&split)) {
    return *error;
  }
  Query query;
  for (const std::string& term : std::get<std::vector<std::string>>(split)) {
    query.Terms.push_back(EncodeFolded(term));
  }
  if (query.Terms.empty()) {
    return QueryError{"the query holds only spaces"};
  }
  for (const std::string& term : query.Terms) query.Triggers.push_back(TriggerOf(term));
  return query;
}

bool Query::Matches(std::string_view foldedTitle, std::string_view foldedText) const noexcept {
  for (const std::string& term : Terms) {
    if (FindFolded(foldedTitle, term) == std::string_view::npos &&
        FindFolded(foldedText, term) == std::string_view::npos) {
      return false;
    }
  }
  return true;
}

bool Query::MayMatch(std::string_view title, std::string_view text) const noexcept {
  for (const FoldTrigger& trigger : Triggers) {
    if (!MayHold(trigger, title) && !MayHold(trigger, text)) return false;
  }
  return true;
}

bool Query::AnyIn(std::string_view folded) const noexcept {
  for (const std::string& term : Terms) {
    if (FindFolded(folded, term) != std::string_view::npos) return true;
  }
  return false;
}

}  // namespace zunkaro
