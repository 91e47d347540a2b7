#include "tally/forum_tally.hpp"

#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <random>
#include <stdexcept>
#include <string>
#include <vector>

#include "reference/literal_analysis.hpp"
#include "support/analyse_log.hpp"
#include "support/pages.hpp"
#include "support/state_builder.hpp"

namespace zunkaro {
namespace {

using reference::AnalysisState;
using testing::AddMessage;
using testing::NewState;

// The messages of `state` counted in one tally.
ForumTally TallyOf(const AnalysisState& state, memory::Pages pages = memory::DefaultPages()) {
  ForumTally tally(PostTimes::kCounted, UserIndex::kSmallRoom, pages);
  for (std::int32_t i = 0; i < state.MessageCount; ++i) {
    tally.Add(*state.Messages[static_cast<std::size_t>(i)]);
  }
  return tally;
}

// How one message counts: the user of its first ordinary message, the
// latest handle, the totals with the SYSOP's deletions and without the
// posters', and the longest message.
TEST(ForumTallyTest, CountsEachMessageByItsStatus) {
  auto state = NewState();
  AddMessage(*state, "AAA00001", "X", 10);
  AddMessage(*state, "BBB00002", "B", 5, mfPosterDeleted);  // counted nowhere
  AddMessage(*state, "********", "", 40, mfSysopDeleted);    // a post without characters
  AddMessage(*state, "AAA00001", "Y", 3);
  AddMessage(*state, "BBB00002", "B2", 7);
  AddMessage(*state, "AAA00001", "Z", 1);
  AddMessage(*state, "ABC*****", "S", 2);  // partly starred: an ordinary User-ID
  ForumTally tally = TallyOf(*state);

  const UserStore& users = tally.UsersAsMet();
  ASSERT_EQ(users.size(), 3U);
  EXPECT_STREQ(users[0].UserId.data(), "AAA00001");
  EXPECT_EQ(users[0].PostCount, 3);
  EXPECT_EQ(users[0].CharCount, 14);
  EXPECT_EQ(std::string(users[0].Handle.data()), "Z               ");
  EXPECT_STREQ(users[1].UserId.data(), "BBB00002");
  EXPECT_EQ(users[1].PostCount, 1);
  EXPECT_EQ(std::string(users[1].Handle.data()), "B2              ");
  EXPECT_STREQ(users[2].UserId.data(), "ABC*****");
  EXPECT_EQ(tally.MessageCount(), 7);
  EXPECT_EQ(tally.SysopDeletedCount, 1);
  EXPECT_EQ(tally.PostTotal, 6);
  EXPECT_EQ(tally.CharTotal, 10 + 3 + 7 + 1 + 2);
  EXPECT_EQ(tally.LongestMessage.Number, 1);
}

// Deletions alone: posts without a user.
TEST(ForumTallyTest, OnlyDeletionsLeaveNoUser) {
  auto state = NewState();
  AddMessage(*state, "AAA00001", "", 5, mfPosterDeleted);
  AddMessage(*state, "********", "", 0, mfSysopDeleted);
  ForumTally tally = TallyOf(*state);
  tally.Rank();
  EXPECT_TRUE(tally.Users().empty());
  EXPECT_EQ(tally.PostTotal, 1);
  EXPECT_EQ(tally.SysopDeletedCount, 1);
}

// The average truncates, once the ranking sets it; sums past 32 bits.
TEST(ForumTallyTest, AveragesTruncateAndSumsDoNotOverflow) {
  constexpr std::int64_t kHuge = 3'000'000'000;
  for (const auto& [chars, average] : {std::pair{std::array<std::int64_t, 2>{3, 4}, std::int64_t{3}},
                                       {{1, 0}, 0},
                                       {{5, 5}, 5},
                                       {{kHuge, kHuge}, kHuge}}) {
    auto state = NewState();
    AddMessage(*state, "AAA00001", "", chars[0]);
    AddMessage(*state, "AAA00001", "", chars[1]);
    ForumTally tally = TallyOf(*state);
    tally.Rank();
    ASSERT_EQ(tally.Users().size(), 1U);
    EXPECT_EQ(tally.Users()[0]->CharCount, chars[0] + chars[1]);
    EXPECT_EQ(tally.Users()[0]->AverageChars, average) << chars[0] << " + " << chars[1];
    EXPECT_EQ(tally.CharTotal, chars[0] + chars[1]);
  }
}

// The report of the same messages cut into parts at `cuts`, each part
// tallied on its own and the tallies appended in order.
std::vector<std::string> ArchiveReport(const AnalysisState& state,
                                       const std::vector<std::int32_t>& cuts,
                                       memory::Pages pages = memory::DefaultPages()) {
  ForumTally whole(PostTimes::kCounted, UserIndex::kSmallRoom, pages);
  std::int32_t from = 0;
  for (std::size_t c = 0; c <= cuts.size(); ++c) {
    const std::int32_t to = c < cuts.size() ? cuts[c] : state.MessageCount;
    ForumTally part(PostTimes::kCounted, UserIndex::kTinyRoom, pages);
    for (std::int32_t i = from; i < to; ++i) {
      part.Add(*state.Messages[static_cast<std::size_t>(i)]);
    }
    whole.Append(part);
    from = to;
  }
  EXPECT_EQ(whole.MessageCount(), state.MessageCount);
  whole.Rank();
  return testing::ReportOf(whole);
}

// Across parts: users in order of first appearance, the latest handle, the
// earliest of the longest messages, deletions counted as in one log.
TEST(ForumTallyTest, PartsAddUpToTheWhole) {
  auto state = NewState();
  AddMessage(*state, "AAA00001", "First", 30);
  AddMessage(*state, "BBB00002", "B", 50).Number = 1;
  AddMessage(*state, "********", "", 70, mfSysopDeleted);
  AddMessage(*state, "CCC00003", "C", 5, mfPosterDeleted);
  AddMessage(*state, "CCC00003", "C2", 50).Number = 2;  // as long, later: not the longest
  AddMessage(*state, "AAA00001", "Last", 10);
  AddMessage(*state, "DDD00004", "D", 0);
  const std::vector<std::string> expected = reference::Report(*state);
  for (std::int32_t a = 0; a <= state->MessageCount; ++a) {
    for (std::int32_t b = a; b <= state->MessageCount; ++b) {
      SCOPED_TRACE("cut at " + std::to_string(a) + " and " + std::to_string(b));
      EXPECT_EQ(ArchiveReport(*state, {a, b}), expected);
    }
  }
}

// Random messages, cut anywhere: the same report as one log.
TEST(ForumTallyTest, RandomCutsGiveTheReportOfOneLog) {
  std::mt19937 random(5);
  const std::vector<std::string> ids = {"AAA00001", "BBB00002", "CCC00003", "DDD00004",
                                        "********", "ABC*****", "EEE00005"};
  for (int round = 0; round < 200; ++round) {
    auto state = NewState();
    const int messages = std::uniform_int_distribution<int>(1, 60)(random);
    for (int m = 0; m < messages; ++m) {
      const std::string& id = ids[random() % ids.size()];
      const auto chars = static_cast<std::int64_t>(random() % 8);
      const MessageFlags flags = id == "********" ? mfSysopDeleted
                                 : random() % 6 == 0 ? mfPosterDeleted
                                                     : mfNone;
      AddMessage(*state, id, std::string(1, static_cast<char>('a' + m % 26)), chars, flags)
          .Number = m;
    }
    std::vector<std::int32_t> cuts;
    for (std::int32_t at = 0; at <= state->MessageCount; ++at) {
      if (random() % 5 == 0) {
        cuts.push_back(at);
      }
    }
    const std::vector<std::string> expected = reference::Report(*state);
    ASSERT_EQ(ArchiveReport(*state, cuts), expected) << "round " << round;
  }
}

// Past a scan's worth of users and past the first room of the index, in
// either form of memory.
class ForumTallyManyUsersTest : public testing::PagesTest {};

TEST_P(ForumTallyManyUsersTest, GiveTheReportOfOneLog) {
  std::mt19937 random(17);
  auto state = NewState();
  for (int m = 0; m < 6000; ++m) {
    const std::string id = std::string("ABC").append(std::to_string(10000 + random() % 3000));
    const std::string handle = std::string("h").append(std::to_string(m % 7));
    AddMessage(*state, id, handle, static_cast<std::int64_t>(random() % 90)).Number = m;
  }
  const std::vector<std::string> expected = reference::Report(*state);
  EXPECT_EQ(ArchiveReport(*state, {5, 1000, 3000}, GetParam()), expected);
}

// The index finds the users the literal scan finds, on many User-IDs that
// share most of their bytes, and a tally of a few users as many as its scan.
TEST_P(ForumTallyManyUsersTest, FindUsersAsTheLinearScan) {
  std::uint32_t seed = 12345;
  for (const std::uint32_t users : {1500U, 10U, 6000U}) {
    auto state = NewState();
    for (int i = 0; i < 8000; ++i) {
      seed = seed * 1103515245u + 12345u;
      const std::string id = "ABC" + std::to_string(10000 + (seed >> 8) % users);
      const auto chars = static_cast<std::int64_t>((seed >> 4) % 300);
      const MessageFlags flags = (seed >> 20) % 17 == 0 ? mfPosterDeleted : mfNone;
      AddMessage(*state, id, std::to_string(i), chars, flags);
    }
    const ForumTally tally = TallyOf(*state, GetParam());
    reference::TallyUsers(*state);
    ASSERT_EQ(tally.UsersAsMet().size(), static_cast<std::size_t>(state->UserCount)) << users << " User-IDs";
    for (std::size_t k = 0; k < tally.UsersAsMet().size(); ++k) {
      UserTally user = tally.UsersAsMet()[k];
      user.SetAverage();  // as the literal tally does at its end
      ASSERT_EQ(user, *state->Users[k]) << users << " User-IDs, slot " << k;
    }
    EXPECT_EQ(tally.LongestMessage, state->LongestMessage);
    EXPECT_EQ(tally.PostTotal, state->PostTotal);
    EXPECT_EQ(tally.CharTotal, state->CharTotal);
  }
}

INSTANTIATE_TEST_SUITE_P(Pages, ForumTallyManyUsersTest, testing::BothPages(),
                         testing::PagesName{});

TEST(ForumTallyTest, CountingAfterTheRankingIsRefused) {
  ForumTally tally;
  MessageRecord m;
  std::memcpy(m.UserId.data(), "AAA00001", 8);
  m.CharCount = 1;
  tally.Add(m);
  tally.Rank();
  EXPECT_THROW(tally.Add(m), std::logic_error);
}

}  // namespace
}  // namespace zunkaro
