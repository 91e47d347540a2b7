#include "memory/pages.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <span>
#include <utility>

#include "support/pages.hpp"

namespace zunkaro::memory {
namespace {

using testing::PagesTest;

std::span<unsigned char> Bytes(const Block& block) {
  return {static_cast<unsigned char*>(block.Data()), block.Size()};
}

// Below, at and past the largest block the heap gives in the system form,
// and of several huge pages: all zero, all writable, and a hint to make
// pages ahead, over a range that starts inside a page, keeps what was
// written.
TEST_P(PagesTest, ZeroedBlocksAreZeroAndKeepWhatIsWritten) {
  for (const std::size_t bytes :
       {std::size_t{1}, std::size_t{64} << 10, (std::size_t{64} << 10) + 1, kHugePageBytes * 3 / 2}) {
    SCOPED_TRACE(bytes);
    const Block block = Zeroed(bytes, GetParam());
    ASSERT_EQ(block.Size(), bytes);
    const std::span<unsigned char> data = Bytes(block);
    ASSERT_TRUE(std::ranges::all_of(data, [](unsigned char b) { return b == 0; }));
    for (std::size_t i = 0; i < bytes; ++i) {
      data[i] = static_cast<unsigned char>(i * 7 + 1);
    }
    block.PrepareForWriting(bytes / 3, bytes - bytes / 3);
    for (std::size_t i = 0; i < bytes; ++i) {
      ASSERT_EQ(data[i], static_cast<unsigned char>(i * 7 + 1)) << "byte " << i;
    }
  }
}

// A block of a record table: aligned for any record, and in the system
// form, when of whole huge pages, aligned to them.
TEST_P(PagesTest, UnclearedBlocksAreAlignedAndWritable) {
  for (const std::size_t bytes : {std::size_t{64} << 10, kHugePageBytes, 2 * kHugePageBytes}) {
    SCOPED_TRACE(bytes);
    const Block block = Uncleared(bytes, GetParam());
    const auto at = reinterpret_cast<std::uintptr_t>(block.Data());
    EXPECT_EQ(at % alignof(std::max_align_t), 0U);
    if (GetParam() == Pages::kSystem && bytes % kHugePageBytes == 0) {
      EXPECT_EQ(at % kHugePageBytes, 0U);
    }
    std::memset(block.Data(), 0xA5, bytes);
    EXPECT_EQ(Bytes(block).back(), 0xA5);
  }
}

// Moved, a block has one owner, which gives it back once.
TEST_P(PagesTest, MovedBlocksAreGivenBackOnce) {
  Block first = Zeroed(std::size_t{1} << 20, GetParam());
  void* const data = first.Data();
  Block second = std::move(first);
  EXPECT_EQ(first.Data(), nullptr);  // NOLINT(bugprone-use-after-move): moved from, empty
  EXPECT_EQ(first.Size(), 0U);
  EXPECT_EQ(second.Data(), data);
  second = Uncleared(100, GetParam());  // the mapping given back, a heap block taken
  EXPECT_EQ(second.Size(), 100U);
  first = std::move(second);
  EXPECT_EQ(first.Size(), 100U);
}

INSTANTIATE_TEST_SUITE_P(Pages, PagesTest, testing::BothPages(), testing::PagesName{});

}  // namespace
}  // namespace zunkaro::memory
