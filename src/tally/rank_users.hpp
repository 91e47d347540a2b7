// The three orderings of the users, largest first, and their competition
// ranks.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "tally/user_tally.hpp"
#include "tally/work_array.hpp"
#include "tally/workspace.hpp"

namespace zunkaro {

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

// Orders the users of `slots` as the exchange procedure would, sorting by
// PostCount and setting PostRank (competition ranks: 1, 1, 3, 4), sorting
// by AverageChars and setting AverageRank, then sorting by CharCount: the
// order of the report's rows. Each slot keeps its record, and the records'
// contents move. Its arrays are kept in `work`.
void RankUsers(std::span<UserTally*> slots, Workspace& work);

}  // namespace zunkaro
