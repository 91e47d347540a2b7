// The tallies of a tally's users, in order of first appearance, each at a
// number (its slot) and an address that never change. They are kept in
// blocks that are never moved: the first of kFirstUsers, each next one twice
// as large, up to a huge page; from there on a huge page each, asked for as
// such in the system's form of memory (memory/pages.hpp). A growing vector
// would copy every user at each doubling and leave the old copies' pages
// touched behind it; blocks cost a tally of many users only the pages its
// users fill, and a tally of a few users (one per period of each log of an
// archive, by the ten thousand) one small block.
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <new>
#include <type_traits>
#include <vector>

#include "memory/pages.hpp"
#include "tally/user_tally.hpp"

namespace zunkaro {

class UserStore {
 public:
  explicit UserStore(memory::Pages pages = memory::DefaultPages()) noexcept : pages_(pages) {}

  [[nodiscard]] std::size_t size() const noexcept { return size_; }
  [[nodiscard]] bool empty() const noexcept { return size_ == 0; }

  [[nodiscard]] UserTally& operator[](std::size_t slot) noexcept { return *At(slot); }
  [[nodiscard]] const UserTally& operator[](std::size_t slot) const noexcept { return *At(slot); }

  // A fresh tally, all zero, at the next slot.
  UserTally& Add() {
    if (size_ == capacity_) {
      Grow();
    }
    return *new (At(size_++)) UserTally{};
  }

  // The users of the first block, which holds the first kFirstUsers: a
  // small tally's users side by side, for a scan.
  [[nodiscard]] UserTally* First() const noexcept {
    return blocks_.empty() ? nullptr : static_cast<UserTally*>(blocks_.front().Data());
  }

  static constexpr std::size_t kFirstUsers = 16;

 private:
  static_assert(std::is_trivially_destructible_v<UserTally>);
  // Blocks 0 to kGrowingBlocks - 1 hold kFirstUsers << block users, the
  // last of them a little less than a huge page; every later block holds
  // kHugeUsers, in one huge page. (Huge pages any sooner would cost more
  // memory than their fewer page faults save time: a block's pages are made
  // only as users fill them, a huge page all at once.)
  static constexpr std::size_t kHugeUsers = memory::kHugePageBytes / sizeof(UserTally);
  static constexpr std::size_t kGrowingBlocks = std::bit_width(kHugeUsers / kFirstUsers);
  static constexpr std::size_t kGrowingUsers = kFirstUsers * ((std::size_t{1} << kGrowingBlocks) - 1);
  static_assert((kFirstUsers << (kGrowingBlocks - 1)) <= kHugeUsers);
  static_assert((kFirstUsers << kGrowingBlocks) > kHugeUsers);

  [[nodiscard]] static constexpr std::size_t UsersOfBlock(std::size_t block) noexcept {
    return block < kGrowingBlocks ? kFirstUsers << block : kHugeUsers;
  }

  [[nodiscard]] UserTally* At(std::size_t slot) const noexcept {
    std::size_t block = 0;
    std::size_t offset = 0;
    if (slot < kGrowingUsers) {
      // Block b starts at kFirstUsers * (2^b - 1): b is the bit width of
      // slot / kFirstUsers + 1, less one.
      const std::size_t scaled = slot / kFirstUsers + 1;
      block = static_cast<std::size_t>(std::bit_width(scaled)) - 1;
      offset = slot - kFirstUsers * ((std::size_t{1} << block) - 1);
    } else {
      const std::size_t later = slot - kGrowingUsers;
      block = kGrowingBlocks + later / kHugeUsers;
      offset = later % kHugeUsers;
    }
    return static_cast<UserTally*>(blocks_[block].Data()) + offset;
  }

  void Grow() {
    const std::size_t block = blocks_.size();
    const std::size_t bytes = block < kGrowingBlocks ? UsersOfBlock(block) * sizeof(UserTally)
                                                     : memory::kHugePageBytes;
    blocks_.push_back(memory::Uncleared(bytes, pages_));
    capacity_ += UsersOfBlock(block);
  }

  std::vector<memory::Block> blocks_;
  std::size_t size_ = 0;
  std::size_t capacity_ = 0;
  memory::Pages pages_;
};

}  // namespace zunkaro
