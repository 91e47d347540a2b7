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
  bool TakesTitle;     // --title: the output's own title
  bool TakesTable;     // --table: one table of the ranking; else it shows every table
  // A whole result comes with its years and months and the times of its
  // posts, for the history it tells.
  bool History;
  // A log is named by its file's name alone (PageName) and logs are
  // counted in Japanese; else by the name given, as the inputs name it.
  bool NamesByFile;
  // A log's name is written as a terminal shows it, in the output's code
  // page; else as its bytes, escaped the form's own way.
  bool NamesAsShown;
  // The users table gives each user's topics started and answered.
  bool UserTopics;
};

namespace formats_detail {
inline constexpr std::array<std::string_view, 1> kText = {".txt"};
inline constexpr std::array<std::string_view, 2> kJson = {".jsonl", ".json"};
inline constexpr std::array<std::string_view, 1> kCsv = {".csv"};
inline constexpr std::array<std::string_view, 2> kHtml = {".html", ".htm"};
inline constexpr std::array<std::string_view, 3> kSqlite = {".sqlite", ".sqlite3", ".db"};
}  // namespace formats_detail

// Every form, in the order of OutputFormat.
inline constexpr std::array<FormatTraits, 5> kFormats = {{
    {.Format = OutputFormat::kText, .Name = "text", .Extensions = formats_detail::kText, .TakesTop = true,
     .TakesShiftJis = true, .TakesMessages = true, .TakesTitle = false, .TakesTable = true, .History = false,
     .NamesByFile = false, .NamesAsShown = true, .UserTopics = false},
    {.Format = OutputFormat::kJson, .Name = "json", .Extensions = formats_detail::kJson, .TakesTop = false,
     .TakesShiftJis = false, .TakesMessages = true, .TakesTitle = true, .TakesTable = true, .History = false,
     .NamesByFile = false, .NamesAsShown = false, .UserTopics = true},
    {.Format = OutputFormat::kCsv, .Name = "csv", .Extensions = formats_detail::kCsv, .TakesTop = false,
     .TakesShiftJis = true, .TakesMessages = true, .TakesTitle = false, .TakesTable = true, .History = false,
     .NamesByFile = false, .NamesAsShown = false, .UserTopics = true},
    {.Format = OutputFormat::kHtml, .Name = "html", .Extensions = formats_detail::kHtml, .TakesTop = true,
     .TakesShiftJis = false, .TakesMessages = false, .TakesTitle = true, .TakesTable = false, .History = true,
     .NamesByFile = true, .NamesAsShown = false, .UserTopics = false},
    // Every table at once, and every message with its text.
    {.Format = OutputFormat::kSqlite, .Name = "sqlite", .Extensions = formats_detail::kSqlite, .TakesTop = false,
     .TakesShiftJis = false, .TakesMessages = false, .TakesTitle = true, .TakesTable = false, .History = false,
     .NamesByFile = false, .NamesAsShown = false, .UserTopics = true},
}};
static_assert([] {
  for (std::size_t i = 0; i < kFormats.size(); ++i) {
    if (static_cast<std::size_t>(kFormats[i].Format) != i) return false;
  }
  return true;
}(), "kFormats is in the order of OutputFormat");

[[nodiscard]] constexpr const FormatTraits& TraitsOf(OutputFormat format) noexcept {
  return kFormats[static_cast<std::size_t>(format)];
}

// The names of the forms that take what `takes` says (of all of them,
// without it), as a sentence lists them: "text, json or csv".
[[nodiscard]] std::string FormatNames(bool FormatTraits::*takes = nullptr);

// The form --format names `name`; none for another word.
[[nodiscard]] std::optional<OutputFormat> FormatNamed(std::string_view name) noexcept;

// The tables --table names, in the order of Table: "users", "handles",
// "topics", "activity", "words", "user-words", "faces".
inline constexpr std::array<std::string_view, 7> kTableNames = {"users",  "handles",    "topics", "activity",
                                                                "words", "user-words", "faces"};

// The names of the tables, as a sentence lists them: "users, handles,
// topics or activity".
[[nodiscard]] std::string TableNames();

// The table --table names `name`; none for another word.
[[nodiscard]] std::optional<Table> TableNamed(std::string_view name) noexcept;

// The form whose files end in `extension` (".csv", in any case); none for
// another.
[[nodiscard]] std::optional<OutputFormat> FormatOfExtension(std::string_view extension) noexcept;

}  // namespace zunkaro
