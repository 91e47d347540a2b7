#include "memory/pages.hpp"

#include <malloc.h>
#include <sys/mman.h>

#include <cstdlib>
#include <new>
#include <utility>

namespace zunkaro::memory {
namespace {

// Whether the build runs under a sanitizer, which watches the heap only.
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
constexpr bool kSanitized = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer) || \
    __has_feature(memory_sanitizer)
constexpr bool kSanitized = true;
#else
constexpr bool kSanitized = false;
#endif
#else
constexpr bool kSanitized = false;
#endif

#if defined(MAP_ANONYMOUS)
constexpr bool kHasMappings = true;
#else
constexpr bool kHasMappings = false;
#endif

// Zeroed blocks up to this size come from the heap even in the system form:
// a mapping costs two system calls, more than clearing a small block.
constexpr std::size_t kLargestHeapBlock = std::size_t{64} << 10;

}  // namespace

Pages DefaultPages() noexcept {
  return kSanitized || !kHasMappings ? Pages::kPlain : Pages::kSystem;
}

Block::~Block() { Free(); }

Block::Block(Block&& other) noexcept
    : data_(std::exchange(other.data_, nullptr)),
      size_(std::exchange(other.size_, 0)),
      from_(std::exchange(other.from_, From::kNothing)) {}

Block& Block::operator=(Block&& other) noexcept {
  if (this != &other) {
    Free();
    data_ = std::exchange(other.data_, nullptr);
    size_ = std::exchange(other.size_, 0);
    from_ = std::exchange(other.from_, From::kNothing);
  }
  return *this;
}

void Block::Free() noexcept {
  switch (from_) {
    case From::kNothing:
      break;
    case From::kHeap:
      std::free(data_);
      break;
    case From::kMapping:
#if defined(MAP_ANONYMOUS)
      ::munmap(data_, size_);
#endif
      break;
  }
  from_ = From::kNothing;
}

void Block::PrepareForWriting(std::size_t offset, std::size_t bytes) const noexcept {
#if defined(MADV_POPULATE_WRITE)
  if (from_ == From::kMapping && bytes != 0) {
    // madvise wants a page-aligned start: the range from the page that
    // holds `offset` on.
    const auto start = reinterpret_cast<std::uintptr_t>(data_) + offset;
    const std::uintptr_t page = start & ~std::uintptr_t{4095};
    (void)::madvise(reinterpret_cast<void*>(page), bytes + (start - page), MADV_POPULATE_WRITE);
  }
#else
  (void)offset;
  (void)bytes;
#endif
}

Block Zeroed(std::size_t bytes, Pages pages) {
#if defined(MAP_ANONYMOUS)
  if (pages == Pages::kSystem && bytes > kLargestHeapBlock) {
    // Pages made, zero, at their first write.
    void* const data =
        ::mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (data == MAP_FAILED) {
      throw std::bad_alloc();
    }
    return Block(data, bytes, Block::From::kMapping);
  }
#endif
  void* const data = std::calloc(bytes == 0 ? 1 : bytes, 1);
  if (data == nullptr) {
    throw std::bad_alloc();
  }
  return Block(data, bytes, Block::From::kHeap);
}

Block Uncleared(std::size_t bytes, Pages pages) {
  const bool huge = pages == Pages::kSystem && bytes != 0 && bytes % kHugePageBytes == 0;
  void* const data =
      huge ? std::aligned_alloc(kHugePageBytes, bytes) : std::malloc(bytes == 0 ? 1 : bytes);
  if (data == nullptr) {
    throw std::bad_alloc();
  }
#if defined(MADV_HUGEPAGE)
  if (huge) {
    // Only a hint: where huge pages are not offered, small ones serve.
    (void)::madvise(data, bytes, MADV_HUGEPAGE);
  }
#endif
  return Block(data, bytes, Block::From::kHeap);
}

void KeepFreedMemory(Pages pages) noexcept {
  if (pages != Pages::kSystem) {
    return;
  }
  constexpr int kMapAbove = 8 << 20;
  constexpr int kTrimAbove = 64 << 20;
  (void)::mallopt(M_MMAP_THRESHOLD, kMapAbove);
  (void)::mallopt(M_TRIM_THRESHOLD, kTrimAbove);
}

}  // namespace zunkaro::memory
