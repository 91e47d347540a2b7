#pragma once

#include <cstdint>
#include <span>

#include "log/message_record.hpp"
#include "tally/user_tally.hpp"

namespace zunkaro {

// What a report is made of: the ranked users in report order and the totals.
// The tally of a log or of a whole archive gives one (ForumTally::Report);
// the printers write it (export/write_report.hpp).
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

}  // namespace zunkaro
