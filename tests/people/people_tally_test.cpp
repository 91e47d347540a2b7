/*
 * Tests tallying by person and by topic. TopicKey strips reply marks from Shift-JIS titles to give
 * a topic key, and a table of titles checks it. RandomMessages builds seeded random records, and
 * Literal files the counted ones into periods by the plan's range and split. LiteralTables and
 * LiteralGini then recompute handles, topics, replies and concentration by brute force, to compare
 * with one HistoryTally fed in a single pass and another built from appended parts. Further tests
 * read one log through a source that hands over a few bytes at a time, and check Top10Share and
 * Gini on small lists.
 */
#include "people/people_tally.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <numeric>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "core/log_tally.hpp"
#include "history/history_tally.hpp"
#include "people/topic_key.hpp"
#include "support/log_builder.hpp"

namespace zunkaro {
namespace {

using testing::Sjis;

// One row of the TopicKey table; Name becomes the test's name suffix.
struct KeyCase {
  const char* Name;
  std::string Title;  // Shift-JIS
  std::string Key;
};

class TopicKeyTest : public ::testing::TestWithParam<KeyCase> {};

TEST_P(TopicKeyTest, TakesOffTheReplyMarks) {
  EXPECT_EQ(TopicKey(GetParam().Title), GetParam().Key);
}

const std::string kNewYear = Sjis("新年会");

// A mark is Re, in ASCII or full-width letters, followed by an optional count (^n, [n] or (n)) and
// then a colon or >. Marks may repeat and may be surrounded by half-width or full-width spaces.
// Only all-upper or all-lower case forms count, and an incomplete mark leaves the title as it is.
INSTANTIATE_TEST_SUITE_P(
    Titles, TopicKeyTest,
    ::testing::Values(
        KeyCase{"Plain", kNewYear, kNewYear},
        KeyCase{"AsciiMark", "Re: " + kNewYear, kNewYear},
        KeyCase{"UpperAndLower", "RE:re>" + kNewYear, kNewYear},
        KeyCase{"Counted", "Re^2: Re[3]:Re(12)>" + kNewYear, kNewYear},
        KeyCase{"WideLetters", Sjis("Ｒｅ：ＲＥ：ｒｅ：") + kNewYear, kNewYear},
        KeyCase{"WideColonAfterAscii", Sjis("Re：　") + kNewYear, kNewYear},
        KeyCase{"LeadingAndTrailingSpaces", Sjis("　 Re:　") + kNewYear + Sjis(" 　 "), kNewYear},
        KeyCase{"MixedCaseIsNoMark", "rE: " + kNewYear, "rE: " + kNewYear},
        KeyCase{"ReWithoutColonIsTheTitle", "Report", "Report"},
        KeyCase{"UnclosedCount", "Re[2: x", "Re[2: x"},
        KeyCase{"CountWithoutDigits", "Re^: x", "Re^: x"},
        KeyCase{"OnlyMarks", "Re: RE: re:", ""},
        KeyCase{"Empty", "", ""},
        // A trailing 0x40 that ends a pair is no full-width space's end.
        KeyCase{"PairEndingIn40", Sjis("表") + "\x81\x40", Sjis("表")},
        KeyCase{"PairBeforeSpaceBytes", "\x88\x81\x40", "\x88\x81\x40"},
        // Half a full-width colon at the end: no mark, a defined key.
        KeyCase{"HalfWideColon", "Re\x81", "Re\x81"},
        KeyCase{"HalfWideR", "\x82", "\x82"}),
    [](const auto& c) { return std::string(c.param.Name); });

// --- The tallies against a literal reading of the rules -------------------

struct Message {
  MessageRecord Record;
  // The Shift-JIS title is kept beside the record, because Add takes it as a separate argument.
  std::string Title;
};

// Copies at most kUserIdBytes into an ID filled with zeros, so a shorter text is padded with zero
// bytes and a longer one is cut.
UserIdText Id(std::string_view text) {
  UserIdText id{};
  std::copy_n(text.begin(), std::min(text.size(), kUserIdBytes), id.begin());
  return id;
}

// Unlike Id, this pads with spaces to the full kHandleBytes. An empty name gives all spaces, and a
// longer one is cut.
HandleText Handle(std::string_view text) {
  HandleText handle{};
  std::fill_n(handle.begin(), kHandleBytes, ' ');
  std::copy_n(text.begin(), std::min(text.size(), kHandleBytes), handle.begin());
  return handle;
}

// Draws count records from a seeded generator. There are seven IDs; messages under ******** are
// flagged as sysop-deleted with zero characters, and about a tenth of the others are
// poster-deleted. Titles mix reply marks, trailing spaces and empty titles, so some topics merge
// and some messages drop out of topics.
std::vector<Message> RandomMessages(std::uint32_t seed, int count) {
  std::mt19937 random(seed);
  const auto pick = [&random](int low, int high) { return std::uniform_int_distribution<int>(low, high)(random); };
  static const std::vector<std::string> kIds = {"AAA00001", "BBB00002", "CCC00003", "DDD00004",
                                                "EEE00005", "FFF00006", "********"};
  static const std::vector<std::string> kHandles = {"taro", "hanako", "jiro  x", ""};
  const std::vector<std::string> titles = {"a", "Re: a", "RE:b", "b ", Sjis("Ｒｅ：a"), "Re:", "c", ""};
  std::vector<Message> messages;
  for (int i = 0; i < count; ++i) {
    Message m;
    const std::string& id = kIds[static_cast<std::size_t>(pick(0, static_cast<int>(kIds.size()) - 1))];
    m.Record.Number = i + 1;
    m.Record.UserId = Id(id);
    m.Record.Handle = Handle(kHandles[static_cast<std::size_t>(pick(0, 3))]);
    // Years across two decades and the century's turn, some impossible dates.
    m.Record.Year = static_cast<std::int8_t>(pick(0, 9) == 0 ? 0 : (pick(0, 1) == 0 ? pick(95, 99) : pick(0, 2)));
    m.Record.Month = static_cast<std::int8_t>(pick(0, 13));
    m.Record.Day = static_cast<std::int8_t>(pick(1, 30));
    m.Record.CharCount = id == "********" ? 0 : pick(0, 400);
    m.Record.Flags = id == "********" ? mfSysopDeleted : (pick(0, 9) == 0 ? mfPosterDeleted : mfNone);
    m.Title = titles[static_cast<std::size_t>(pick(0, static_cast<int>(titles.size()) - 1))];
    messages.push_back(std::move(m));
  }
  return messages;
}

// The rules read literally, over every message at once.
struct Literal {
  // Each counted message moves its ID's first month earlier, over the whole log and before the
  // range is applied, so a user seen only before the range is still known. Only messages inside
  // the range are then filed, either under their period or under the default Period when the plan
  // does not split.
  explicit Literal(const std::vector<Message>& messages, const HistoryPlan& plan) {
    for (const Message& m : messages) {
      if (StatusOf(m.Record) != MessageStatus::kCounted) continue;
      const std::optional<RealDate> date = RealDateOf(m.Record);
      const std::string id(View(m.Record.UserId));
      const Period month = Period::Of(date, By::kMonth);
      if (!firstMonth.contains(id) || month < firstMonth[id]) firstMonth[id] = month;
      if (!plan.Range.Contains(date)) continue;
      const Period of = plan.Split == By::kNone ? Period() : Period::Of(date, plan.Split);
      // The map iterates periods in the numeric order of Period::Key. The Lapsed check later
      // compares each period with the one before it in this order.
      In& in = periods[of.Key()];
      in.Chars[id] += m.Record.CharCount;
      in.Messages.push_back(&m);
    }
  }
  struct In {
    std::map<std::string, std::int64_t> Chars;
    std::vector<const Message*> Messages;
  };
  std::map<std::string, Period> firstMonth;
  std::map<std::uint32_t, In> periods;
};

// Computes Gini from its definition: the sum of absolute differences over all ordered pairs,
// divided by 2·n²·mean. It returns 0 when the total is zero, which covers an empty list. For {0,
// 10}: sum 20, n 2, mean 5, so 20 / (2·4·5) = 0.5.
double LiteralGini(const std::vector<std::int64_t>& x) {
  double sum = 0;
  double total = 0;
  for (const std::int64_t a : x) {
    total += static_cast<double>(a);
    for (const std::int64_t b : x) sum += std::abs(static_cast<double>(a - b));
  }
  if (total == 0) return 0;
  const double n = static_cast<double>(x.size());
  return sum / (2 * n * n * (total / n));
}

// Renders a day number as year-month-day without padding, or as empty when no real date was seen.
std::string Day(const std::optional<int>& day) {
  if (!day) return "";
  const RealDate d = DateOfDay(*day);
  return std::to_string(d.Year) + "-" + std::to_string(d.Month) + "-" + std::to_string(d.Day);
}

// The tables of one period, as strings to compare.
struct Tables {
  std::vector<std::string> Handles;
  std::vector<std::string> Topics;
  std::vector<std::string> Replies;  // each ID's messages in topics others started
  friend bool operator==(const Tables&, const Tables&) = default;
};

// Reads the tally's answers into strings. It gives each listed ID's handles in the order the tally
// returns them, every topic in TopicsByPosts order with the number of topics its starter began,
// and each ID's replies in topics others started, which is 0 for an ID absent from TopicShares.
Tables TablesOf(const PeopleTally& people, const std::vector<std::string>& ids) {
  Tables tables;
  for (const std::string& id : ids) {
    for (const HandleCount& h : people.HandlesOf(Id(id))) {
      // Last is written only when First exists, as on the literal side, so a handle with no dated
      // messages gives two empty fields.
      tables.Handles.push_back(id + "|" + std::string(h.Handle.data(), kHandleBytes) + "|" +
                               std::to_string(h.Posts) + "|" + Day(h.Dates.First) + "|" +
                               (h.Dates.First ? Day(h.Dates.Last) : ""));
    }
  }
  for (const TopicCount* t : people.TopicsByPosts()) {
    const PeopleTally::TopicShare share{people.TopicShares()[UserKey(t->Starter)]};
    tables.Topics.push_back(t->Key + "|" + std::string(View(t->Starter)) + "|" + std::to_string(t->Posts) + "|" +
                            std::to_string(t->Participants) + "|" + std::to_string(t->Chars) + "|" +
                            Day(t->Dates.First) + "|" + (t->Dates.First ? Day(t->Dates.Last) : "") + "|" +
                            std::to_string(share.Started));
  }
  const auto shares = people.TopicShares();
  for (const std::string& id : ids) {
    const auto found = shares.find(UserKey(Id(id)));
    tables.Replies.push_back(id + "|" + std::to_string(found == shares.end() ? 0 : found->second.Replies));
  }
  return tables;
}

// Builds the same tables from the raw messages. Handles come per ID in order of first use, with
// their count and range of days. Topics are grouped by TopicKey, and a message with an empty key
// is dropped. Replies are messages in topics whose first message has another ID.
Tables LiteralTables(const std::vector<const Message*>& messages, const std::vector<std::string>& ids) {
  Tables tables;
  for (const std::string& id : ids) {
    std::vector<std::string> order;
    std::map<std::string, std::vector<const Message*>> by;
    for (const Message* m : messages) {
      if (std::string(View(m->Record.UserId)) != id) continue;
      const std::string handle(m->Record.Handle.data(), kHandleBytes);
      if (!by.contains(handle)) order.push_back(handle);
      by[handle].push_back(m);
    }
    for (const std::string& handle : order) {
      std::optional<int> first;
      int last = 0;
      for (const Message* m : by[handle]) {
        if (const auto date = RealDateOf(m->Record)) {
          const int day = DayNumber(*date);
          if (!first || day < *first) first = day;
          last = std::max(last, day);
        }
      }
      tables.Handles.push_back(id + "|" + handle + "|" + std::to_string(by[handle].size()) + "|" + Day(first) +
                               "|" + (first ? Day(last) : ""));
    }
  }
  // Topics: in the order of their first message, then by posts, stably.
  std::vector<std::string> keys;
  std::map<std::string, std::vector<const Message*>> topics;
  for (const Message* m : messages) {
    const std::string key(TopicKey(m->Title));
    if (key.empty()) continue;
    if (!topics.contains(key)) keys.push_back(key);
    topics[key].push_back(m);
  }
  // The stable sort on post count keeps topics with equal counts in the order of their first
  // message.
  std::stable_sort(keys.begin(), keys.end(),
                   [&](const std::string& a, const std::string& b) { return topics[a].size() > topics[b].size(); });
  for (const std::string& key : keys) {
    const std::vector<const Message*>& in = topics[key];
    std::set<std::string> posters;
    std::int64_t chars = 0;
    std::optional<int> first;
    int last = 0;
    for (const Message* m : in) {
      posters.insert(std::string(View(m->Record.UserId)));
      chars += m->Record.CharCount;
      if (const auto date = RealDateOf(m->Record)) {
        const int day = DayNumber(*date);
        if (!first || day < *first) first = day;
        last = std::max(last, day);
      }
    }
    // A topic's starter is the ID of its first message in this period. started counts the topics
    // in this period whose first message has that same ID.
    const std::string starter(View(in.front()->Record.UserId));
    const auto started = std::count_if(keys.begin(), keys.end(), [&](const std::string& k) {
      return std::string(View(topics[k].front()->Record.UserId)) == starter;
    });
    tables.Topics.push_back(key + "|" + starter + "|" + std::to_string(in.size()) + "|" +
                            std::to_string(posters.size()) + "|" + std::to_string(chars) + "|" + Day(first) + "|" +
                            (first ? Day(last) : "") + "|" + std::to_string(started));
  }
  for (const std::string& id : ids) {
    std::int64_t replies = 0;
    // A user's own messages in a topic they started are never counted as replies, even when others
    // joined.
    for (const auto& [key, in] : topics) {
      if (std::string(View(in.front()->Record.UserId)) == id) continue;
      replies += std::count_if(in.begin(), in.end(),
                               [&](const Message* m) { return std::string(View(m->Record.UserId)) == id; });
    }
    tables.Replies.push_back(id + "|" + std::to_string(replies));
  }
  return tables;
}

struct PlanCase {
  const char* Name;
  By Split;
  DateRange Range;
};

class PeopleTallyTest : public ::testing::TestWithParam<PlanCase> {};

// One pass, and the same messages cut into logs and appended, against the
// literal reading: handles, topics and activity of every period.
TEST_P(PeopleTallyTest, MatchesTheLiteralRules) {
  const std::vector<std::string> ids = {"AAA00001", "BBB00002", "CCC00003", "DDD00004", "EEE00005", "FFF00006"};
  for (std::uint32_t seed = 1; seed <= 12; ++seed) {
    SCOPED_TRACE("seed " + std::to_string(seed));
    const std::vector<Message> messages = RandomMessages(seed, 300);
    // YearsAndMonths is on only when the plan does not split. Times are left out, and every people
    // table is requested so that each one is built for each period.
    HistoryPlan plan{.Split = GetParam().Split,
                     .Range = GetParam().Range,
                     .YearsAndMonths = GetParam().Split == By::kNone,
                     .Times = PostTimes::kLeftOut,
                     .People = PeoplePlan{.Handles = true, .Topics = true, .Activity = true, .Months = true}};
    HistoryTally once(plan);
    HistoryTally parts(plan);
    // part collects messages until a cut, is appended to parts, and then restarts. With i %
    // (seed·7) == 3, seed 1 cuts after messages 4, 11, 18 and so on, while larger seeds give
    // fewer, longer parts. Any remainder is appended after the loop.
    std::optional<HistoryTally> part;
    for (std::size_t i = 0; i < messages.size(); ++i) {
      once.Add(messages[i].Record, messages[i].Title);
      if (!part) part.emplace(plan);
      part->Add(messages[i].Record, messages[i].Title);
      if (i % (seed * 7) == 3) {
        parts.Append(std::move(*part));
        part.reset();
      }
    }
    if (part) parts.Append(std::move(*part));
    once.Rank();
    parts.Rank();

    const Literal literal(messages, plan);
    std::set<std::string> before;
    // Periods are walked in key order. before holds the IDs active in the previous period, so gone
    // is the set of IDs that wrote there but not here.
    for (const auto& [key, in] : literal.periods) {
      const Period period = Period::FromKey(key);
      SCOPED_TRACE(plan.Split == By::kNone ? std::string("whole") : period.Name());
      const Tables expected = LiteralTables(in.Messages, ids);
      for (const HistoryTally* tally : {&once, &parts}) {
        // Without a split, the whole-log tables come from People(); otherwise each period's tables
        // come from PeopleOf.
        const PeopleTally* people = plan.Split == By::kNone ? tally->People() : tally->PeopleOf(period);
        ASSERT_NE(people, nullptr);
        EXPECT_EQ(TablesOf(*people, ids), expected);
      }
      // Activity.
      std::vector<std::int64_t> chars;
      std::set<std::string> now;
      std::int64_t fresh = 0;
      for (const auto& [id, c] : in.Chars) {
        chars.push_back(c);
        now.insert(id);
        const Period first = literal.firstMonth.at(id);
        if (plan.Split == By::kNone) {
          // New unless a counted message of theirs is dated before the range.
          // (Named again: clang before 16 cannot capture a structured binding.)
          const std::string& user = id;
          const bool earlier = plan.Range.Since && std::any_of(messages.begin(), messages.end(), [&](const Message& m) {
                                 const auto d = RealDateOf(m.Record);
                                 return StatusOf(m.Record) == MessageStatus::kCounted &&
                                        std::string(View(m.Record.UserId)) == user && d && *d < *plan.Range.Since;
                               });
          fresh += earlier ? 0 : 1;
        } else if (plan.Split == By::kYear) {
          // By year, a user is new when the year of their first month is this period's year. A
          // user whose first month is unknown is new only in the unknown period.
          fresh += (first.IsUnknown() ? period.IsUnknown() : !period.IsUnknown() && first.FullYear() == period.FullYear()) ? 1 : 0;
        } else {
          // By month, a user is new exactly in the month of their first counted message.
          fresh += first == period ? 1 : 0;
        }
      }
      std::sort(chars.rbegin(), chars.rend());
      const std::int64_t total = std::accumulate(chars.begin(), chars.end(), std::int64_t{0});
      // The top tenth is rounded up as (n + 9) / 10, so 11 writers give 2 and 1 writer gives 1.
      // Its share of all characters is 0 when nobody wrote anything.
      const std::size_t top = (chars.size() + 9) / 10;
      const double share =
          total == 0 ? 0 : static_cast<double>(std::accumulate(chars.begin(), chars.begin() + static_cast<long>(top),
                                                               std::int64_t{0})) / static_cast<double>(total);
      std::vector<std::string> gone;
      std::set_difference(before.begin(), before.end(), now.begin(), now.end(), std::back_inserter(gone));
      for (const HistoryTally* tally : {&once, &parts}) {
        const ActivityFigures* figures = tally->Activity(plan.Split, period);
        ASSERT_NE(figures, nullptr);
        EXPECT_EQ(figures->Active, static_cast<std::int64_t>(now.size()));
        EXPECT_EQ(figures->New, fresh);
        // Returning is every active user who is not new.
        EXPECT_EQ(figures->Returning, figures->Active - fresh);
        // Lapsed compares one period with the one before it, so an unsplit plan must report zero.
        EXPECT_EQ(figures->Lapsed, plan.Split == By::kNone ? 0 : static_cast<std::int64_t>(gone.size()));
        EXPECT_NEAR(figures->Top10Share, share, 1e-12);
        EXPECT_NEAR(figures->Gini, LiteralGini(chars), 1e-12);
      }
      before = now;
    }
  }
}

INSTANTIATE_TEST_SUITE_P(
    Plans, PeopleTallyTest,
    ::testing::Values(PlanCase{"Whole", By::kNone, {}}, PlanCase{"ByYear", By::kYear, {}},
                      PlanCase{"ByMonth", By::kMonth, {}},
                      PlanCase{"WholeSince", By::kNone, DateRange{RealDate{1997, 6, 1}, std::nullopt}},
                      PlanCase{"ByYearInRange", By::kYear, DateRange{RealDate{1996, 1, 1}, RealDate{2001, 6, 30}}}),
    [](const auto& c) { return std::string(c.param.Name); });

// A source that hands a log over a few bytes at a time, as a pipe may: the
// reply marks and the long titles fall across its reads.
class Trickle final : public ByteSource {
 public:
  // Each Read hands out at most step bytes from the held string. Once at_ reaches the end, n is 0
  // and Read returns 0.
  Trickle(std::string bytes, std::size_t step) : ByteSource("trickle"), bytes_(std::move(bytes)), step_(step) {}
  std::size_t Read(char* into, std::size_t most) override {
    const std::size_t n = std::min({most, step_, bytes_.size() - at_});
    std::copy_n(bytes_.data() + at_, n, into);
    at_ += n;
    return n;
  }

