#include "run/reading_summary.hpp"

#include <algorithm>

#include "run/run.hpp"

namespace zunkaro {
namespace {

// Those beyond the lines kept.
[[nodiscard]] std::string MoreNearMisses(std::int64_t unlisted) {
  return "and " + std::to_string(unlisted) + " more such lines";
}

}  // namespace

void ReadingSummary::Add(const LogResult& log) {
  const LogTally& tally = log.Tally;
  if (std::ranges::find(Encodings, tally.Input.Found) == Encodings.end()) {
    Encodings.push_back(tally.Input.Found);
  }
  Counted += tally.Counts.Counted();
  PosterDeleted += tally.Counts.PosterDeleted;
  SysopDeleted += tally.Counts.SysopDeleted;
  ++Logs;
  NearMissCount += tally.Reading.NearMissCount;
  for (const std::int64_t line : tally.Reading.NearMissLines) {
    NearMisses.push_back(NearMiss{log.Name, line});
  }
}

std::string NearMissLine(std::int64_t line) {
  return "line " + std::to_string(line) +
         ": looks like a message header but is not one; its message is left out";
}

std::vector<std::string> NearMissLines(const ReadingNotes& notes) {
  std::vector<std::string> lines;
  for (const std::int64_t line : notes.NearMissLines) {
    lines.push_back(NearMissLine(line));
  }
  const auto unlisted = notes.NearMissCount - static_cast<std::int64_t>(notes.NearMissLines.size());
  if (unlisted > 0) {
    lines.push_back(MoreNearMisses(unlisted));
  }
  return lines;
}

std::vector<std::string> NearMissListing(const ReadingSummary& summary, bool named) {
  std::vector<std::string> lines;
  for (const NearMiss& miss : summary.NearMisses) {
    lines.push_back((named ? miss.Log + ": " : std::string()) + NearMissLine(miss.Line));
  }
  const auto unlisted = summary.NearMissCount - static_cast<std::int64_t>(summary.NearMisses.size());
  if (unlisted > 0) {
    lines.push_back(MoreNearMisses(unlisted));
  }
  return lines;
}

std::string NearMissWarning(std::int64_t count) {
  return std::to_string(count) + (count == 1 ? " line looks" : " lines look") +
         " like a message header but is not one, so its message is left out; "
         "--verbose lists them";
}

}  // namespace zunkaro
