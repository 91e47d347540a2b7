/*
 * Writes synthetic forum logs from a seed. GenerateLog writes one file of 65000 messages whose
 * User-IDs, titles and body sizes follow a LogShape. GenerateArchive writes a folder of monthly
 * logs in which users join, post for a time and leave. Every random choice comes from one mt19937
 * seeded by the caller and drawn in a fixed order, so the same arguments give the same bytes. Text
 * comes from pools that TextPools builds once; each message is built in a LogBuilder, then LogFile
 * appends its bytes, counts them and clears the builder for the next message.
 */
#include "log_generator.hpp"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <random>
#include <stdexcept>
#include <string>
#include <vector>

#include "support/log_builder.hpp"

namespace zunkaro::bench {
namespace {

using testing::Date;
using testing::LogBuilder;
using testing::Sjis;
using testing::SjisText;

// Message count of every GenerateLog file, whatever the shape; it is also returned as Messages.
constexpr std::int32_t kMessages = 65000;

struct Pools {
  std::vector<std::string> Handles;
  std::vector<std::string> Titles;
  std::vector<std::string> Lines;  // body lines of various lengths
};

// Built on the first call (a function-local static, so it is initialised once even across
// threads). The tie-heavy shape reads Lines[0] to Lines[2], and the long shape reads Lines.back().
const Pools& TextPools() {
  static const Pools pools = [] {
    Pools p;
    for (const char* h : {"たぬき", "みやざき", "ﾊﾝｸﾞﾘｰ", "さくら", "あべ", "NEKO-san", "ゆきだるま",
                          "Kappa", "きつね", "ＳＹＳＴＥＭ", "ぽち", "たろう"}) {
      p.Handles.push_back(Sjis(h));
    }
    for (const char* t : {"はじめまして", "Re: はじめまして", "ﾓﾃﾞﾑの話", "年末のオフ会",
                          "Re: 年末のオフ会", "発言者削除", "ログ整理", "質問です"}) {
      p.Titles.push_back(Sjis(t));
    }
    for (const char* l : {"雑談会議室に初めて書き込みます。", "よろしくお願いします。",
                          "２８．８ｋのﾓﾃﾞﾑを買いました。速いです。", "See you!",
                          "テレホーダイの時間が待ち遠しい。今日は早く帰れそうです。",
                          "参加します！　場所は駅前の喫茶店ですね。",
                          "ＰＣ－９８からつないでいます。ログを取るのに時間がかかります。",
                          "ok"}) {
      p.Lines.push_back(Sjis(l));
    }
    // A long line of about 200 bytes, for long bodies.
    std::string longLine;
    while (longLine.size() < 190) longLine += Sjis("あいうえおかきくけこ");
    // Must stay the last entry, because the long shape takes pools.Lines.back().
    p.Lines.push_back(longLine);
    return p;
  }();
  return pools;
}

class LogFile {
 public:
  explicit LogFile(const std::filesystem::path& path)
      : path_(path), file_(std::fopen(path.c_str(), "wb")) {
    if (file_ == nullptr) Fail();
    // One MiB of full buffering, set before any I/O as setvbuf requires, so the many small
    // per-message writes reach the file in large blocks.
    std::setvbuf(file_, nullptr, _IOFBF, std::size_t{1} << 20);
  }
  ~LogFile() {
    if (file_ != nullptr) std::fclose(file_);
  }
  LogFile(const LogFile&) = delete;
  LogFile& operator=(const LogFile&) = delete;

  // Clearing the builder after each write keeps it to one message's bytes. A short write throws
  // with errno's text.
  void Write(LogBuilder& log) {
    const std::string& bytes = log.Bytes();
    if (std::fwrite(bytes.data(), 1, bytes.size(), file_) != bytes.size()) Fail();
    written_ += bytes.size();
    log.Clear();
  }

  // file_ is nulled before fclose, so the destructor cannot close the stream a second time, even
  // when Fail throws.
  std::uint64_t Close() {
    std::FILE* file = file_;
    file_ = nullptr;
    if (std::fclose(file) != 0) Fail();
    return written_;
  }

 private:
  [[noreturn]] void Fail() const {
    throw std::runtime_error(path_.string() + ": " + std::strerror(errno));
  }

