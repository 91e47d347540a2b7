// What a Workspace holds, for the rankings' own code only.
#pragma once

#include <cstdint>
#include <vector>

#include "tally/rank_users.hpp"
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
  RankingWork Ranking;
};

class WorkspaceParts {
 public:
  [[nodiscard]] static RankingWork& Ranking(Workspace& work) { return Of(work).Ranking; }

 private:
  [[nodiscard]] static Workspace::Parts& Of(Workspace& work) {
    if (!work.parts_) {
      work.parts_ = std::make_unique<Workspace::Parts>();
    }
    return *work.parts_;
  }
};

}  // namespace zunkaro
