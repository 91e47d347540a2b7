/*
 * Carries one log from its bytes to report lines by passing each step to the free function of the
 * same name, with this object as the shared state and work_ as working memory kept between logs.
 * Analyse reads, then tallies, and ranks and writes only when the log held a message.
 */
#include "core/analysis.hpp"

#include "log/extract_messages.hpp"
#include "log/log_reader.hpp"
#include "tally/rank_users.hpp"
#include "tally/tally_users.hpp"
#include "tally/write_report.hpp"

namespace zunkaro {

Analysis::Analysis(memory::Pages pages) : AnalysisState(pages), work_(pages) {}

LineKind Analysis::ClassifyLine(std::string_view line) noexcept {
  return zunkaro::ClassifyLine(line);
}

std::int32_t Analysis::CountChars(std::string_view text) noexcept {
  return zunkaro::CountChars(text);
}

void Analysis::ExtractMessages(const std::filesystem::path& path) {
  ExtractMessages(LogInput::File(path));
}

void Analysis::ExtractMessages(const LogInput& input) {
  // Cleared first, so a read that throws before the callback leaves no count from the previous
  // log.
  MessageCount = 0;
  Notes.Clear();
  ReadLog(input, Input, [this](OpenedLog& opened) {
    // Cleared again inside the callback because ReadLog may run it a second time on a reread log.
    MessageCount = 0;
    Notes.Clear();
    LogReader reader(std::move(opened.Source));
    MessageCount = zunkaro::ExtractMessages(reader, Messages, &Notes);
  });
}

void Analysis::TallyUsers() { zunkaro::TallyUsers(*this, work_); }

void Analysis::RankUsers() { zunkaro::RankUsers(*this, work_); }

void Analysis::WriteReport(LineList& lines) const { zunkaro::WriteReport(*this, lines); }

Outcome Analysis::Analyse(const std::filesystem::path& path, LineList& lines) {
  return Analyse(LogInput::File(path), lines);
}

Outcome Analysis::Analyse(const LogInput& input, LineList& lines) {
  ExtractMessages(input);
  TallyUsers();
  // Checked after the tally, so an empty log is still tallied but never ranked or reported.
  if (MessageCount == 0) {
    return Outcome::kNoMessages;
  }
  RankUsers();
  WriteReport(lines);
  return Outcome::kReport;
}

}  // namespace zunkaro
