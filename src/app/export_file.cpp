/*
 * Turns the window's export choices into the command's print options and writes the figures with
 * them. The dialog's rows come from kRowFormat, which must stay in the order of ExportFormat,
 * because row numbers are cast to that enum and used to index it. ChooseExport maps a chosen name
 * and row to a target, and PrintOptionsOf maps a format and the publishing settings to printer
 * options. Print drives the printer built from those options: one Result, then End. ExportBytes
 * sends that into a string, and WriteExport sends it into a replacement file after refusing the
 * open logs.
 */
#include "app/export_file.hpp"

#include <algorithm>
#include <array>
#include <memory>

#include "app/window_words.hpp"
#include "export/formats.hpp"
#include "export/pseudonyms.hpp"
#include "io/file_replacement.hpp"
#include "io/output_error.hpp"
#include "io/same_file.hpp"
#include "ui/error.hpp"
#include "ui/text.hpp"

namespace zunkaro {
namespace {

// "ﾌｧｲﾙ %s を作成できません" with its reason "開いているﾛｸﾞです": the log
// the figures come from is never written over.
constexpr std::string_view kIsTheOpenLog =
    "\x8aJ\x82\xa2\x82\xc4\x82\xa2\x82\xe9\xdb\xb8\xde\x82\xc5\x82\xb7";

// The form of each row of the dialog, in the order of ExportFormat.
constexpr std::array<OutputFormat, 4> kRowFormat = {OutputFormat::kHtml, OutputFormat::kCsv,
                                                    OutputFormat::kCsv, OutputFormat::kJson};

}  // namespace

std::string ExportFilter() {
  // "HTML ﾍﾟｰｼﾞ", "CSV Excel用 ｼﾌﾄJIS", "CSV UTF-8", "JSON Lines".
  static constexpr std::array<std::string_view, kRowFormat.size()> kRowLabels = {
      "HTML \xcd\xdf\xb0\xbc\xde", "CSV Excel\x97p \xbc\xcc\xc4JIS", "CSV UTF-8", "JSON Lines"};
  std::string filter;
  for (std::size_t row = 0; row < kRowFormat.size(); ++row) {
    // front() here and below relies on every row's format having at least one extension, the usual
    // one first.
    const std::span<const std::string_view> extensions = TraitsOf(kRowFormat[row]).Extensions;
    // Rows are joined by "|", so with extensions {".html", ".htm"} row 0 becomes label +
    // "(*.html)|*.html;*.htm".
    filter.append(row == 0 ? "" : "|").append(kRowLabels[row]);
    filter.append("(*").append(extensions.front()).append(")|");
    for (const std::string_view extension : extensions) {
      filter.append(extension == extensions.front() ? "*" : ";*").append(extension);
    }
  }
  return filter;
}

ExportTarget ChooseExport(const std::filesystem::path& chosen, std::size_t row) {
  // A row past the last is clamped to it, so row 7 is taken as row 3, JSON Lines.
  const auto rowFormat = static_cast<ExportFormat>(std::min<std::size_t>(row, kRowFormat.size() - 1));
  const std::string extension = chosen.extension().string();
  // A name with no extension, or one no format claims, falls to kText and leaves the switch.
  switch (FormatOfExtension(extension).value_or(OutputFormat::kText)) {
    case OutputFormat::kHtml:
      return {ExportFormat::kHtml, chosen};
    case OutputFormat::kCsv:
      // A CSV name keeps the CSV row's code page.
      return {rowFormat == ExportFormat::kCsvUtf8 ? ExportFormat::kCsvUtf8 : ExportFormat::kCsvExcel,
              chosen};
    case OutputFormat::kJson:
      return {ExportFormat::kJsonLines, chosen};
    case OutputFormat::kText:
    case OutputFormat::kSqlite:  // the window writes no database
      break;
  }
  // For example, "notes.txt" under the CSV UTF-8 row is written as CSV UTF-8 and keeps its name.
  if (!extension.empty()) {
    return {rowFormat, chosen};
  }
  std::filesystem::path file = chosen;
  // path's += appends to the name without a separator, so "report" under row 0 becomes "report"
  // plus the HTML row's first extension.
  file += TraitsOf(kRowFormat[static_cast<std::size_t>(rowFormat)]).Extensions.front();
  return {rowFormat, std::move(file)};
}

std::string ExportExtension(std::size_t row) {
  const std::size_t format = std::min<std::size_t>(row, kRowFormat.size() - 1);
  return std::string(TraitsOf(kRowFormat[format]).Extensions.front());
}

PrintOptions PrintOptionsOf(ExportFormat format, const Publishing& publishing) {
  PrintOptions options;
  options.Title = publishing.Title;
  // An empty key leaves Pseudonymize null, and the printer then pseudonymizes nothing.
  if (!publishing.Key.empty()) {
    options.Pseudonymize = std::make_shared<const Pseudonyms>(publishing.Key);
  }
  switch (format) {
    case ExportFormat::kHtml:
      options.Format = OutputFormat::kHtml;
      break;
    case ExportFormat::kCsvExcel:
      // Code page 932 with CR LF, as Japanese Excel opens a CSV file by double-click.
      options.Format = OutputFormat::kCsv;
      options.ShiftJis = true;
      break;
    case ExportFormat::kCsvUtf8:
      options.Format = OutputFormat::kCsv;
      break;
    case ExportFormat::kJsonLines:
      options.Format = OutputFormat::kJson;
      break;
  }
  return options;
}

namespace {

void Print(const ResultSource& result, ExportFormat format, const Publishing& publishing, io::ByteSink& out) {
  PrintOptions options = PrintOptionsOf(format, publishing);
  // A year or a month is printed as `--by` prints each of its periods.
  options.Periods = result.Of.has_value();
  const std::unique_ptr<Printer> printer = MakePrinter(options);
  // End follows the single Result, so the file is finished after its one result.
  printer->Result(result, out);
  printer->End(out);
}

}  // namespace

std::string ExportBytes(const ResultSource& result, ExportFormat format, const Publishing& publishing) {
  io::StringSink bytes;
  Print(result, format, publishing, bytes);
  return bytes.bytes();
}

void RefuseOpenLog(const std::filesystem::path& file, std::span<const std::filesystem::path> open) {
  // The check runs before any file is opened, so a refused export never touches the log.
  if (std::ranges::any_of(open, [&file](const auto& log) { return io::SameFile(file, log); })) {
    throw ui::Error(ui::CannotCreateText(file.string(), ui::Utf8FromShiftJis(kIsTheOpenLog)));
  }
}

void WriteExport(const ResultSource& result, const ExportTarget& target, const Publishing& publishing,
                 std::span<const std::filesystem::path> open) {
  RefuseOpenLog(target.File, open);
  try {
    io::FileReplacement file(target.File);
    Print(result, target.Format, publishing, file);
    // Commit runs only after Print returns; if printing throws, nothing is committed.
    file.Commit();
  } catch (const io::OutputError& error) {
    throw ui::Error(OutputErrorText(error));
  }
}

}  // namespace zunkaro
