// The window's export: the figures of what is open, as an HTML page, CSV
// (code page 932 for Excel, or UTF-8) or JSON Lines, written through the
// command's own printers.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <span>
#include <string>
#include <string_view>

#include "export/printer.hpp"
#include "export/result_view.hpp"
#include "io/byte_sink.hpp"

namespace zunkaro {

// In the order of the export dialog's file-type rows.
enum class ExportFormat : std::uint8_t { kHtml, kCsvExcel, kCsvUtf8, kJsonLines };

// The rows of the export dialog, in Shift-JIS as the dialog's filter takes
// them: "HTML ﾍﾟｰｼﾞ(*.html)|*.html;*.htm|...", each with its form's
// extensions, the usual one first.
[[nodiscard]] std::string ExportFilter();

struct ExportTarget {
  ExportFormat Format = ExportFormat::kHtml;
  std::filesystem::path File;
  friend bool operator==(const ExportTarget&, const ExportTarget&) = default;
};

// What a name chosen in file-type row `row` asks for. An extension typed
// chooses the format (.html, .htm, .csv, .jsonl, .json); a CSV name keeps
// the CSV row's code page, and is CSV for Excel under any other row. A name
// without an extension gets the row's; a name with another extension is
// written in the row's format, as typed.
[[nodiscard]] ExportTarget ChooseExport(const std::filesystem::path& chosen, std::size_t row);

// The extension a name gets under file-type row `row`: ".html", ".csv",
// ".csv" or ".jsonl".
[[nodiscard]] std::string ExportExtension(std::size_t row);

// Throws ui::Error naming `file` when it is one of `open` (the same file,
// through a link or another path too): a save or an export never replaces
// the log it comes from.
void RefuseOpenLog(const std::filesystem::path& file, std::span<const std::filesystem::path> open);

// What an export adds to publish the figures: the title (`--title`: the
// page's heading and <title>, a "title" on every JSON line) and the key of
// the pseudonyms (`--pseudonymize`); empty for none.
struct Publishing {
  std::string Title;  // UTF-8
  std::string Key;
};

// How the command prints the format: `zunkaro-report --format=html`,
// `--format=csv --sjis`, `--format=csv` or `--format=json`, with
// `--title` and `--pseudonymize` as `publishing` asks.
[[nodiscard]] PrintOptions PrintOptionsOf(ExportFormat format, const Publishing& publishing = {});

// The whole file for `result`, as the command's printer writes it.
[[nodiscard]] std::string ExportBytes(const ResultSource& result, ExportFormat format,
                                      const Publishing& publishing = {});

// Writes the export of `result` to `target.File`, in its place only once
// all of it is written, so that a failed write leaves the old file whole.
// Refuses a file that is one of `open`, the logs the figures come from.
// Throws ui::Error with the window's words, naming the file and the reason.
void WriteExport(const ResultSource& result, const ExportTarget& target, const Publishing& publishing,
                 std::span<const std::filesystem::path> open);

}  // namespace zunkaro
