// Memory for the large working arrays of a run, from one of two forms:
// - the system's own calls: anonymous mappings, whose pages the system
//   makes, zero, only where they are first written; huge pages where it
//   offers them; a hint to make a range's pages at once; a heap that keeps
//   what it is given back. What a large log runs fastest with.
// - the plain heap: calloc and malloc, no mapping and no hint. What any
//   system offers, and what a sanitizer watches: AddressSanitizer puts its
//   guard zones around heap blocks, not around our own mappings.
// Both give the same bytes; the tests run the tallies and the rankings over
// each, so the fast form is never the untested one.
#pragma once

#include <cstddef>
#include <cstdint>

namespace zunkaro::memory {

enum class Pages : std::uint8_t {
  kPlain,   // the heap alone
  kSystem,  // mappings and hints, where the system has them
};

// The form a program runs with: the system's, unless the build is watched
// by a sanitizer or the system has no anonymous mappings.
[[nodiscard]] Pages DefaultPages() noexcept;

// The size of a huge page, where the system has them.
inline constexpr std::size_t kHugePageBytes = std::size_t{2} << 20;

// A run of bytes, given back the way it was taken. Movable, not copyable.
class Block {
 public:
  Block() noexcept = default;
  ~Block();
  Block(Block&& other) noexcept;
  Block& operator=(Block&& other) noexcept;
  Block(const Block&) = delete;
  Block& operator=(const Block&) = delete;

  [[nodiscard]] void* Data() const noexcept { return data_; }
  [[nodiscard]] std::size_t Size() const noexcept { return size_; }

  // Asks the system to make the pages of bytes [offset, offset + bytes) now,
  // ready to be written, in one call rather than a fault for each: code
  // that reads a fresh page before it writes it would take two. Only a
  // hint, and only for a mapped block; elsewhere, and on older systems,
  // nothing.
  void PrepareForWriting(std::size_t offset, std::size_t bytes) const noexcept;

 private:
  enum class From : std::uint8_t { kNothing, kHeap, kMapping };
  Block(void* data, std::size_t size, From from) noexcept : data_(data), size_(size), from_(from) {}
  void Free() noexcept;
  friend Block Zeroed(std::size_t bytes, Pages pages);
  friend Block Uncleared(std::size_t bytes, Pages pages);

  void* data_ = nullptr;
  std::size_t size_ = 0;
  From from_ = From::kNothing;
};

// `bytes` of zeros. In the system form a block of more than 64 KiB is
// mapped, so that a page of it costs nothing until it is written; a smaller
// one, and every block of the plain form, comes from calloc. Throws
// std::bad_alloc.
[[nodiscard]] Block Zeroed(std::size_t bytes, Pages pages);

// `bytes` as the heap gives them, aligned for any object. In the system
// form a block of whole huge pages is aligned to them and asked for as huge
// pages, so that a large run of records does not fault its way in 4 KiB at
// a time. Throws std::bad_alloc.
[[nodiscard]] Block Uncleared(std::size_t bytes, Pages pages);

// Sets the heap, in the system form, to keep the blocks of up to 8 MiB that
// a run over many logs makes and frees once per log on every thread,
// instead of mapping and unmapping each: they then cost no page faults after
// the first log, and the threads do not queue for the address space. For a
// program's start, before any thread. The plain form leaves the heap as it
// is.
void KeepFreedMemory(Pages pages) noexcept;

}  // namespace zunkaro::memory
