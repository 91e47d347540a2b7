// Pseudonyms of User-IDs: a bijection of each pattern of ID under a key,
// shown exhaustively where a pattern is small; and how the page names logs.
#include "export/pseudonyms.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "export/html_export.hpp"
#include "export/json_export.hpp"
#include "export/result_view.hpp"
#include "support/case_name.hpp"

namespace zunkaro {
namespace {

using ::testing::HasSubstr;
using ::testing::Not;

// Each byte of `id` as its pattern has it: 'A' a letter, '0' a digit, and
// any other byte itself.
std::string PatternOf(const std::string& id) {
  std::string pattern = id;
  for (char& c : pattern) {
    if (c >= 'A' && c <= 'Z') c = 'A';
    if (c >= '0' && c <= '9') c = '0';
  }
  return pattern;
}

class KeyedPermutationTest : public ::testing::TestWithParam<std::uint64_t> {};

// Every index of the range maps into it, and no two to the same: the
// network with cycle-walking is a permutation at every size, including
// those just past a power of four, where most values walk.
TEST_P(KeyedPermutationTest, IsABijectionOfItsRange) {
  const std::uint64_t size = GetParam();
  const HmacKey key("a key");
  const KeyedPermutation permutation(key, "tweak", size);
  std::vector<bool> hit(size, false);
  for (std::uint64_t i = 0; i < size; ++i) {
    const std::uint64_t p = permutation(i);
    ASSERT_LT(p, size);
    ASSERT_FALSE(hit[p]) << i << " shares " << p;
    hit[p] = true;
  }
}

INSTANTIATE_TEST_SUITE_P(Sizes, KeyedPermutationTest,
                         ::testing::Values(1, 2, 3, 4, 5, 10, 17, 26, 100, 1000, 4097, 17576));

TEST(PseudonymsTest, SameKeySameNamesOtherKeyOthersShapeKept) {
  const Pseudonyms one("key one");
  const Pseudonyms again("key one");
  const Pseudonyms other("key two");
  for (const std::string id : {"AAA00001", "AAA00002", "BBB00002", "ZZZ99999", "QXK04817", "AAA00000"}) {
    const std::string p = one.Of(id);
    EXPECT_EQ(PatternOf(p), "AAA00000") << id << " -> " << p;
    EXPECT_NE(p, id);
    EXPECT_EQ(again.Of(id), p);
    EXPECT_NE(other.Of(id), p) << id;
  }
}

// The SYSOP's ID has no letter or digit; an ID with some asterisks keeps
// them where they are, and so can never share a pseudonym with a real ID or
// with one whose asterisks stand elsewhere.
TEST(PseudonymsTest, AsterisksStayInPlace) {
  const Pseudonyms names("k");
  EXPECT_EQ(names.Of("********"), "********");
  EXPECT_EQ(names.Of(""), "");
  for (const std::string id : {"ABC*****", "***12345", "A*C0*2*4", "*******5"}) {
    EXPECT_EQ(PatternOf(names.Of(id)), PatternOf(id)) << id;
  }
  EXPECT_NE(names.Of("ABC0000*"), names.Of("ABC00001"));
}

// What settles collisions: none can arise. Every ID of a pattern maps to a
// distinct ID of the same pattern, shown for the whole of small patterns
// and for a run of real IDs (all of the 1,757,600,000 would take long).
TEST(PseudonymsTest, NoTwoIdsShareAPseudonym) {
  const Pseudonyms names("collisions");
  const auto distinct = [&names](const std::vector<std::string>& ids) {
    std::set<std::string> seen;
    for (const std::string& id : ids) {
      const std::string p = names.Of(id);
      EXPECT_EQ(PatternOf(p), PatternOf(id));
      EXPECT_TRUE(seen.insert(p).second) << id << " shares " << p;
    }
    return seen;
  };
  std::vector<std::string> ids;
  for (char d = '0'; d <= '9'; ++d) ids.push_back(std::string("*******") + d);
  EXPECT_EQ(distinct(ids).size(), 10U);  // all ten: a permutation of them
  ids.clear();
  for (char l = 'A'; l <= 'Z'; ++l) {
    for (int n = 0; n < 100; ++n) {
      ids.push_back(std::string(1, l) + "**" + std::to_string(n / 10) + std::to_string(n % 10) + "***");
    }
  }
  EXPECT_EQ(distinct(ids).size(), 2600U);
  ids.clear();
  for (int n = 0; n < 20000; ++n) {
    std::string digits = std::to_string(n);
    ids.push_back("QX" + std::string(1, static_cast<char>('A' + n % 26)) + std::string(5 - digits.size(), '0') + digits);
  }
  EXPECT_EQ(distinct(ids).size(), ids.size());
}

TEST(PseudonymsTest, EmptyKeyIsRefused) {
  EXPECT_THROW(Pseudonyms(""), std::invalid_argument);
}

struct NameCase {
  const char* Name;
  std::string Log;
  std::string Shown;
};

class PageNameTest : public ::testing::TestWithParam<NameCase> {};

TEST_P(PageNameTest, NamesNoPath) { EXPECT_EQ(PageName(GetParam().Log), GetParam().Shown); }

INSTANTIATE_TEST_SUITE_P(
    Names, PageNameTest,
    ::testing::Values(NameCase{"Absolute", "/home/u/logs/1995.log", "1995.log"},
                      NameCase{"Relative", "logs/1995.log", "1995.log"},
                      NameCase{"Bare", "1995.log", "1995.log"},
                      NameCase{"StandardInput", "standard input", "standard input"},
                      NameCase{"Member", "/home/u/a.zip:1995/03.log", "a.zip:1995/03.log"},
                      NameCase{"NestedMember", "/d/forum.zip:1997.lzh:03.log", "forum.zip:1997.lzh:03.log"},
                      NameCase{"FolderWithSlash", "/home/u/logs/", "logs"},
                      NameCase{"Root", "/", "/"},
                      NameCase{"ShortAlready", "a.zip:x/y.log", "a.zip:x/y.log"}),
    testing::CaseName{});

// The page and JSON: a given title escaped as each needs; the page's
// heading otherwise the log's file name, never its path.
TEST(TitleTest, EscapedInThePageAndInJson) {
  ResultView view;
  view.Log = "/home/someone/secret/1995.log";
  UserRow& user = view.Users.emplace_back(UserRow{.UserId = "ABC00001", .Handle = "x", .Figures = {}});
  for (const UserColumn column : {UserColumn::kRank, UserColumn::kPosts, UserColumn::kPostRank, UserColumn::kAverageRank}) {
    user[column] = 1;
  }
  user[UserColumn::kChars] = 3;
  user[UserColumn::kAverage] = 3;
  view.Total = Totals{.Users = 1, .Chars = 3, .Posts = 1, .Average = 3};
  const std::string title = "Forum <b>\"97\" & 'co'\n";

  const std::string plain = HtmlPage({&view, 1});
  EXPECT_THAT(plain, HasSubstr("<title>1995.log - Zunkaro</title>"));
  EXPECT_THAT(plain, HasSubstr("<h1>1995.log</h1>"));
  EXPECT_THAT(plain, Not(HasSubstr("secret")));

  const std::string page = HtmlPage({&view, 1}, title);
  const std::string escaped = "Forum &lt;b&gt;&quot;97&quot; &amp; &#39;co&#39;\n";
  EXPECT_THAT(page, HasSubstr("<title>" + escaped + "</title>"));
  EXPECT_THAT(page, HasSubstr("<h1>" + escaped + "</h1>"));
  EXPECT_THAT(page, Not(HasSubstr("<b>")));

  const std::string line = JsonLine(view, title);
  EXPECT_THAT(line, HasSubstr(R"({"title":"Forum <b>\"97\" & 'co'\n","log":)"));
  EXPECT_THAT(JsonLine(view), Not(HasSubstr("title")));
}

}  // namespace
}  // namespace zunkaro
