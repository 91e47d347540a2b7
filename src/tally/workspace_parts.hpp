// What a Workspace holds, for the tally's and the rankings' own code only.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "tally/rank_users.hpp"
#include "tally/user_index.hpp"
#include "tally/work_array.hpp"
#include "tally/workspace.hpp"

namespace zunkaro {

// The arrays of the three rankings. Every one is written before it is read
// (work_array.hpp).
struct RankingWork {
  WorkArray<std::int64_t> Keys, Averages, Chars;
  WorkArray<std::uint32_t> Order, Composed;
  std::vector<std::uint32_t> Step;
  WorkArray<std::int32_t> PostRanks, AverageRanks;
  ExchangeOrder Exchange;
};

struct Workspace::Parts {
  explicit Parts(memory::Pages pages) noexcept : Pages(pages) {}

  memory::Pages Pages;
  std::optional<UserIndex> Index;  // a log's User-IDs, made at the first tally
  RankingWork Ranking;
};

class WorkspaceParts {
 public:
  // The index of a log's User-IDs, emptied.
  [[nodiscard]] static UserIndex& EmptyIndex(Workspace& work) {
    Workspace::Parts& parts = Of(work);
    if (!parts.Index) {
      parts.Index.emplace(UserIndex::kRoomForOneLog, parts.Pages);
    } else {
      parts.Index->Clear();
    }
    return *parts.Index;
  }

  [[nodiscard]] static RankingWork& Ranking(Workspace& work) { return Of(work).Ranking; }

 private:
  [[nodiscard]] static Workspace::Parts& Of(Workspace& work) {
    if (!work.parts_) {
      work.parts_ = std::make_unique<Workspace::Parts>(work.pages_);
    }
    return *work.parts_;
  }
};

}  // namespace zunkaro
