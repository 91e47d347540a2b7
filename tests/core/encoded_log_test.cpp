// Logs in other encodings and with other line ends: each gives the report of
// its Shift-JIS original; bytes that fit no other encoding are analysed as
// Shift-JIS, as always.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cerrno>
#include <memory>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "io/log_error.hpp"
#include "support/analyse_log.hpp"
#include "support/case_name.hpp"
#include "support/collect_messages.hpp"
#include "support/encoded_logs.hpp"
#include "support/log_builder.hpp"
#include "support/two_pass.hpp"

namespace zunkaro {
namespace {

using testing::LogBuilder;
using testing::ReadFileBytes;
using testing::Sjis;
using testing::TempFile;

using testing::Analysed;

LogInput InputOf(const std::filesystem::path& path, std::optional<Encoding> forced) {
  LogInput input = LogInput::File(path);
  input.Forced = forced;
  return input;
}

Analysed AnalyseFile(const std::filesystem::path& path, std::optional<Encoding> forced = {}) {
  return testing::AnalyseLog(InputOf(path, forced));
}

Analysed AnalyseBytes(const std::string& bytes, std::optional<Encoding> forced = {}) {
  const TempFile file(bytes);
  return AnalyseFile(file.path(), forced);
}

// A log of the code-page-932 characters that conversions most often get
// wrong: NEC special characters, the signs whose Unicode forms differ
// between converters, half-width katakana and the yen-or-backslash byte.
std::string SymbolsLog() {
  LogBuilder log;
  log.CrLf()
      .ShortHeader(1, "ABC00001", "①ｱｲｳ", "～－¬‖＼")
      .Body("㈱Ⅰ〓∵≒ \\~ ﾊﾝｸﾞﾘｰ")
      .Separator()
      .LongHeader(2, "XYZ12345", "ﾋｰﾛｰ", "Re: ①")
      .Body("こんにちは。");
  return log.Bytes();
}

struct OurLog {
  const char* Name;
  std::string Bytes;
};

std::vector<OurLog> OurLogs() {
  return {{"worked-example", ReadFileBytes(ZUNKARO_FIXTURES "/worked-example.log")},
          {"sample", ReadFileBytes(ZUNKARO_SAMPLES "/sample.log")},
          {"symbols", SymbolsLog()}};
}

class EncodedLogTest : public ::testing::TestWithParam<testing::Route> {};

TEST_P(EncodedLogTest, GivesTheReportOfItsShiftJisOriginal) {
  int carried = 0;
  for (const OurLog& log : OurLogs()) {
    SCOPED_TRACE(log.Name);
    const std::optional<std::string> converted = testing::Convert(GetParam(), log.Bytes);
    if (!converted) {
      // iconv refuses what its target cannot hold: NEC special characters in
      // SHIFT_JIS, full-width signs in ISO-2022-JP-3.
      EXPECT_STREQ(log.Name, "symbols");
      continue;
    }
    ++carried;
    const Analysed original = AnalyseBytes(log.Bytes);
    const Analysed read = AnalyseBytes(*converted);
    EXPECT_EQ(read.Input.Found, GetParam().Gives);
    EXPECT_FALSE(read.Input.CloseCall) << read.Input.Why;
    EXPECT_EQ(read.Input.Substituted.Count, 0u);
    EXPECT_EQ(read.Records, original.Records);
    EXPECT_EQ(read.Report, original.Report);
    EXPECT_EQ(read.Reading.LinesRead, original.Reading.LinesRead);
    EXPECT_EQ(read.HeaderLines, original.HeaderLines);
  }
  EXPECT_GE(carried, 2);
}

INSTANTIATE_TEST_SUITE_P(Routes, EncodedLogTest, ::testing::ValuesIn(testing::Routes()),
                         testing::CaseName{});

// A log longer than the piece looked at first, in UTF-8: followed to its
// end, then read again from its start.
TEST(EncodedLogTest, LongLogIsReadAgainFromItsStart) {
  LogBuilder log;
  for (int i = 0; i < 3000; ++i) {
    log.ShortHeader(i % 1000, "ABC0000" + std::to_string(i % 7), "たろう", "はじめまして")
        .Body("こんにちは。")
        .Separator();
  }
  const Analysed original = AnalyseBytes(log.Bytes());
  const Analysed read = AnalyseBytes(*testing::Convert(testing::Routes()[0], log.Bytes()));
  ASSERT_GT(log.Bytes().size(), std::size_t{1} << 18);
  EXPECT_EQ(read.Input.Found, Encoding::kUtf8);
  EXPECT_EQ(read.Records, original.Records);
  EXPECT_EQ(read.Report, original.Report);
}

struct DetectCase {
  const char* Name;
  std::string Bytes;
  Encoding Found;
  bool CloseCall;
  friend void PrintTo(const DetectCase& c, std::ostream* os) { *os << c.Name; }
};

class DetectionTest : public ::testing::TestWithParam<DetectCase> {};

TEST_P(DetectionTest, Finds) {
  const Analysed read = AnalyseBytes(GetParam().Bytes);
  EXPECT_EQ(read.Input.Found, GetParam().Found) << read.Input.Why;
  EXPECT_EQ(read.Input.CloseCall, GetParam().CloseCall) << read.Input.Why;
  EXPECT_FALSE(read.Input.Why.empty());
}

std::string RandomBytes(std::size_t n) {
  std::mt19937 random(99);
  std::string bytes(n, '\0');
  for (char& c : bytes) c = static_cast<char>(random());
  return bytes;
}

INSTANTIATE_TEST_SUITE_P(
    Logs, DetectionTest,
    ::testing::Values(
        DetectCase{"Empty", "", Encoding::kShiftJis, false},
        DetectCase{"PureAscii", "001/001   ABC00001  Taro              Hi\n", Encoding::kShiftJis,
                   false},
        DetectCase{"ByteOrderMarkAlone", "\xef\xbb\xbf", Encoding::kUtf8, false},
        // "ﾋｰﾛｰ" in Shift-JIS is also two letters of UTF-8, neither Japanese.
        DetectCase{"HalfWidthHeroIsAlsoUtf8", "\xcb\xb0\xdb\xb0\n", Encoding::kShiftJis, true},
        // Half-width katakana in Shift-JIS read two by two are EUC-JP kanji.
        DetectCase{"HalfWidthKatakanaIsAlsoEucJp", Sjis("ﾊﾝｸﾞﾘｰ ﾓﾃﾞﾑ\n"), Encoding::kShiftJis,
                   true},
        DetectCase{"Utf8Japanese", "\xe3\x81\x93\xe3\x82\x93\n", Encoding::kUtf8, false},
        DetectCase{"Utf8CutOffInACharacter", "\xe3\x81\x93\xe3\x82", Encoding::kUtf8, false},
        DetectCase{"EucJpHiragana", "\xa4\xb3\xa4\xf3\xa4\xcb\xa4\xc1\xa4\xcf\n", Encoding::kEucJp,
                   false},
        DetectCase{"Iso2022Jp", "\x1b$B$3$s\x1b(B\n", Encoding::kIso2022Jp, false},
        DetectCase{"Iso2022JpKatakana", "\x1b(I1\x1b(B\n", Encoding::kIso2022Jp, false},
        DetectCase{"Iso2022JpTruncatedEscape", "\x1b$B$3$s\x1b(", Encoding::kIso2022Jp, false},
        DetectCase{"UnknownEscapeIsNoIso2022Jp", "\x1b$B$3$s\x1b(Z\n", Encoding::kShiftJis, false},
        DetectCase{"AsciiEscapesOnly", "\x1b(Babc\n", Encoding::kShiftJis, false},
        DetectCase{"NulBytes", std::string(1000, '\0'), Encoding::kShiftJis, false},
        // Shift-JIS with one invalid pair, whose kana read two by two as
        // one or two EUC-JP kanji: too little to outweigh the invalid pair.
        DetectCase{"NoiseAfterKana", ReadFileBytes(ZUNKARO_FIXTURES "/noise-after-kana.log"),
                   Encoding::kShiftJis, true},
        DetectCase{"NoiseInHandle", ReadFileBytes(ZUNKARO_FIXTURES "/noise-in-handle.log"),
                   Encoding::kShiftJis, true},
        // Six EUC-JP characters, one of them a kana, to one invalid pair
        // (0xFE, as Shift-JIS) win, with less than a fifth of kana.
        DetectCase{"EucJpOutweighsOneInvalidPair",
                   "\xb0\xa1\xb0\xa2\xb0\xa3\xb0\xa4\xa4\xa2\xb0\xfe\n", Encoding::kEucJp, false},
        DetectCase{"EucJpShortOfOutweighing", "\xb0\xa1\xb0\xa2\xb0\xfe\n", Encoding::kShiftJis,
                   true},
        // Kanji alone are what Shift-JIS half-width katakana read two by two
        // give: without a kana they outweigh no invalid pair.
        DetectCase{"EucJpKanjiAloneOutweighNothing", "\xb0\xa1\xb0\xa2\xb0\xa3\xb0\xfe\n",
                   Encoding::kShiftJis, true},
        DetectCase{"KatakanaHandleWithBrokenPair", testing::KatakanaHandleWithBrokenPair(),
                   Encoding::kShiftJis, true},
        // Escape sequences, then a byte ISO-2022-JP does not allow: Shift-JIS,
        // said in a warning (below).
        DetectCase{"Iso2022JpWithDelete", testing::Iso2022JpWithDelete(), Encoding::kShiftJis, false},
        // "｡ЯЯ" in UTF-8, cut off as EUC-JP at its end, read two by two is
        // EUC-JP with Japanese punctuation: bytes valid as UTF-8 are never
        // handed to EUC-JP.
        DetectCase{"Utf8IsNeverEucJp", "\xef\xbd\xa1\xd0\xaf\xd0\xaf", Encoding::kShiftJis, true},
        DetectCase{"RandomBytes", RandomBytes(1 << 16), Encoding::kShiftJis, false}),
    testing::CaseName{});

// What the close calls and the broken ISO-2022-JP say, read in one pass as
// in two.
TEST(DetectionTest, FaultsAreSaid) {
  const std::string katakana = testing::KatakanaHandleWithBrokenPair();
  ASSERT_EQ(katakana.size(), 120U);
  const Analysed read = AnalyseBytes(katakana);
  EXPECT_EQ(read.Input.Warning,
            "read as Shift-JIS, a close call: the bytes are valid EUC-JP too, but only 0 of its 6 "
            "two-byte characters would be kana or Japanese punctuation, and without one they do "
            "not outweigh 1 invalid Shift-JIS pair; --encoding=euc-jp reads it as EUC-JP");
  EXPECT_EQ(read.Report, AnalyseBytes(katakana, Encoding::kShiftJis).Report);
  const std::string iso = testing::Iso2022JpWithDelete();
  const Analysed broken = AnalyseBytes(iso);
  EXPECT_EQ(broken.Input.Warning,
            "read as Shift-JIS: ISO-2022-JP escape sequences were found, but the bytes are not "
            "valid ISO-2022-JP at line 3 (byte offset " +
                std::to_string(iso.find('\x7f')) + ")");
  EXPECT_THAT(broken.Input.Why, ::testing::StartsWith("ISO-2022-JP escape sequences were found"));
  for (const std::string& bytes : {katakana, iso}) {
    EXPECT_EQ(testing::OnePass(bytes), testing::TwoPass(bytes));
  }
}

// Forced encodings take the log as it is said to be, and a sequence that
// the encoding does not allow is an error naming its line and byte offset.
struct ForcedCase {
  const char* Name;
  std::string Bytes;
  Encoding Forced;
  std::string Reason;  // empty: no error
  friend void PrintTo(const ForcedCase& c, std::ostream* os) { *os << c.Name; }
};

class ForcedEncodingTest : public ::testing::TestWithParam<ForcedCase> {};

TEST_P(ForcedEncodingTest, ReadsOrRefuses) {
  const TempFile file(GetParam().Bytes);
  if (GetParam().Reason.empty()) {
    const Analysed read = AnalyseFile(file.path(), GetParam().Forced);
    EXPECT_TRUE(read.Input.Forced);
    EXPECT_EQ(read.Input.Found, GetParam().Forced);
    return;
  }
  try {
    (void)testing::AnalyseLog(InputOf(file.path(), GetParam().Forced));
    FAIL() << "read without an error";
  } catch (const LogError& error) {
    EXPECT_EQ(error.path(), file.path());
    EXPECT_EQ(error.reason(), GetParam().Reason);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Logs, ForcedEncodingTest,
    ::testing::Values(
        ForcedCase{"ShiftJisTakesAnyBytes", RandomBytes(1000), Encoding::kShiftJis, ""},
        ForcedCase{"Utf8ReadsAsciiToo", "abc\n", Encoding::kUtf8, ""},
        ForcedCase{"InvalidUtf8", "ok\nab\x82\xa0\n", Encoding::kUtf8,
                   "invalid UTF-8 at line 2, byte offset 5"},
        ForcedCase{"Utf8CutOffAtTheEnd", "ok\n\xe3\x81", Encoding::kUtf8,
                   "incomplete UTF-8 character at the end of the log at line 2, byte offset 3"},
        ForcedCase{"InvalidEucJp", "\xa4\xa2\n\x82\xa0", Encoding::kEucJp,
                   "invalid EUC-JP at line 2, byte offset 3"},
        ForcedCase{"EightBitsInIso2022Jp", "a\n\x82\xa0", Encoding::kIso2022Jp,
                   "invalid ISO-2022-JP: a byte above 0x7F at line 2, byte offset 2"},
        ForcedCase{"UnknownEscape", "\x1b$Z", Encoding::kIso2022Jp,
                   "unknown ISO-2022-JP escape sequence at line 1, byte offset 2"},
        ForcedCase{"TruncatedEscape", "a\n\x1b$B$3$s\x1b(", Encoding::kIso2022Jp,
                   "incomplete ISO-2022-JP character or escape sequence at the end of the log "
                   "at line 2, byte offset 9"}),
    testing::CaseName{});

TEST(EncodedLogTest, CharacterWithoutShiftJisFormBecomesGeta) {
  // "é" and an emoji have no code-page-932 form; each counts one, as 〓.
  LogBuilder log;
  log.ShortHeader(1, "ABC00001", "Taro", "Hi").Body("x");
  const std::string sjis = log.Bytes();
  const std::string utf8 = *testing::Convert(testing::Routes()[0], sjis);
  const Analysed read = AnalyseBytes(utf8 + "\xe3\x81\x82\n" + "\xc3\xa9\xf0\x9f\x98\x80\n");
  const Analysed expected = AnalyseBytes(sjis + Sjis("あ") + "\n" + Sjis("〓〓") + "\n");
  EXPECT_EQ(read.Records, expected.Records);
  EXPECT_EQ(read.Input.Substituted.Count, 2u);
  EXPECT_EQ(read.Input.Substituted.Lines, (std::vector<std::int64_t>{5}));
}

TEST(EncodedLogTest, LogCutOffInACharacterEndsInGeta) {
  const Analysed read = AnalyseBytes("\xe3\x81\x82\n\xe3\x81");
  EXPECT_EQ(read.Input.Found, Encoding::kUtf8);
  EXPECT_EQ(read.Input.Substituted.Count, 1u);
  EXPECT_EQ(read.Input.Substituted.Lines, (std::vector<std::int64_t>{2}));
}

TEST(EncodedLogTest, ShiftJisLogsReadExactlyAsBefore) {
  // No line feed and no carriage return: nothing changes; a carriage return
  // among line feeds is dropped as before.
  for (const std::string& bytes : {std::string("abc"), Sjis("日付\r\n") + "a\rb\n"}) {
    const TempFile file(bytes);
    ReadingNotes direct;
    (void)testing::CollectMessages(file.path(), &direct);
    const Analysed read = AnalyseFile(file.path());
    EXPECT_EQ(read.Reading.LinesRead, direct.LinesRead);
    EXPECT_FALSE(read.Input.CarriageReturnLineEnds);
  }
}

}  // namespace
}  // namespace zunkaro
