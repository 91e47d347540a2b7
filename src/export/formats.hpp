// What each output form is and takes, in one table that the command's
// options, the window's export and its dialog all read.
#pragma once

#include <array>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "export/printer.hpp"

namespace zunkaro {

struct FormatTraits {
  OutputFormat Format;
  std::string_view Name;                      // as --format takes it
  std::span<const std::string_view> Extensions;  // of its files, the usual one first
  bool TakesTop;       // --top: the ranking lines shown
  bool TakesShiftJis;  // --sjis: code page 932 with CR LF
  bool TakesMessages;  // --messages: one record per message
};

namespace formats_detail {
inline constexpr std::array<std::string_view, 1> kText = {".txt"};
inline constexpr std::array<std::string_view, 2> kJson = {".jsonl", ".json"};
inline constexpr std::array<std::string_view, 1> kCsv = {".csv"};
inline constexpr std::array<std::string_view, 2> kHtml = {".html", ".htm"};
}  // namespace formats_detail

// Every form, in the order of OutputFormat.
inline constexpr std::array<FormatTraits, 4> kFormats = {{
    {OutputFormat::kText, "text", formats_detail::kText, true, true, true},
    {OutputFormat::kJson, "json", formats_detail::kJson, false, false, true},
    {OutputFormat::kCsv, "csv", formats_detail::kCsv, false, true, true},
    {OutputFormat::kHtml, "html", formats_detail::kHtml, true, false, false},
}};

[[nodiscard]] constexpr const FormatTraits& TraitsOf(OutputFormat format) noexcept {
  return kFormats[static_cast<std::size_t>(format)];
}

// The names of the forms that take what `takes` says (of all of them,
// without it), as a sentence lists them: "text, json or csv".
[[nodiscard]] std::string FormatNames(bool FormatTraits::*takes = nullptr);

// The form --format names `name`; none for another word.
[[nodiscard]] std::optional<OutputFormat> FormatNamed(std::string_view name) noexcept;

// The tables --table names, in the order of Table: "users", "handles",
// "topics", "activity".
inline constexpr std::array<std::string_view, 4> kTableNames = {"users", "handles", "topics", "activity"};

// The table --table names `name`; none for another word.
[[nodiscard]] std::optional<Table> TableNamed(std::string_view name) noexcept;

// The form whose files end in `extension` (".csv", in any case); none for
// another.
[[nodiscard]] std::optional<OutputFormat> FormatOfExtension(std::string_view extension) noexcept;

}  // namespace zunkaro
