// The literal analysis's fixed table: record pointers in a fixed number of
// slots, and the records they point to. Records are made in blocks, owned
// by the table, and handed out again by the next run. The first block is
// small, of ordinary pages; every later block is one huge page, in the
// form of memory the table is given (memory/pages.hpp).
#pragma once

#include <cstddef>
#include <cstdlib>
#include <memory>
#include <new>
#include <span>
#include <stdexcept>
#include <type_traits>
#include <vector>

#include "memory/pages.hpp"

namespace zunkaro::reference {

// A table holds at most this many records; the literal analysis refuses a
// log with more messages as a whole.
inline constexpr std::size_t kTableSlots = 65000;

template <typename Record>
class RecordTable {
 public:
  // Its blocks taken in the form `pages`.
  explicit RecordTable(memory::Pages pages = memory::DefaultPages()) : pages_(pages) {}
  RecordTable(const RecordTable&) = delete;
  RecordTable& operator=(const RecordTable&) = delete;

  // Starts a new run: the records of the last one will be handed out again.
  void Clear() noexcept { made_ = 0; }

  // Puts a fresh record, all zero, in `slot`, and returns it.
  Record& Put(std::size_t slot) {
    if (slot >= kTableSlots) {
      throw std::out_of_range("record table slot");
    }
    // Block 0 holds the first kFirstBlockRecords, each later one kBlockRecords.
    const bool first = made_ < kFirstBlockRecords;
    const std::size_t later = made_ - (first ? 0 : kFirstBlockRecords);
    const std::size_t block = first ? 0 : 1 + later / kBlockRecords;
    if (block == blocks_.size()) {
      blocks_.push_back(memory::Uncleared(first ? kFirstBlockBytes : kBlockBytes, pages_));
    }
    Record* record = new (static_cast<Record*>(blocks_[block].Data()) +
                          (first ? made_ : later % kBlockRecords)) Record{};
    ++made_;
    slots_[slot] = record;
    return *record;
  }

  // The record in `slot`: null where none was ever put.
  [[nodiscard]] Record* operator[](std::size_t slot) const noexcept { return slots_[slot]; }

  // The slots themselves, for reordering the records among them.
  [[nodiscard]] std::span<Record*, kTableSlots> Slots() noexcept {
    return std::span<Record*, kTableSlots>(slots_.get(), kTableSlots);
  }
  [[nodiscard]] std::span<Record* const, kTableSlots> Slots() const noexcept {
    return std::span<Record* const, kTableSlots>(slots_.get(), kTableSlots);
  }

 private:
  static_assert(std::is_trivially_destructible_v<Record>);
  static constexpr std::size_t kBlockBytes = memory::kHugePageBytes;
  static constexpr std::size_t kBlockRecords = kBlockBytes / sizeof(Record);
  static constexpr std::size_t kFirstBlockBytes = std::size_t{64} << 10;
  static constexpr std::size_t kFirstBlockRecords = kFirstBlockBytes / sizeof(Record);

  struct FreeBlock {
    void operator()(void* block) const noexcept { std::free(block); }
  };

  // All null. Taken from calloc, whose large blocks come from the system
  // already zero, so a slot's page is touched only when a log reaches it.
  [[nodiscard]] static std::unique_ptr<Record*[], FreeBlock> NewSlots() {
    void* room = std::calloc(kTableSlots, sizeof(Record*));
    if (room == nullptr) {
      throw std::bad_alloc();
    }
    return std::unique_ptr<Record*[], FreeBlock>(static_cast<Record**>(room));
  }
  std::unique_ptr<Record*[], FreeBlock> slots_ = NewSlots();
  std::vector<memory::Block> blocks_;
  memory::Pages pages_;
  std::size_t made_ = 0;
};

}  // namespace zunkaro::reference
