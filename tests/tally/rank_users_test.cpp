#include "tally/rank_users.hpp"

#include <gtest/gtest.h>

#include <numeric>
#include <random>
#include <string>
#include <vector>

#include "reference/literal_analysis.hpp"
#include "support/case_name.hpp"
#include "support/pages.hpp"
#include "support/state_builder.hpp"

namespace zunkaro {
namespace {

using reference::AnalysisState;
using reference::SortKey;
using testing::AddUser;
using testing::NewState;

std::vector<std::string> Ids(const AnalysisState& state) {
  std::vector<std::string> ids;
  for (std::size_t k = 0; k < static_cast<std::size_t>(state.UserCount); ++k) {
    ids.emplace_back(state.Users[k]->UserId.data());
  }
  return ids;
}

template <typename Field>
std::vector<std::int64_t> Column(const AnalysisState& state, Field field) {
  std::vector<std::int64_t> values;
  for (std::size_t k = 0; k < static_cast<std::size_t>(state.UserCount); ++k) {
    values.push_back(state.Users[k]->*field);
  }
  return values;
}

// The five users of the worked example, as the tally leaves them.
std::unique_ptr<AnalysisState> WorkedExample() {
  auto state = NewState();
  AddUser(*state, "ABC00001", 2, 300, 150);
  AddUser(*state, "DEF00002", 2, 240, 120);
  AddUser(*state, "GHI00003", 4, 480, 120);
  AddUser(*state, "JKL00004", 1, 300, 300);
  AddUser(*state, "MNO00005", 2, 300, 150);
  return state;
}

// The literal procedure, step by step, as the worked example gives it.
TEST(RankUsersTest, WorkedExampleStepByStep) {
  auto state = WorkedExample();
  reference::SortUsersBy(*state, SortKey::PostCount);
  reference::AssignRanks(*state, SortKey::PostCount, &UserTally::PostRank);
  EXPECT_EQ(Ids(*state), (std::vector<std::string>{"GHI00003", "DEF00002", "ABC00001",
                                                   "MNO00005", "JKL00004"}));
  EXPECT_EQ(Column(*state, &UserTally::PostRank), (std::vector<std::int64_t>{1, 2, 2, 2, 5}));

  reference::SortUsersBy(*state, SortKey::AverageChars);
  reference::AssignRanks(*state, SortKey::AverageChars, &UserTally::AverageRank);
  EXPECT_EQ(Ids(*state), (std::vector<std::string>{"JKL00004", "MNO00005", "ABC00001",
                                                   "DEF00002", "GHI00003"}));
  EXPECT_EQ(Column(*state, &UserTally::AverageRank), (std::vector<std::int64_t>{1, 2, 2, 4, 4}));

  reference::SortUsersBy(*state, SortKey::CharCount);
  EXPECT_EQ(Ids(*state), (std::vector<std::string>{"GHI00003", "MNO00005", "ABC00001",
                                                   "JKL00004", "DEF00002"}));
  // The ranks travel with their records.
  EXPECT_EQ(Column(*state, &UserTally::PostRank), (std::vector<std::int64_t>{1, 2, 2, 5, 2}));
  EXPECT_EQ(Column(*state, &UserTally::AverageRank), (std::vector<std::int64_t>{4, 2, 2, 1, 4}));
}

TEST(RankUsersTest, WorkedExampleAsLiterallyExchanged) {
  auto fast = WorkedExample();
  auto literal = WorkedExample();
  Workspace work;
  RankUsers(fast->UserSlots(), work);
  reference::RankUsers(*literal);
  EXPECT_EQ(Ids(*fast), Ids(*literal));
}

struct RankCase {
  const char* Name;
  friend void PrintTo(const RankCase& c, std::ostream* os) { *os << c.Name; }
  std::vector<std::int32_t> Posts;  // already in descending order
  std::vector<std::int64_t> Ranks;
};

class CompetitionRankTest : public ::testing::TestWithParam<RankCase> {};

TEST_P(CompetitionRankTest, GivesCompetitionRanks) {
  auto state = NewState();
  for (std::size_t i = 0; i < GetParam().Posts.size(); ++i) {
    AddUser(*state, std::string("U").append(std::to_string(i)), GetParam().Posts[i], 0, 0);
  }
  Workspace work;
  RankUsers(state->UserSlots(), work);
  EXPECT_EQ(Column(*state, &UserTally::PostRank), GetParam().Ranks);
}

INSTANTIATE_TEST_SUITE_P(Keys, CompetitionRankTest,
                         ::testing::Values(RankCase{"One", {3}, {1}},
                                           RankCase{"AllEqual", {2, 2, 2}, {1, 1, 1}},
                                           RankCase{"TiesOnTop", {5, 5, 5, 1}, {1, 1, 1, 4}},
                                           RankCase{"TiesInside", {9, 7, 7, 5}, {1, 2, 2, 4}}),
                         testing::CaseName{});

// The fast ordering is the exchange procedure's, on many random tables: tie
// heavy ones where keys take a few values, and ones of wide keys; the
// records in either form of memory, with one workspace for all the tables.
class RankUsersOrderTest : public testing::PagesTest {};

TEST_P(RankUsersOrderTest, OrdersAsTheExchangeProcedure) {
  std::mt19937 random(20261211);
  Workspace work;
  for (int round = 0; round < 600; ++round) {
    // The last table's records fill more than the first block of its user
    // table, into the blocks of huge pages.
    const int most = round < 100 ? 12 : round < 599 ? 300 : 2500;
    const int n = round < 599 ? std::uniform_int_distribution<int>(0, most)(random) : most;
    const int spread = std::vector<int>{1, 2, 3, 5, 10, 1000}[static_cast<std::size_t>(round % 6)];
    std::uniform_int_distribution<int> value(0, spread);
    auto fast = NewState(GetParam());
    auto literal = NewState();
    for (int i = 0; i < n; ++i) {
      const int posts = 1 + value(random);
      const std::int64_t chars = value(random) * 7;
      const std::string id = std::string("U").append(std::to_string(i));
      AddUser(*fast, id, posts, chars, chars / posts);
      AddUser(*literal, id, posts, chars, chars / posts);
    }
    RankUsers(fast->UserSlots(), work);
    reference::RankUsers(*literal);
    ASSERT_EQ(Ids(*fast), Ids(*literal)) << "round " << round << ", " << n << " users";
    for (std::size_t k = 0; k < static_cast<std::size_t>(n); ++k) {
      ASSERT_EQ(*fast->Users[k], *literal->Users[k]) << "round " << round << ", slot " << k;
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Pages, RankUsersOrderTest, testing::BothPages(), testing::PagesName{});

// The exchange procedure itself, on keys: the order it leaves them in.
std::vector<std::uint32_t> ExchangedLiterally(std::vector<std::int64_t> keys) {
  std::vector<std::uint32_t> order(keys.size());
  std::iota(order.begin(), order.end(), std::uint32_t{0});
  for (std::size_t i = 0; i < keys.size(); ++i) {
    for (std::size_t j = i + 1; j < keys.size(); ++j) {
      if (keys[i] < keys[j]) {
        std::swap(keys[i], keys[j]);
        std::swap(order[i], order[j]);
      }
    }
  }
  return order;
}

// Either way of building a group's ring, and the choice by size, gives the
// procedure's order: on groups both smaller and larger than the insertion
// limit, on tables in order already, and on a table of one value.
TEST(ExchangeOrderTest, EveryRingBuildOrdersAsTheExchangeProcedure) {
  constexpr std::size_t kLarge = ExchangeOrder::kLargestInsertedRing * 3;
  std::mt19937 random(20261212);
  std::vector<std::vector<std::int64_t>> tables;
  for (const std::size_t n : {std::size_t{0}, std::size_t{1}, std::size_t{7}, std::size_t{300}, kLarge}) {
    for (const int spread : {1, 3, 40}) {
      std::uniform_int_distribution<int> value(0, spread);
      std::vector<std::int64_t>& keys = tables.emplace_back();
      for (std::size_t i = 0; i < n; ++i) keys.push_back(value(random));
    }
  }
  tables.push_back({9, 7, 7, 5, 5, 5, 0});
  tables.push_back(std::vector<std::int64_t>(kLarge, 4));
  for (const RingBuild build : {RingBuild::kBySize, RingBuild::kInsertion, RingBuild::kFreePlaceTree}) {
    ExchangeOrder exchange(build);  // one for all tables: its memory is reused
    for (std::size_t t = 0; t < tables.size(); ++t) {
      std::vector<std::uint32_t> order;
      exchange.Find(tables[t], order);
      ASSERT_EQ(order, ExchangedLiterally(tables[t]))
          << "build " << static_cast<int>(build) << ", table " << t;
    }
  }
}

}  // namespace
}  // namespace zunkaro
