#pragma once

#include <cstdint>
#include <span>

#include "io/line_list.hpp"
#include "log/message_record.hpp"
#include "tally/user_tally.hpp"

namespace zunkaro {

// What a report is made of: the ranked users in report order and the totals.
// The tally of a log or of a whole archive gives one (ArchiveTally::Report).
struct ReportSource {
  std::span<const UserTally* const> Users;
  std::int64_t SysopDeletedCount = 0;
  std::int64_t PostTotal = 0;
  std::int64_t CharTotal = 0;
  const MessageRecord* LongestMessage = nullptr;  // never null
  // The ranking lines written: those of the first Top users; 0 for all.
  // The totals are of every user all the same.
  std::int32_t Top = 0;
};

// Appends the fixed-width Shift-JIS report of `source` to `lines`: title,
// heading, one line per user in order with its rank by characters, the
// SYSOP deletions when there are any, the totals and the longest message. A
// source without users gets no user lines, and a total average of 0 when
// nothing was posted. A value wider than its column is printed whole and
// pushes the rest of its line to the right.
void WriteReport(const ReportSource& source, LineList& lines);

}  // namespace zunkaro
