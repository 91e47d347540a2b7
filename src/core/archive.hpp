// A whole archive: many logs analysed as one forum, as if they were one log
// in the order given. Each log is read on its own, with its own end and its
// own 0x1A, and a message still open at the end of a log ends there. Then
// their tallies are added in order (ArchiveTally::Append), ranked once, and
// reported as one log is.
#pragma once

#include <cstdint>
#include <filesystem>

#include "core/log_input.hpp"
#include "history/history_tally.hpp"
#include "log/extract_messages.hpp"
#include "tally/archive_tally.hpp"

namespace zunkaro {

// The tally of one log of an archive, with no limit on its messages, read
// in whatever encoding it comes as the analysis of one log reads it. Throws
// LogError when the log cannot be read to its end.
[[nodiscard]] ArchiveTally TallyArchiveLog(const LogInput& input,
                                           PostTimes times = PostTimes::kCounted);
[[nodiscard]] ArchiveTally TallyArchiveLog(const std::filesystem::path& path,
                                           PostTimes times = PostTimes::kCounted);

// What the reading of one log of an archive found besides its tally.
struct ArchiveLogNotes {
  InputNotes Input;            // its encoding
  ReadingNotes Reading;        // its lines; HeaderLines stays empty
  std::int64_t PosterDeleted = 0;  // messages deleted by their posters
};

// The same as a history asks for it, taking `notes` of the reading.
[[nodiscard]] HistoryTally TallyArchiveLog(const LogInput& input, const HistoryPlan& plan,
                                           ArchiveLogNotes& notes);

// The same as a history asks for it: a date range, periods, the page's
// years and months, all counted in the one pass over the log; with `found`,
// noting what its bytes were (its encoding, and a close call's warning).
[[nodiscard]] HistoryTally TallyArchiveLog(const LogInput& input, const HistoryPlan& plan);
[[nodiscard]] HistoryTally TallyArchiveLog(const LogInput& input, const HistoryPlan& plan,
                                           InputNotes& found);

}  // namespace zunkaro
