/*
 * Runs one log through TallyLog with its messages kept, moves the records, header lines, whole
 * history and notes into an Analysed, ranks the tally and writes its report lines.
 */
#include "support/analyse_log.hpp"

#include <utility>

#include "export/write_report.hpp"
#include "io/line_list.hpp"

namespace zunkaro::testing {

Analysed AnalyseLog(const LogInput& input) {
  LogTally log = TallyLog(input, HistoryPlan{}, KeepMessages::kYes);
  Analysed analysed{{},
                    std::move(log.Messages->Records),
                    std::move(log.Messages->HeaderLines),
                    std::move(log.History).TakeWhole(),
                    std::move(log.Input),
                    std::move(log.Reading)};
  // Ranking comes first because ReportOf expects a ranked tally.
  analysed.Tally.Rank();
  // With no message the report is not written, so Report stays empty.
  if (analysed.Tally.MessageCount() != 0) {
    analysed.Report = ReportOf(analysed.Tally);
  }
  return analysed;
}

Analysed AnalyseLog(const std::filesystem::path& path) { return AnalyseLog(LogInput::File(path)); }

std::vector<std::string> ReportOf(const ForumTally& tally) {
  StringLines lines;
  WriteReport(tally.Report(), lines);
  return lines.lines();
}

}  // namespace zunkaro::testing
