#include "log/line_scan.hpp"

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdio>
#include <ostream>
#include <random>
#include <string>
#include <vector>

#include "log/line_analysis.hpp"
#include "support/case_name.hpp"

namespace zunkaro {
namespace {

// Every form of the scan that this machine can run.
struct Form {
  const char* Name;
  ScanForm Scan;
};
const std::vector<Form>& Forms() {
  static const std::vector<Form> forms = [] {
    std::vector<Form> f{{"Chosen", detail::ChosenScan()}, {"ByteByByte", &detail::ScanByteByByte}};
#if defined(__SSE2__)
    f.push_back({"Sse2", &detail::ScanSse2});
#endif
#if defined(__x86_64__)
    if (detail::HasAvx2()) {
      f.push_back({"Avx2", &detail::ScanAvx2});
    } else {
      std::printf("(this processor has no AVX2: that form is built but not run)\n");
    }
    if (detail::HasAvx512Bw()) {
      f.push_back({"Avx512Bw", &detail::ScanAvx512Bw});
    } else {
      std::printf("(this processor has no AVX-512BW: that form is built but not run)\n");
    }
#endif
    return f;
  }();
  return forms;
}

// The scan of `text` by one form, from a buffer of exactly its bytes: its
// blocks and its stops.
struct Scanned {
  std::vector<ScanBlock> Blocks;
  std::vector<LineStop> Stops;
  friend bool operator==(const Scanned&, const Scanned&) = default;
};
Scanned ScanWith(ScanForm form, const std::string& text) {
  const std::vector<char> exact(text.begin(), text.end());
  LineScan scan;
  scan.Scan(exact.data(), exact.size(), form);
  return {{scan.Blocks().begin(), scan.Blocks().end()}, {scan.Stops().begin(), scan.Stops().end()}};
}

// Whether a byte begins a double-byte character when a character begins at
// it. The byte after any other byte begins a character, as a header's title
// does after a space.
bool IsFirstOfTwo(char c) {
  const auto b = static_cast<unsigned char>(c);
  return (b >= 0x7F && b <= 0xA0) || b >= 0xE0;
}

bool IsBreak(char c) { return c == '\0' || c == '\n' || c == '\r' || c == '\x1a'; }

// The stops are the breaks in order (but for the line feed of a CR LF and
// a NUL after a NUL) and then the end, each with the characters before it; and each line that
// begins at the start or after a line feed and ends in a line feed or CR LF
// counts as CountChars counts it as the reader gives it (the CR dropped):
// from its stops as the reader counts it, and with `tails` from each byte
// of it that begins a character.
void CheckLines(const std::string& text, bool tails) {
  LineScan scan;
  scan.Scan(text.data(), text.size());
  std::vector<std::size_t> breaks;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char before = i > 0 ? text[i - 1] : 'x';
    if (IsBreak(text[i]) && !(text[i] == '\n' && before == '\r') &&
        !(text[i] == '\0' && before == '\0')) {
      breaks.push_back(i);
    }
  }
  breaks.push_back(text.size());
  const auto stops = scan.Stops();
  ASSERT_EQ(stops.size(), breaks.size());
  for (std::size_t k = 0; k < stops.size(); ++k) {
    ASSERT_EQ(stops[k].At, breaks[k]);
    ASSERT_EQ(stops[k].CountedBefore, scan.CountedBefore(breaks[k]));
  }
  for (std::size_t start = 0, lineFeed = 0; (lineFeed = text.find('\n', start)) != text.npos;
       start = lineFeed + 1) {
    const LineStop& end = stops[scan.StopFrom(start, 0)];
    const bool crLf = end.At + 1 == lineFeed && text[end.At] == '\r';
    if (end.At != lineFeed && !crLf) {
      continue;  // a line the reader takes by other means
    }
    const std::string line = text.substr(start, end.At - start) + "\n";
    ASSERT_EQ(static_cast<std::int32_t>(end.CountedBefore - scan.CountedBefore(start)),
              CountChars(line))
        << "line at " << start;
    for (std::size_t from = 1; tails && from <= line.size(); ++from) {
      if (!IsFirstOfTwo(line[from - 1])) {
        ASSERT_EQ(scan.Count(start + from, start + line.size()), CountChars(line.substr(from)))
            << "line at " << start << ", from " << from;
      }
    }
  }
}

struct ScanCase {
  std::string Name;
  std::string Text;
  friend void PrintTo(const ScanCase& c, std::ostream* os) { *os << c.Name; }
};

class LineScanTest : public ::testing::TestWithParam<ScanCase> {};

// Every form gives the blocks and stops of the byte-at-a-time one; the
// stops are the breaks, and every line counts as CountChars counts it,
// whole and from each of its characters on.
TEST_P(LineScanTest, EveryFormAgreesWithTheLinesCountedOneByOne) {
  const std::string& text = GetParam().Text;
  const Scanned plain = ScanWith(&detail::ScanByteByByte, text);
  for (const Form& form : Forms()) {
    EXPECT_EQ(ScanWith(form.Scan, text), plain) << form.Name;
  }
  CheckLines(text, true);
}

std::vector<ScanCase> ScanCases() {
  std::vector<ScanCase> cases{
      {"Empty", ""},
      {"OneBlockExactly", std::string(63, 'a') + "\n"},
      {"FullWidthSpaces", "\x81\x40\x81\x40x\x81\x40\n\x81\x41\x40\x81\n"},
      {"LeadBeforeLineFeed", "ab\x82\n\x82\xa0\x82\n"},
      {"LeadRunsOfEveryParity", "\x82\x82\x82\x41\n\x82\x82\x82\x82\x41\n\xe0\xe0\xe0\n"},
      {"KanaAndControls", "\xb1\xb2\x01\x7f\x20\xa0\xdf\xe0\n"},
      {"Breaks", std::string("a\0b\rc\x1a" "d\r\n", 9)},
      {"CarriageReturnsAndLineFeeds", "a\r\r\nb\n\rc\r\n\r\n\n\r"},
  };
  // A full-width space, and a first byte before a line feed, across every
  // block boundary near the first two.
  for (const std::size_t at : {62UL, 63UL, 64UL, 126UL, 127UL}) {
    cases.push_back({"SpaceAt" + std::to_string(at), std::string(at, 'a') + "\x81\x40\n"});
    cases.push_back(
        {"SpaceAfterKanjiAt" + std::to_string(at), std::string(at - 1, 'a') + "\x88\x9f\x81\x40\n"});
    cases.push_back({"LeadBeforeLineFeedAt" + std::to_string(at),
                     std::string(at, 'a') + "\x82\n" + std::string(70, '\x82') + "\n"});
    cases.push_back({"CrLfAcrossBlocksAt" + std::to_string(at), std::string(at, 'a') + "\r\nb\r\n"});
    cases.push_back({"NulRunAcrossBlocksAt" + std::to_string(at),
                     std::string(at, 'a') + std::string(3, '\0') + "b\n" + std::string(130, '\0')});
  }
  return cases;
}

INSTANTIATE_TEST_SUITE_P(Table, LineScanTest, ::testing::ValuesIn(ScanCases()),
                         testing::CaseName());

// On random text of lines of Shift-JIS, with breaks and full-width spaces
// thick, every form agrees with the byte-at-a-time one, and the breaks and
// counts of every line agree with the plain ones, also after lines that the
// reader takes by other means.
TEST(LineScanRandomTest, EveryFormAgreesWithTheLinesCountedOneByOne) {
  std::mt19937 random(11);
  const std::string kBytes = std::string("\n\n\r\x1a\0", 5) + "\x81\x40\x82\xa0\xe0\x9f\x7f \x01z";
  for (int round = 0; round < 3000; ++round) {
    const auto size = std::uniform_int_distribution<std::size_t>(0, 400)(random);
    const int breakEvery = round % 3 == 0 ? 8 : 120;
    std::string text(size, 'a');
    for (char& c : text) {
      const auto pick = std::uniform_int_distribution<int>(0, breakEvery)(random);
      c = pick < 5 ? kBytes[static_cast<std::size_t>(pick)]
                   : kBytes[5 + static_cast<std::size_t>(pick) % (kBytes.size() - 5)];
    }
    const Scanned plain = ScanWith(&detail::ScanByteByByte, text);
    for (const Form& form : Forms()) {
      ASSERT_EQ(ScanWith(form.Scan, text), plain) << form.Name << " round " << round;
    }
    SCOPED_TRACE("round " + std::to_string(round));
    CheckLines(text, false);
    if (::testing::Test::HasFatalFailure()) {
      return;
    }
  }
}

}  // namespace
}  // namespace zunkaro