 private:
  std::string bytes_;
  std::size_t step_;
  std::size_t at_ = 0;
};

// Tallies only topics and lists each key with its post count in TopicsByPosts order. The file read
// and every trickled read are compared in this form.
std::vector<std::string> TopicsRead(const LogInput& input) {
  HistoryPlan plan;
  plan.People.Topics = true;
  LogTally log = TallyLog(input, plan);
  std::vector<std::string> keys;
  for (const TopicCount* topic : log.History.People()->TopicsByPosts()) {
    keys.push_back(topic->Key + "|" + std::to_string(topic->Posts));
  }
  return keys;
}

// Titles of 255 bytes and more (a header line arrives in pieces of 255),
// titles of only marks, a half full-width colon at the line's end: the same
// keys whichever way the bytes come.
TEST(TopicReadingTest, KeysDoNotDependOnHowTheBytesCome) {
  const std::string longTitle = "Re: " + std::string(300, 'x');
  testing::LogBuilder log;
  log.LongHeader(1, "AAA00001", "a", longTitle).Body("b").Separator();
  log.LongHeader(2, "BBB00002", "b", "RE: " + std::string(300, 'x')).Body("b").Separator();
  log.LongHeader(3, "CCC00003", "c", "Re: re:").Body("b").Separator();
  log.LongHeader(4, "AAA00001", testing::SjisText{"a"}, testing::SjisText{"Re\x81"}).Body("b").Separator();
  log.LongHeader(5, "BBB00002", testing::SjisText{"b"}, testing::SjisText{"Re\x81"}).Body("b").Separator();
  const testing::TempFile file(log.Bytes());
  const std::vector<std::string> fromFile = TopicsRead(LogInput::File(file.path()));
  // The header line's first piece holds the title up to byte 255 of the line.
  const std::string kept = std::string(255 - kLongHeaderLayout.TitleColumn - 4, 'x');
  EXPECT_EQ(fromFile, (std::vector<std::string>{kept + "|2", "Re\x81|2"}));
  // Steps of 1, 3 and 7 split the marks and the half colon across reads, while 254 and 256 fall
  // just either side of the 255-byte pieces.
  for (const std::size_t step : {1U, 3U, 7U, 254U, 256U}) {
    LogInput trickled;
    // Source is a factory, so each read builds a fresh Trickle that holds its own string.
    trickled.Source = [&log, step] { return std::make_unique<Trickle>(log.Bytes(), step); };
    EXPECT_EQ(TopicsRead(trickled), fromFile) << step;
  }
}

struct ShareCase {
  const char* Name;
  std::vector<std::int64_t> Chars;
  double Top10;
  double Gini;
};

class ShareTest : public ::testing::TestWithParam<ShareCase> {};

// Both figures are checked to within 1e-12.
TEST_P(ShareTest, FiguresOfConcentration) {
  EXPECT_NEAR(Top10Share(GetParam().Chars), GetParam().Top10, 1e-12);
  EXPECT_NEAR(Gini(GetParam().Chars), GetParam().Gini, 1e-12);
}

// Equal writers give a Gini of 0 and a top share of 0.25, since one writer of four makes up the
// rounded-up top tenth. An empty or all-zero list gives 0 for both figures. With eleven writers,
// the top two hold 10 + 1 of the 20 characters.
INSTANTIATE_TEST_SUITE_P(
    Cases, ShareTest,
    ::testing::Values(ShareCase{"None", {}, 0, 0}, ShareCase{"AllZero", {0, 0, 0}, 0, 0},
                      ShareCase{"One", {5}, 1, 0}, ShareCase{"Equal", {3, 3, 3, 3}, 0.25, 0},
                      // One of two writes everything: |10-0| twice over 2·4·5.
                      ShareCase{"OneOfTwo", {0, 10}, 1, 0.5},
                      // Eleven posters: the top tenth rounded up is two.
                      ShareCase{"ElevenRoundUp", {1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 10}, 11.0 / 20.0,
                                (10.0 * 9 * 2) / (2.0 * 121 * (20.0 / 11))}),
    [](const auto& c) { return std::string(c.param.Name); });

}  // namespace
}  // namespace zunkaro
