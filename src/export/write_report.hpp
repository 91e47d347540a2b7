#pragma once

#include <cstddef>

#include "io/line_list.hpp"
#include "tally/report_source.hpp"

namespace zunkaro {

// Appends the fixed-width Shift-JIS report of `source` to `lines`: title,
// heading, one line per user in order with its rank by characters, the
// SYSOP deletions when there are any, the totals and the longest message. A
// source without users gets no user lines, and a total average of 0 when
// nothing was posted. A value wider than its column is printed whole and
// pushes the rest of its line to the right.
void WriteReport(const ReportSource& source, LineList& lines);

// The longest message's line, counted back from the report's end (1: its
// last line): a view that opens that message finds its line by it.
inline constexpr std::size_t kLongestLineFromEnd = 2;

}  // namespace zunkaro
