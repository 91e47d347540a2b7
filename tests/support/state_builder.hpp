// Fills the literal analysis's state by hand, for tests of the tally, the
// rankings and the report.
#pragma once

#include <cstdint>
#include <memory>
#include <string_view>

#include "reference/analysis_state.hpp"

namespace zunkaro::testing {

using reference::AnalysisState;

[[nodiscard]] inline std::unique_ptr<AnalysisState> NewState(
    memory::Pages pages = memory::DefaultPages()) {
  return std::make_unique<AnalysisState>(pages);
}

// Appends a message to state.Messages; the handle is filled with spaces to
// 16 bytes.
MessageRecord& AddMessage(AnalysisState& state, std::string_view userId, std::string_view handle,
                          std::int64_t chars, MessageFlags flags = mfNone);

// Appends a user tally to state.Users.
UserTally& AddUser(AnalysisState& state, std::string_view userId, std::int32_t posts,
                   std::int64_t chars, std::int64_t average);

}  // namespace zunkaro::testing
