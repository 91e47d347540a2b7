#include "app/export_file.hpp"

#include <algorithm>
#include <array>
#include <cctype>
#include <system_error>

#include "encoding/transcoder.hpp"
#include "export/csv_export.hpp"
#include "export/html_export.hpp"
#include "export/json_export.hpp"
#include "io/file_replacement.hpp"
#include "io/output_error.hpp"
#include "ui/error.hpp"
#include "ui/text.hpp"

namespace zunkaro {
namespace {

// "ﾌｧｲﾙ %s を作成できません" with its reason "開いているﾛｸﾞです": the log
// the figures come from is never written over.
constexpr std::string_view kIsTheOpenLog =
    "\x8aJ\x82\xa2\x82\xc4\x82\xa2\x82\xe9\xdb\xb8\xde\x82\xc5\x82\xb7";

// The extension each row gives a name typed without one.
constexpr std::array<std::string_view, 4> kRowExtension = {".html", ".csv", ".csv", ".jsonl"};

[[nodiscard]] std::string Lower(std::string text) {
  std::ranges::transform(text, text.begin(),
                         [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return text;
}

[[nodiscard]] bool SameFile(const std::filesystem::path& a, const std::filesystem::path& b) {
  std::error_code error;
  return std::filesystem::equivalent(a, b, error) && !error;
}

}  // namespace

// "HTML ﾍﾟｰｼﾞ(*.html)|*.html;*.htm|CSV Excel用 ｼﾌﾄJIS(*.csv)|*.csv|
// CSV UTF-8(*.csv)|*.csv|JSON Lines(*.jsonl)|*.jsonl;*.json"
const std::string_view kExportFilter =
    "HTML \xcd\xdf\xb0\xbc\xde(*.html)|*.html;*.htm|"
    "CSV Excel\x97p \xbc\xcc\xc4JIS(*.csv)|*.csv|"
    "CSV UTF-8(*.csv)|*.csv|"
    "JSON Lines(*.jsonl)|*.jsonl;*.json";

ExportTarget ChooseExport(const std::filesystem::path& chosen, std::size_t row) {
  const auto rowFormat = static_cast<ExportFormat>(std::min<std::size_t>(row, kRowExtension.size() - 1));
  const std::string extension = Lower(chosen.extension().string());
  if (extension == ".html" || extension == ".htm") {
    return {ExportFormat::kHtml, chosen};
  }
  if (extension == ".csv") {
    return {rowFormat == ExportFormat::kCsvUtf8 ? ExportFormat::kCsvUtf8 : ExportFormat::kCsvExcel,
            chosen};
  }
  if (extension == ".jsonl" || extension == ".json") {
    return {ExportFormat::kJsonLines, chosen};
  }
  if (!extension.empty()) {
    return {rowFormat, chosen};
  }
  std::filesystem::path file = chosen;
  file += kRowExtension[static_cast<std::size_t>(rowFormat)];
  return {rowFormat, std::move(file)};
}

std::string ExportBytes(const ResultView& view, ExportFormat format) {
  switch (format) {
    case ExportFormat::kHtml:
      return HtmlPage(std::span<const ResultView>(&view, 1));
    case ExportFormat::kJsonLines:
      return JsonLine(view);
    case ExportFormat::kCsvUtf8:
    case ExportFormat::kCsvExcel:
      break;
  }
  std::string csv(CsvHeader());
  csv += CsvRows(view);
  if (format == ExportFormat::kCsvUtf8) {
    return csv;
  }
  // Code page 932, as Japanese Excel opens a CSV file by double-click; a
  // character it lacks becomes 〓.
  Transcoder toShiftJis(Encoding::kUtf8, true);
  std::string sjis;
  (void)toShiftJis.Convert(csv, true, sjis);
  return sjis;
}

void WriteExport(const ResultView& view, const ExportTarget& target,
                 std::span<const std::filesystem::path> open) {
  if (std::ranges::any_of(open, [&target](const auto& log) { return SameFile(target.File, log); })) {
    throw ui::Error(ui::CannotCreateText(target.File.string(), ui::Utf8FromShiftJis(kIsTheOpenLog)));
  }
  const std::string bytes = ExportBytes(view, target.Format);
  try {
    io::FileReplacement file(target.File);
    file.Write(bytes);
    file.Commit();
  } catch (const io::OutputError& error) {
    throw ui::Error(ui::WriteErrorText(error));
  }
}

}  // namespace zunkaro
