/*
 * Summarises readings and merges many logs into one forum tally. MergeLogs takes items from
 * InputStream, tallies each log under WholeHistoryPlan and hands the result to InNameOrder, which
 * releases results in name order to be appended to the merged HistoryTally. Per-log figures are
 * added as each tally is appended. The SYSOP-deleted count, the counted messages and the users are
 * taken from the whole tally only after the last append. SummaryOf gives the same figures for one
 * analysis, and NearMissListing turns them into lines.
 */
#include "core/merged_reading.hpp"

#include <algorithm>
#include <fstream>
#include <optional>
#include <system_error>
#include <utility>

#include "core/analysis.hpp"
#include "core/archive.hpp"
#include "input/archive_reader.hpp"
#include "input/in_name_order.hpp"
#include "input/inputs.hpp"
#include "io/log_error.hpp"

namespace zunkaro {
namespace {

// A linear search keeps Encodings free of repeats, in the order each encoding was first met.
void AddEncoding(ReadingSummary& summary, Encoding found) {
  if (std::ranges::find(summary.Encodings, found) == summary.Encodings.end()) {
    summary.Encodings.push_back(found);
  }
}

// NearMissCount adds the log's full count, but NearMisses gets only the lines the notes kept, so
// NearMissListing can report the difference.
void AddNearMisses(ReadingSummary& summary, const ReadingNotes& notes, const std::string& log) {
  summary.NearMissCount += notes.NearMissCount;
  for (const std::int64_t line : notes.NearMissLines) {
    summary.NearMisses.push_back(NearMiss{log, line});
  }
}

}  // namespace

ReadingSummary SummaryOf(const Analysis& analysis, const std::string& log) {
  ReadingSummary summary;
  AddEncoding(summary, analysis.Input.Found);
  for (std::int32_t i = 0; i < analysis.MessageCount; ++i) {
    const MessageRecord& record = *analysis.Messages[static_cast<std::size_t>(i)];
    summary.PosterDeleted += (record.Flags & mfPosterDeleted) != 0 ? 1 : 0;
    summary.SysopDeleted += (record.Flags & mfSysopDeleted) != 0 ? 1 : 0;
  }
  // For example, 10 messages with 2 deleted by their posters and 1 by the SYSOP gives 7 counted.
  summary.Counted = analysis.MessageCount - summary.PosterDeleted - summary.SysopDeleted;
  summary.Users = analysis.UserCount;
  // MergeLogs instead starts at zero and counts one log per appended tally.
  summary.Logs = 1;
  AddNearMisses(summary, analysis.Notes, log);
  return summary;
}

std::vector<std::string> NearMissListing(const ReadingSummary& summary, bool named) {
  std::vector<std::string> lines;
  for (const NearMiss& miss : summary.NearMisses) {
    lines.push_back((named ? miss.Log + ": " : std::string()) + "line " + std::to_string(miss.Line) +
                    ": looks like a message header but is not one; its message is left out");
  }
  // For example, a count of 25 with 20 lines kept adds "and 5 more such lines".
  const auto unlisted = summary.NearMissCount - static_cast<std::int64_t>(summary.NearMisses.size());
  if (unlisted > 0) {
    lines.push_back("and " + std::to_string(unlisted) + " more such lines");
  }
  return lines;
}

HistoryPlan WholeHistoryPlan() noexcept {
  return HistoryPlan{.Split = By::kNone, .Range = {}, .YearsAndMonths = true, .Times = PostTimes::kCounted};
}

MergedLogs MergeLogs(const std::vector<std::string>& names, ReadingProgress& progress) {
  const HistoryPlan plan = WholeHistoryPlan();
  MergedLogs merged{.Tally = HistoryTally(plan), .Summary = {}, .Failed = {}, .Cancelled = false};
  ReadingSummary& summary = merged.Summary;
  // What one item gave. An archive is read in the order it is stored; its
  // members' tallies are appended in the order of their names.
  struct Read {
    std::optional<HistoryTally> Tally;
    ArchiveLogNotes Notes;
    std::string Log;
    std::string Failed;
  };
  InNameOrder<Read> inOrder;
  // Drains whatever InNameOrder is ready to release. A failure's reason is always kept. A read
  // without a tally (skipped, archive end, error or failure) adds no log and no figures.
  const auto append = [&] {
    while (std::optional<Read> read = inOrder.Take()) {
      if (!read->Failed.empty()) {
        merged.Failed.push_back(std::move(read->Failed));
      }
      if (!read->Tally) {
        continue;
      }
      merged.Tally.Append(std::move(*read->Tally));
      ++summary.Logs;
      AddEncoding(summary, read->Notes.Input.Found);
      summary.PosterDeleted += read->Notes.PosterDeleted;
      AddNearMisses(summary, read->Notes.Reading, read->Log);
    }
  };
  InputStream inputs(names);
  while (std::optional<InputItem> item = inputs.Next()) {
    // Checked before each item. On cancel, a fresh empty result is returned and everything merged
    // so far is dropped.
    if (progress.Cancelled()) {
      return MergedLogs{.Tally = HistoryTally(plan), .Summary = {}, .Failed = {}, .Cancelled = true};
    }
    Read read;
    switch (item->What) {
      case InputItem::Kind::kSkipped:  // a file of a folder that is no log
      case InputItem::Kind::kArchiveEnd:
        break;
      case InputItem::Kind::kError:
        read.Failed = item->Name + ": " + item->Reason;
        // A failed item still counts as a log done, with zero bytes, so the progress counts every
        // attempt.
        progress.LogDone(0);
        break;
      case InputItem::Kind::kLog:
        try {
          read.Tally.emplace(TallyArchiveLog(item->TakeInput(std::nullopt), plan, read.Notes));
          read.Log = item->Name;
          progress.LogDone(item->Size);
        } catch (const LogError& error) {
          read.Failed = error.what();
          progress.LogDone(0);
        }
        break;
    }
    // Every item is added, even one that gave nothing, so that InNameOrder sees each Order. The
    // last argument is true only at an archive's end.
    inOrder.Add(item->Order, std::move(read), item->What == InputItem::Kind::kArchiveEnd);
    append();
  }
  // Releases what InNameOrder still holds, then runs the last append.
  inOrder.Flush();
  append();
  const ArchiveTally& whole = merged.Tally.Whole();
  // These come from the merged tally once every append is done, while PosterDeleted was summed log
  // by log.
  summary.SysopDeleted = whole.SysopDeletedCount;
  summary.Counted = whole.MessageCount() - summary.PosterDeleted - summary.SysopDeleted;
  summary.Users = static_cast<std::int64_t>(whole.UsersAsMet().size());
  return merged;
}

bool IsOneLog(const std::filesystem::path& file) {
  std::error_code error;
  // The error_code form does not throw, so a path that cannot be examined is not treated as a
  // folder.
  if (std::filesystem::is_directory(file, error)) {
    return false;
  }
  std::ifstream bytes(file, std::ios::binary);
  std::string head(kRecogniseFileBytes, '\0');
  bytes.read(head.data(), static_cast<std::streamsize>(head.size()));
  // The head shrinks to the bytes actually read, which is fewer for a short file and none when the
  // file cannot be opened.
  head.resize(static_cast<std::size_t>(std::max<std::streamsize>(bytes.gcount(), 0)));
  return RecogniseArchive(head) == ArchiveKind::kNone;
}

}  // namespace zunkaro
