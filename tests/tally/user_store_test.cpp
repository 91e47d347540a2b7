#include "tally/user_store.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <vector>

#include "support/pages.hpp"

namespace zunkaro {
namespace {

// Through the growing blocks and several huge ones, in either form of
// memory: every slot keeps its address and its contents as later users
// come, no two slots share one, and the first block holds the first users
// side by side.
class UserStoreTest : public testing::PagesTest {};

TEST_P(UserStoreTest, SlotsKeepTheirUsersWhereTheyAre) {
  constexpr std::size_t kUsers = 150000;  // past 65520 in growing blocks, into three huge ones
  UserStore store(GetParam());
  EXPECT_TRUE(store.empty());
  EXPECT_EQ(store.First(), nullptr);
  std::vector<const UserTally*> at;
  for (std::size_t slot = 0; slot < kUsers; ++slot) {
    UserTally& user = store.Add();
    ASSERT_EQ(user, UserTally{}) << slot;
    user.PostCount = static_cast<std::int32_t>(slot);
    user.CharCount = static_cast<std::int64_t>(slot) * 3;
    at.push_back(&user);
  }
  ASSERT_EQ(store.size(), kUsers);
  for (std::size_t slot = 0; slot < kUsers; ++slot) {
    ASSERT_EQ(&store[slot], at[slot]) << slot;
    ASSERT_EQ(store[slot].PostCount, static_cast<std::int32_t>(slot)) << slot;
    ASSERT_EQ(store[slot].CharCount, static_cast<std::int64_t>(slot) * 3) << slot;
  }
  // No two users overlap.
  std::vector<const UserTally*> sorted = at;
  std::ranges::sort(sorted);
  for (std::size_t i = 1; i < kUsers; ++i) {
    ASSERT_GE(reinterpret_cast<const char*>(sorted[i]) - reinterpret_cast<const char*>(sorted[i - 1]),
              static_cast<std::ptrdiff_t>(sizeof(UserTally)));
  }
  for (std::size_t slot = 0; slot < UserStore::kFirstUsers; ++slot) {
    EXPECT_EQ(store.First() + slot, at[slot]);
  }
}

INSTANTIATE_TEST_SUITE_P(Pages, UserStoreTest, testing::BothPages(), testing::PagesName{});

}  // namespace
}  // namespace zunkaro
