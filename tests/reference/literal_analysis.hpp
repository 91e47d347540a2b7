// The analysis exactly as first written down: a byte-at-a-time reader on a
// C stream, a linear User-ID scan, and the exchange sorts that copy whole
// records through SwapTemp. Slow on purpose; every faster step of the real
// analysis is checked and measured against it.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "reference/analysis_state.hpp"

namespace zunkaro::reference {

// A line's kind (0 body, 1 short header, 2 long header, 3 separator) and a
// text's visible characters, both on NUL-terminated strings.
[[nodiscard]] int ClassifyLine(const char* line);
[[nodiscard]] std::int32_t CountChars(const char* text);

// Reads the log into state.Messages and sets state.MessageCount. Returns
// false where the analysis as first written down fails: the file cannot be
// opened, a read fails, or it holds more messages than the table's 65000
// (the programs have no such limit).
[[nodiscard]] bool ExtractMessages(const std::filesystem::path& path, AnalysisState& state);
void TallyUsers(AnalysisState& state);

enum class SortKey : std::uint8_t { PostCount, AverageChars, CharCount };
// A rank field of a user's tally.
using RankField = std::int32_t UserTally::*;

void SortUsersBy(AnalysisState& state, SortKey key);
void AssignRanks(AnalysisState& state, SortKey key, RankField rank);
void RankUsers(AnalysisState& state);

// The report of the messages in `state`, tallied and ranked as above, in
// the lines of the report writer.
[[nodiscard]] std::vector<std::string> Report(AnalysisState& state);

}  // namespace zunkaro::reference
