// Several logs read as one forum, as `--merge` reads them, by a program that
// shows how far the reading has come and may stop it: the window reads on a
// thread of its own while it draws the progress. Also what a reading found,
// one log or several, in the figures a status line shows.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <span>
#include <string>
#include <vector>

#include "encoding/encoding.hpp"
#include "history/history_tally.hpp"

namespace zunkaro {

class Analysis;

// How far a reading has come, and whether it is to stop; read and written
// from any thread.
class ReadingProgress {
 public:
  void LogDone(std::uint64_t bytes) noexcept {
    bytes_.fetch_add(bytes, std::memory_order_relaxed);
    logs_.fetch_add(1, std::memory_order_relaxed);
  }
  [[nodiscard]] std::size_t LogsDone() const noexcept { return logs_.load(std::memory_order_relaxed); }
  [[nodiscard]] std::uint64_t BytesRead() const noexcept { return bytes_.load(std::memory_order_relaxed); }

  // Asks the reading to stop before its next log.
  void Cancel() noexcept { cancelled_.store(true, std::memory_order_relaxed); }
  [[nodiscard]] bool Cancelled() const noexcept { return cancelled_.load(std::memory_order_relaxed); }

 private:
  std::atomic<std::size_t> logs_{0};
  std::atomic<std::uint64_t> bytes_{0};
  std::atomic<bool> cancelled_{false};
};

// A line that looks like a message header but is none, so that its message
// is left out.
struct NearMiss {
  std::string Log;  // the log, as it was named
  std::int64_t Line = 0;
};

// What a reading found, one log or several.
struct ReadingSummary {
  std::vector<Encoding> Encodings;  // each one found, once, in the order met
  std::int64_t Counted = 0;         // messages neither deleted by their posters nor by the SYSOP
  std::int64_t PosterDeleted = 0;
  std::int64_t SysopDeleted = 0;
  std::int64_t Users = 0;
  std::size_t Logs = 0;             // the logs read
  std::int64_t NearMissCount = 0;
  std::vector<NearMiss> NearMisses; // the first ReadingNotes::kMostNearMissLines of each log

  [[nodiscard]] std::int64_t Messages() const noexcept { return Counted + PosterDeleted + SysopDeleted; }
};

// The summary of the last log an analysis read, named `log`.
[[nodiscard]] ReadingSummary SummaryOf(const Analysis& analysis, const std::string& log);

// The near-miss headers, one line each, as the command's --verbose lists
// them: "line 12: looks like a message header but is not one; its message
// is left out", with "LOG: " first when `named`, and a last line for those
// beyond the ones kept.
[[nodiscard]] std::vector<std::string> NearMissListing(const ReadingSummary& summary, bool named);

// What a window keeps of a reading: every message, and the tallies of each
// year and month and the times of the posts that an HTML page shows.
[[nodiscard]] HistoryPlan WholeHistoryPlan() noexcept;

struct MergedLogs {
  HistoryTally Tally;            // of WholeHistoryPlan(), unranked; empty when cancelled
  ReadingSummary Summary;
  std::vector<std::string> Failed;  // "LOG: reason" for each log left out
  bool Cancelled = false;
};

// Reads the logs that `names` give (files, folders, archives, through the
// inputs as the command takes them) in order as one forum, as
// `zunkaro-report --merge` does: a log that cannot be read is left out and
// named. Stops before the next log once `progress` is cancelled, and then
// returns Cancelled and nothing else.
[[nodiscard]] MergedLogs MergeLogs(const std::vector<std::string>& names, ReadingProgress& progress);

// Whether `file` is read as one log: not a folder, nor an archive or a
// compressed log by its first bytes. A file that cannot be read is, so that
// reading it names the reason.
[[nodiscard]] bool IsOneLog(const std::filesystem::path& file);

}  // namespace zunkaro
