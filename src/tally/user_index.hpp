// An index from User-ID to a slot number, by open addressing. It starts
// small and doubles as User-IDs come, so its size follows the users, not the
// messages.
#pragma once

#include <cstdint>
#include <functional>

#include "log/message_record.hpp"
#include "memory/pages.hpp"

namespace zunkaro {

class UserIndex {
 public:
  // Room enough for the users of any one log: 2^17 entries, 2 MiB of
  // address space, of which only the pages written are ever made.
  static constexpr unsigned kRoomForOneLog = 17;
  // A small room, from the heap: for indexes made by the thousand.
  static constexpr unsigned kSmallRoom = 12;
  // The smallest room, 4 KiB: for indexes made by the ten thousand, such as
  // one per period of each log of an archive, most of them of a few users.
  static constexpr unsigned kTinyRoom = 8;

  // With room for 2^roomBits entries at first, taken in the form `pages`.
  explicit UserIndex(unsigned roomBits = kRoomForOneLog,
                     memory::Pages pages = memory::DefaultPages());

  // The User-ID of a slot already added: the index rebuilds itself from them
  // when it grows, so that it keeps no second copy of its entries.
  using IdOfSlot = std::function<const UserIdText&(std::uint32_t slot)>;

  // The slot of `id`; when it is not yet known, gives it the next slot (0,
  // then 1, and so on) and returns kAdded.
  static constexpr std::uint32_t kAdded = ~std::uint32_t{0};
  [[nodiscard]] std::uint32_t FindOrAdd(const UserIdText& id, const IdOfSlot& idOfSlot);

  // Asks the processor to fetch the entry where a search for `id` begins,
  // for a FindOrAdd of it a little later: the entries lie at random, each
  // search's first read a cache miss in a large index. kFetchAhead searches
  // ahead covers a miss and stays in the cache.
  void Prefetch(const UserIdText& id) const noexcept;
  static constexpr std::size_t kFetchAhead = 8;

 private:
  // Key and slot side by side: one probe, one cache line.
  struct Entry {
    std::uint64_t Key;
    std::uint32_t Slot;  // slot + 1, or 0 when empty
  };
  [[nodiscard]] Entry* Entries() const noexcept { return static_cast<Entry*>(room_.Data()); }
  void Grow(const UserIdText& newest, const IdOfSlot& idOfSlot);

  // Room for 2^capacityBits_ entries, all zero (empty), of which the first
  // 2^bits_ are in use. In the system's form a large room is mapped: the
  // system makes a page only when an entry on it is first written, so
  // growing within the room costs nothing, and an index that stays small
  // touches few pages.
  memory::Block room_;
  memory::Pages pages_;
  unsigned capacityBits_ = 0;
  unsigned bits_;
  std::size_t count_ = 0;
};

}  // namespace zunkaro
