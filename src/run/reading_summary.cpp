/*
 * Folds each log's reading into a ReadingSummary and words its near misses for display. Add merges
 * one log's encoding, message counts and kept near-miss lines. The listing functions turn kept
 * lines into text through a NearMissWords pair, then add one closing line for those counted but
 * not kept.
 */
#include "run/reading_summary.hpp"

#include <algorithm>

#include "run/run.hpp"

namespace zunkaro {
namespace {

// A listing of `count` near misses: the `kept` listed, each as `line(i)`
// gives it, and one line for the rest.
template <typename Line>
[[nodiscard]] std::vector<std::string> Listing(std::size_t kept, std::int64_t count, const NearMissWords& words,
                                               const Line& line) {
  std::vector<std::string> lines;
  for (std::size_t i = 0; i < kept; ++i) {
    lines.push_back(line(i));
  }
  // The count can exceed the lines kept; for example, 7 counted with 5 kept gives one last line
  // for 2 more.
  const auto unlisted = count - static_cast<std::int64_t>(kept);
  if (unlisted > 0) {
    lines.push_back(words.More(unlisted));
  }
  return lines;
}

}  // namespace

void ReadingSummary::Add(const LogResult& log) {
  const LogTally& tally = log.Tally;
  // A linear search keeps each encoding once, in the order first met.
  if (std::ranges::find(Encodings, tally.Input.Found) == Encodings.end()) {
    Encodings.push_back(tally.Input.Found);
  }
  Counts.Add(tally.Counts);
  ++Logs;
  // The count includes lines not kept in NearMissLines, so it can be larger than what is pushed
  // below.
  NearMissCount += tally.Reading.NearMissCount;
  for (const std::int64_t line : tally.Reading.NearMissLines) {
    NearMisses.push_back(NearMiss{log.Name, line});
  }
}

std::string NearMissLine(std::int64_t line) {
  return "line " + std::to_string(line) +
         ": looks like a message header but is not one; its message is left out";
}

std::string MoreNearMisses(std::int64_t unlisted) {
  return "and " + std::to_string(unlisted) + " more such lines";
}

std::vector<std::string> NearMissLines(const ReadingNotes& notes) {
  return Listing(notes.NearMissLines.size(), notes.NearMissCount, kNearMissWords,
                 [&notes](std::size_t i) { return NearMissLine(notes.NearMissLines[i]); });
}

std::vector<std::string> NearMissListing(const ReadingSummary& summary, bool named, const NearMissWords& words) {
  return Listing(summary.NearMisses.size(), summary.NearMissCount, words, [&](std::size_t i) {
    const NearMiss& miss = summary.NearMisses[i];
    // The log's name comes first only when `named`; otherwise the line is the words' alone.
    return (named ? miss.Log + ": " : std::string()) + words.Line(miss.Line);
  });
}

std::string NearMissWarning(std::int64_t count) {
  return std::to_string(count) + (count == 1 ? " line looks" : " lines look") +
         " like a message header but is not one, so its message is left out; "
         "--verbose lists them";
}

}  // namespace zunkaro
