#include "tally/user_index.hpp"

#include <algorithm>
#include <cstring>
#include <utility>

namespace zunkaro {
namespace {

constexpr unsigned kSmallestBits = 8;
constexpr std::uint32_t kEmpty = 0;  // entries hold slot + 1
constexpr std::uint64_t kHashMultiplier = 0x9E3779B97F4A7C15ULL;

[[nodiscard]] std::uint64_t Key(const UserIdText& id) noexcept {
  std::uint64_t key = 0;
  static_assert(sizeof key == kUserIdBytes);
  std::memcpy(&key, id.data(), sizeof key);
  return key;
}

// Fibonacci hashing: the top `bits` of the key times the golden ratio.
[[nodiscard]] std::size_t Home(std::uint64_t key, unsigned bits) noexcept {
  return static_cast<std::size_t>((key * kHashMultiplier) >> (64 - bits));
}

}  // namespace

UserIndex::UserIndex(unsigned roomBits, memory::Pages pages)
    : room_(memory::Zeroed((std::size_t{1} << std::max(roomBits, kSmallestBits)) * sizeof(Entry),
                           pages)),
      pages_(pages),
      capacityBits_(std::max(roomBits, kSmallestBits)),
      bits_(kSmallestBits) {}

void UserIndex::Grow(const UserIdText& newest, const IdOfSlot& idOfSlot) {
  const std::size_t oldSize = std::size_t{1} << bits_;
  ++bits_;
  const std::size_t size = std::size_t{1} << bits_;
  // The entries from `fresh` on were never written since the room was made,
  // or were cleared.
  std::size_t fresh = oldSize;
  if (bits_ > capacityBits_) {
    // Out of room: a new one, four times as large as the old index. A room
    // past the small one is mapped, its pages made afresh and the old ones
    // dropped: such a room is made at once as large as one log's users
    // need, whose pages are made only as the index grows into them, rather
    // than making the pages of three rooms on the way there. (The small
    // rooms come from the heap, which hands the same memory to the next
    // log's tally.)
    unsigned capacityBits = bits_ + 1;
    if (capacityBits > kSmallRoom) {
      capacityBits = std::max(capacityBits, kRoomForOneLog);
    }
    room_ = memory::Zeroed((std::size_t{1} << capacityBits) * sizeof(Entry), pages_);
    capacityBits_ = capacityBits;
    fresh = 0;
  } else {
    // Only the old entries need clearing.
    std::fill_n(Entries(), oldSize, Entry{0, kEmpty});
  }
  // The fresh entries' pages made at once: the rebuild's probes read a page
  // before they write it.
  room_.PrepareForWriting(fresh * sizeof(Entry), (size - fresh) * sizeof(Entry));
  Entry* const entries = Entries();
  // Every slot again, from the User-IDs where they are kept; the newest
  // slot, just given, has none kept yet.
  for (std::uint32_t slot = 0; slot < count_; ++slot) {
    const std::uint64_t key = Key(slot + 1 == count_ ? newest : idOfSlot(slot));
    std::size_t probe = Home(key, bits_);
    while (entries[probe].Slot != kEmpty) {
      probe = (probe + 1) & (size - 1);
    }
    entries[probe] = {key, slot + 1};
  }
}

void UserIndex::Prefetch(const UserIdText& id) const noexcept {
  __builtin_prefetch(Entries() + Home(Key(id), bits_));
}

std::uint32_t UserIndex::FindOrAdd(const UserIdText& id, const IdOfSlot& idOfSlot) {
  const std::uint64_t key = Key(id);
  const std::size_t mask = (std::size_t{1} << bits_) - 1;
  std::size_t probe = Home(key, bits_);
  Entry* const entries = Entries();
  while (entries[probe].Slot != kEmpty) {
    if (entries[probe].Key == key) {
      return entries[probe].Slot - 1;
    }
    probe = (probe + 1) & mask;
  }
  entries[probe] = {key, static_cast<std::uint32_t>(count_ + 1)};
  ++count_;
  if (2 * count_ > mask + 1) {
    // Kept at most half full, so probes stay short.
    Grow(id, idOfSlot);
  }
  return kAdded;
}

}  // namespace zunkaro
