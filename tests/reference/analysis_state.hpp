// Everything the literal analysis of one log reads and writes: the fixed
// tables of its messages and its users, and the totals. Tests also fill one
// by hand (support/state_builder.hpp) to give the real tally, rankings and
// report the same input.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

#include "log/message_record.hpp"
#include "memory/pages.hpp"
#include "reference/record_table.hpp"
#include "tally/user_tally.hpp"
#include "export/write_report.hpp"

namespace zunkaro::reference {

// Slot n holds the message found n-th in the log, for n below the count.
using MessageTable = RecordTable<MessageRecord>;
// Slot n holds one User-ID's tally, for n below the user count.
using UserTable = RecordTable<UserTally>;

struct AnalysisState {
  // Its tables' records taken in the form `pages`.
  explicit AnalysisState(memory::Pages pages = memory::DefaultPages())
      : Messages(pages), Users(pages) {}

  MessageRecord LongestMessage{};  // copy of the counted message with the most characters
  MessageTable Messages;           // the messages of the current log, in file order
  UserTally SwapTemp{};            // scratch record while two tallies are exchanged
  UserTable Users;                 // one tally per User-ID
  std::int32_t MessageCount = 0;   // messages extracted from the current log
  std::int32_t UserCount = 0;      // distinct User-IDs tallied
  std::int32_t SysopDeletedCount = 0;
  std::int32_t PostTotal = 0;      // messages counted in the totals, SYSOP deletions included
  std::int64_t CharTotal = 0;      // characters of the counted messages; 64 bits, never overflows

  // The slots of the users tallied.
  [[nodiscard]] std::span<UserTally*> UserSlots() noexcept {
    return Users.Slots().first(static_cast<std::size_t>(UserCount));
  }
};

// What the report of a tallied and ranked state is made of.
[[nodiscard]] ReportSource ReportOf(const AnalysisState& state) noexcept;

}  // namespace zunkaro::reference
