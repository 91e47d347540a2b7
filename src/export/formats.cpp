/*
 * Looks up output forms and tables by name or by file extension in kFormats and kTableNames, and
 * lists their names for messages. Names have to match exactly, while extensions are compared
 * without regard to ASCII case.
 */
#include "export/formats.hpp"

#include <algorithm>
#include <vector>

namespace zunkaro {
namespace {

[[nodiscard]] bool SameIgnoringCase(std::string_view a, std::string_view b) noexcept {
  // Text of a different length is never equal. Only A to Z are folded, so ".CSV" matches ".csv"
  // but bytes outside ASCII must match exactly.
  return std::ranges::equal(a, b, [](char x, char y) {
    const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
    return lower(x) == lower(y);
  });
}

// "a, b or c".
[[nodiscard]] std::string Sentence(std::span<const std::string_view> names) {
  std::string text;
  for (std::size_t i = 0; i < names.size(); ++i) {
    // For the list a, b, c this gives "a, b or c". A single name stands alone, and an empty list
    // gives an empty string.
    text += i == 0 ? "" : i + 1 == names.size() ? " or " : ", ";
    text += names[i];
  }
  return text;
}

}  // namespace

std::string FormatNames(bool FormatTraits::*takes) {
  std::vector<std::string_view> names;
  for (const FormatTraits& traits : kFormats) {
    // A null member pointer lists every form. Otherwise only the forms whose flag is set are
    // listed, in the order of kFormats.
    if (takes == nullptr || traits.*takes) names.push_back(traits.Name);
  }
  return Sentence(names);
}

std::string TableNames() { return Sentence(kTableNames); }

std::optional<OutputFormat> FormatNamed(std::string_view name) noexcept {
  for (const FormatTraits& traits : kFormats) {
    if (traits.Name == name) return traits.Format;
  }
  return std::nullopt;
}

std::optional<Table> TableNamed(std::string_view name) noexcept {
  for (std::size_t i = 0; i < kTableNames.size(); ++i) {
    // A name's index is taken as its Table value, so this needs kTableNames to stay in the order
    // of Table.
    if (kTableNames[i] == name) return static_cast<Table>(i);
  }
  return std::nullopt;
}

std::optional<OutputFormat> FormatOfExtension(std::string_view extension) noexcept {
  for (const FormatTraits& traits : kFormats) {
    // The first form that knows the extension wins, and the dot must be given: "csv" without one
    // matches nothing.
    if (std::ranges::any_of(traits.Extensions, [extension](std::string_view known) {
          return SameIgnoringCase(known, extension);
        })) {
      return traits.Format;
    }
  }
  return std::nullopt;
}

}  // namespace zunkaro
