// Every message a reading of a log yields, kept in log order with the line
// of its header: for the tests of the extraction and of the reader.
#pragma once

#include <cstdint>
#include <filesystem>
#include <vector>

#include "log/extract_messages.hpp"

namespace zunkaro::testing {

struct Collected {
  std::vector<MessageRecord> Records;
  std::vector<std::int64_t> HeaderLines;  // the line of each one's header, from 1
};

// Extracts every message `reader` gives; `notes` as ExtractMessages fills
// them. Throws LogError as it does.
[[nodiscard]] Collected CollectMessages(LogReader& reader, ReadingNotes* notes = nullptr);
// The same from the file at `path`, its bytes taken as they are.
[[nodiscard]] Collected CollectMessages(const std::filesystem::path& path,
                                        ReadingNotes* notes = nullptr);

}  // namespace zunkaro::testing