  std::filesystem::path path_;
  std::FILE* file_;
  std::uint64_t written_ = 0;
};

// Example: n = 123456 gives n / 100000 = 1, so the letters are A, A, B and the digits are 23456,
// making "AAB23456". id holds 8 characters and the terminator.
std::string UserId(std::uint32_t n) {
  // Three letters and five digits, from a number below 26^3 * 10^5.
  char id[9];
  std::snprintf(id, sizeof id, "%c%c%c%05u", 'A' + static_cast<int>(n / 100000 / 676 % 26),
                'A' + static_cast<int>(n / 100000 / 26 % 26), 'A' + static_cast<int>(n / 100000 % 26),
                n % 100000);
  return id;
}

}  // namespace

std::string_view ShapeName(LogShape shape) noexcept {
  switch (shape) {
    case LogShape::kTypical:
      return "typical";
    case LogShape::kWorstCase:
      return "worst-case";
    case LogShape::kTieHeavy:
      return "tie-heavy";
    case LogShape::kLong:
      return "long";
  }
  return "?";
}

GeneratedLog GenerateLog(LogShape shape, std::uint32_t seed, const std::filesystem::path& path) {
  const Pools& pools = TextPools();
  std::mt19937 random(seed);
  const auto pick = [&random](std::size_t n) {
    return static_cast<std::size_t>(std::uniform_int_distribution<std::size_t>(0, n - 1)(random));
  };
  // Users for the typical log: a few talk a lot, most a little.
  std::vector<std::uint32_t> people(800);
  // 26^3 * 100000 = 1757600000, which fits in uint32.
  for (auto& p : people) p = static_cast<std::uint32_t>(pick(26 * 26 * 26 * 100000u));

  LogFile file(path);
  LogBuilder log;
  log.CrLf();
  log.Body(SjisText{Sjis("＊＊＊ ベンチマーク用ログ ＊＊＊")});
  for (std::int32_t i = 0; i < kMessages; ++i) {
    std::string id;
    std::size_t lines = 0;
    switch (shape) {
      case LogShape::kTypical: {
        // The smaller of two uniform picks favours low indices, so the first entries of people
        // post most often.
        const std::size_t who = std::min(pick(people.size()), pick(people.size()));
        id = UserId(people[who]);
        lines = 1 + pick(6);
        break;
      }
      case LogShape::kWorstCase:
        // i * 7919 stays below 65000 * 7919 = 514735000, inside the ID range, and differs for each
        // i, so no two messages share a User-ID.
        id = UserId(static_cast<std::uint32_t>(i) * 7919u);
        lines = 1 + pick(6);
        break;
      case LogShape::kTieHeavy:
        // 13000 users of 5 posts each, all with bodies of the same few sizes.
        id = UserId(static_cast<std::uint32_t>(i % 13000));
        // User u = i % 13000 posts five times, always with 1 + u % 3 lines. Together with the
        // fixed title and Lines[l], many users end up with equal tallies.
        lines = 1 + (static_cast<std::size_t>(i) % 13000) % 3;
        break;
      case LogShape::kLong:
        id = UserId(people[pick(people.size())]);
        lines = 80 + pick(8);
        break;
    }
    // This draw comes after the shape's draws, so changing their order changes every later message
    // for a given seed.
    if (pick(200) == 0) id = "********";
    // Years 97 to 99, and days only up to 28, so every month gives a valid date.
    const Date date{97 + static_cast<int>(pick(3)), 1 + static_cast<int>(pick(12)),
                    1 + static_cast<int>(pick(28)), static_cast<int>(pick(24)),
                    static_cast<int>(pick(60))};
    const bool tie = shape == LogShape::kTieHeavy;
    const SjisText handle{pools.Handles[pick(pools.Handles.size())]};
    const SjisText title{tie ? pools.Titles[0] : pools.Titles[pick(pools.Titles.size())]};
    // The first 1000 messages use short headers and the rest use long ones.
    if (i < 1000) {
      log.ShortHeader(i, id, handle, title, date);
    } else {
      log.LongHeader(i, id, handle, title, date);
    }
    for (std::size_t l = 0; l < lines; ++l) {
      // Long bodies are 80 to 87 copies of the roughly 200-byte last line.
      const std::string& line = shape == LogShape::kLong ? pools.Lines.back()
                                : tie                    ? pools.Lines[l]
                                                         : pools.Lines[pick(pools.Lines.size())];
      log.Body(SjisText{line});
    }
    log.Separator();
    file.Write(log);
  }
  return {file.Close(), kMessages};
}

GeneratedLog GenerateArchive(std::uint32_t seed, std::uint32_t users, std::uint32_t logs,
                             std::uint32_t messagesPerLog, const std::filesystem::path& dir) {
  constexpr std::uint32_t kMostMonths = 1200;  // 1970 to 2069: the years a log's date can name
  constexpr std::uint32_t kMonthsPerYear = 12;
  // A logs count of 0 or above 1200, or a users count of 0, throws before any file is made.
  if (logs == 0 || logs > kMostMonths || users == 0) {
    throw std::runtime_error("an archive needs 1 to 1200 logs and at least one user");
  }
  const Pools& pools = TextPools();
  std::mt19937 random(seed);
  const auto pick = [&random](std::size_t n) {
    return static_cast<std::size_t>(std::uniform_int_distribution<std::size_t>(0, n - 1)(random));
  };
  // Each user's first month and the month after its last; the users in
  // order of their first month, so that the active ones of a month are found
  // in one sweep.
  struct Member {
    std::uint32_t First;
    std::uint32_t End;
    std::uint32_t Id;
  };
  std::vector<Member> members(users);
  for (std::uint32_t u = 0; u < users; ++u) {
    // First month falls in [0, logs). The stay lasts 12 to 72 months and is cut off at logs.
    const auto first = static_cast<std::uint32_t>(pick(logs));
    const auto months = static_cast<std::uint32_t>(kMonthsPerYear + pick(5 * kMonthsPerYear + 1));
    // Distinct User-IDs: a different number for each user.
    members[u] = {first, std::min(logs, first + months), u * 7919u + 13u};
  }
  // Sorting by First lets each month's newcomers be taken by advancing joined from where it
  // stopped.
  std::ranges::sort(members, {}, &Member::First);

  std::filesystem::create_directories(dir);
  GeneratedLog made;
  LogBuilder log;
  std::vector<std::uint32_t> active;
  std::size_t joined = 0;  // members whose first month has come
  for (std::uint32_t month = 0; month < logs; ++month) {
    // Members from newcomers up to the updated joined are the ones whose first month is this
    // month.
    const std::size_t newcomers = joined;
    while (joined < members.size() && members[joined].First == month) ++joined;
    active.clear();
    for (std::size_t m = 0; m < joined; ++m) {
      // Newcomers are active too, since End is at least First + 12, or logs.
      if (members[m].End > month) active.push_back(static_cast<std::uint32_t>(m));
    }
    // Example: month 13 gives 1971 and February, so the file is 1971-02.log and Date gets year 71.
    const int year = static_cast<int>(1970 + month / kMonthsPerYear);
    const int monthOfYear = static_cast<int>(1 + month % kMonthsPerYear);
    char name[32];
    std::snprintf(name, sizeof name, "%04d-%02d.log", year, monthOfYear);
    LogFile file(dir / name);
    log.CrLf();
    log.Body(SjisText{Sjis("＊＊＊ ベンチマーク用ログ ＊＊＊")});
    // At least one message per newcomer, so each user posts in its first month. For example, 70
    // newcomers and messagesPerLog = 50 give 70 messages.
    const std::size_t count = std::max<std::size_t>(messagesPerLog, joined - newcomers);
    for (std::size_t i = 0; i < count; ++i) {
      // The newcomers first, then anyone active.
      const std::size_t who = newcomers + i < joined ? newcomers + i : active[pick(active.size())];
      const Date date{year % 100, monthOfYear, 1 + static_cast<int>(pick(28)),
                      static_cast<int>(pick(24)), static_cast<int>(pick(60))};
      log.LongHeader(static_cast<int>(i), UserId(members[who].Id),
                     SjisText{pools.Handles[pick(pools.Handles.size())]},
                     SjisText{pools.Titles[pick(pools.Titles.size())]}, date);
      const std::size_t lines = 1 + pick(4);
      for (std::size_t l = 0; l < lines; ++l) {
        log.Body(SjisText{pools.Lines[pick(pools.Lines.size())]});
      }
      log.Separator();
      file.Write(log);
    }
    made.Bytes += file.Close();
    made.Messages += static_cast<std::int32_t>(count);
  }
  return made;
}

}  // namespace zunkaro::bench
