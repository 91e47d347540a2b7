// One log analysed as the programs analyse it: read and tallied by TallyLog
// with its messages kept, ranked, and its report written. For the tests,
// the benchmark and the fuzz targets that hold the reading or the report of
// a log to something else.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "core/log_tally.hpp"

namespace zunkaro::testing {

struct Analysed {
  std::vector<std::string> Report;     // empty when the log holds no message
  std::vector<MessageRecord> Records;  // in log order
  std::vector<std::int64_t> HeaderLines;  // the line of each one's header, from 1
  ForumTally Tally;                  // ranked
  InputNotes Input;
  ReadingNotes Reading;
};

// Throws LogError as TallyLog does.
[[nodiscard]] Analysed AnalyseLog(const LogInput& input);
[[nodiscard]] Analysed AnalyseLog(const std::filesystem::path& path);

// The report lines of a ranked tally.
[[nodiscard]] std::vector<std::string> ReportOf(const ForumTally& tally);

}  // namespace zunkaro::testing
