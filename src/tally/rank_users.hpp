// The three orderings of the users, largest first, and their competition
// ranks.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "tally/analysis_state.hpp"
#include "tally/work_array.hpp"
#include "tally/workspace.hpp"

namespace zunkaro {

enum class SortKey : std::uint8_t { PostCount, AverageChars, CharCount };

[[nodiscard]] constexpr std::int64_t KeyOf(const UserTally& user, SortKey key) noexcept {
  switch (key) {
    case SortKey::PostCount:
      return user.PostCount;
    case SortKey::AverageChars:
      return user.AverageChars;
    case SortKey::CharCount:
      return user.CharCount;
  }
  return 0;
}

// The rank fields a ranking may set.
using RankField = std::int32_t UserTally::*;

// How a group's ring is built from the places where its keys join it: by
// inserting each key in turn, which moves the keys after it (quicker for
// the groups of most tables), or with a tree of free places, which bounds the
// time of a large group. By size chooses by the group's size; the tests force
// each way.
enum class RingBuild : std::uint8_t { kBySize, kInsertion, kFreePlaceTree };

// The order in which the exchange procedure
//   for i in 0..n-1: for j in i+1..n-1: if key(i) < key(j): exchange i and j
// leaves n keys, largest first. It is not stable, and equal keys come out in
// exactly its order; this finds that order in O(n log n) time. Its working
// memory is kept from one ordering to the next.
class ExchangeOrder {
 public:
  explicit ExchangeOrder(RingBuild build = RingBuild::kBySize) noexcept : build_(build) {}

  // Fills `order` with positions into `keys`: order[j] is the key that ends
  // in place j.
  void Find(std::span<const std::int64_t> keys, std::vector<std::uint32_t>& order);

  // The largest group whose ring is built by insertion when chosen by size.
  static constexpr std::size_t kLargestInsertedRing = 4096;

 private:
  // Places the positions of one key, sorted_[first..last), behind those of
  // larger keys.
  void PlaceGroup(std::size_t first, std::size_t last, std::vector<std::uint32_t>& order);
  // The ring of sorted_[first..first+m) from their joining places insertAt_.
  void RingByInsertion(std::size_t first, std::size_t m);
  void RingByFreePlaceTree(std::size_t first, std::size_t m);

  RingBuild build_;
  WorkArray<std::uint32_t> sorted_;        // positions, largest key first, in position order
  WorkArray<std::uint32_t> scratch_;       // the same, while being sorted
  WorkArray<std::uint32_t> group_;         // per position: its key's place among the keys
  WorkArray<std::uint32_t> largerBefore_;  // per position: larger keys before it
  std::vector<std::uint32_t> tree_;        // Fenwick tree
  WorkArray<std::uint32_t> insertAt_;      // per member of a group: where it joins the ring
  WorkArray<std::uint32_t> ring_;          // a group's members, in ring order
};

// Orders slots 0..count-1 of a user table by a key, largest first, in the
// exchange procedure's order.
void SortUsersBy(UserTable& users, std::int32_t count, SortKey key);

// Competition ranks (1, 1, 3, 4) into `rank` of a table just sorted by `key`.
void AssignRanks(UserTable& users, std::int32_t count, SortKey key, RankField rank) noexcept;

// Sorts by PostCount and sets PostRank, sorts by AverageChars and sets
// AverageRank, then sorts by CharCount: the order of the report's rows. Its
// arrays are kept in `work`.
void RankUsers(AnalysisState& state, Workspace& work);

// The same over any slots, such as the users of a whole archive, which may
// be more than a table holds.
void RankUsers(std::span<UserTally*> slots, Workspace& work);

}  // namespace zunkaro
