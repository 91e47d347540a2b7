// Reading a log in one pass (detection stops where its encoding is settled,
// and conversion rules on the rest) against the two-pass reference kept
// here: every byte fed to the detector first, then the whole log converted.
// Files and pipes alike, on logs that turn late: an invalid byte near the
// end, a character cut off at the end, noise in a Shift-JIS log.
#include <gtest/gtest.h>
#include <iconv.h>

#include <algorithm>
#include <random>
#include <string>

#include "support/log_builder.hpp"
#include "support/two_pass.hpp"

namespace zunkaro {
namespace {

using testing::LogBuilder;
using testing::OnePass;
using testing::PipeCalls;
using testing::TwoPass;

std::string Converted(const char* to, const std::string& sjis) {
  const iconv_t cd = iconv_open(to, "CP932");
  std::string out(sjis.size() * 4 + 16, '\0');
  char* from = const_cast<char*>(sjis.data());
  std::size_t fromLeft = sjis.size();
  char* into = out.data();
  std::size_t intoLeft = out.size();
  (void)iconv(cd, &from, &fromLeft, &into, &intoLeft);
  (void)iconv(cd, nullptr, nullptr, &into, &intoLeft);
  iconv_close(cd);
  out.resize(out.size() - intoLeft);
  return out;
}

TEST(OnePassTest, GivesTheTwoPassResultOnLogsThatTurnLate) {
  std::mt19937 random(23);
  const auto pick = [&random](std::size_t n) {
    return std::uniform_int_distribution<std::size_t>(0, n - 1)(random);
  };
  const char* const kTexts[] = {"こんにちは。", "漢字の多い文章です", "ﾊﾝｶｸ ｶﾀｶﾅ", "Hello", "①～－￥"};
  const char* const kEncodings[] = {"CP932", "UTF-8", "EUC-JP-MS", "ISO-2022-JP"};
  const std::string kNoise[] = {"\x80", "\xff", "\xfe", "\xf7<", "\xcf\xf4\r", "\x1b", "\x1b$B",
                                "\xe3\x81", "\xa4", "\xc3\xa9", "\x8e"};
  int turned = 0;
  int readTwice = 0;  // logs that turned after their encoding settled
  for (int round = 0; round < 160; ++round) {
    LogBuilder log;
    const std::size_t messages = 1 + pick(120);
    for (std::size_t i = 0; i < messages; ++i) {
      log.ShortHeader(static_cast<int>(i % 1000), "ABC0000" + std::to_string(pick(9)), "たろう",
                      kTexts[pick(std::size(kTexts))])
          .Body(kTexts[pick(std::size(kTexts))])
          .Separator();
    }
    std::string bytes = Converted(kEncodings[round % 4], log.Bytes());
    // Noise, mostly late, where detection has long stopped.
    for (std::size_t n = pick(3); n > 0; --n) {
      const std::size_t at = pick(4) == 0 ? pick(bytes.size() + 1) : bytes.size() - pick(bytes.size() / 8 + 1);
      bytes.insert(at, kNoise[pick(std::size(kNoise))]);
    }
    if (pick(4) == 0) bytes.resize(bytes.size() - pick(4));  // cut off, maybe in a character
    if (pick(8) == 0) std::replace(bytes.begin(), bytes.end(), '\n', '\r');
    const testing::Read reference = TwoPass(bytes);
    const testing::Read file = OnePass(bytes);
    ASSERT_EQ(file, reference) << "round " << round << ": " << reference.Why;
    ASSERT_LE(file.Reads, 2);
    readTwice += file.Reads == 2 ? 1 : 0;
    ASSERT_EQ(OnePass(bytes, PipeCalls()), reference) << "round " << round << " as a pipe";
    turned += reference.Found == Encoding::kShiftJis && round % 4 != 0 ? 1 : 0;
  }
  EXPECT_GE(turned, 10);  // logs in another encoding that noise turned back to Shift-JIS
  EXPECT_GE(readTwice, 10) << "of them read again";
}

// The reader stops at an end-of-file mark, but the bytes past it count
// against an encoding as much as those before it: a byte there that the
// encoding settled on does not allow turns the log back, as it does in two
// passes.
TEST(OnePassTest, ChecksTheBytesPastAnEndOfFileMark) {
  LogBuilder log;
  for (int i = 0; i < 40; ++i) {
    log.ShortHeader(i, "ABC00001", "たろう", "漢字の多い文章です").Body("こんにちは。").Separator();
  }
  for (const char* encoding : {"UTF-8", "EUC-JP-MS", "ISO-2022-JP"}) {
    const std::string bytes = Converted(encoding, log.Bytes());
    for (const std::string& rest : {std::string("\xff"), std::string("\xa4"), Converted(encoding, "あ")}) {
      const std::string marked = bytes.substr(0, bytes.size() / 2) + "\x1a" +
                                 bytes.substr(bytes.size() / 2) + rest;
      const testing::Read reference = TwoPass(marked);
      EXPECT_EQ(OnePass(marked), reference) << encoding << " then " << rest;
      EXPECT_EQ(OnePass(marked, PipeCalls()), reference) << encoding << " then " << rest << ", a pipe";
    }
  }
}

}  // namespace
}  // namespace zunkaro
