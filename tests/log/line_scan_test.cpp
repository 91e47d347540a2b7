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

// The scan of `text` by one form, from a buffer of exactly its bytes.
std::vector<ScanBlock> ScanWith(ScanForm form, const std::string& text) {
  const std::vector<char> exact(text.begin(), text.end());
  LineScan scan;
  scan.Scan(exact.data(), exact.size(), form);
  return {scan.Blocks().begin(), scan.Blocks().end()};
}

// The first break from `from` within `limit`, byte by byte.
std::size_t PlainFindBreak(const std::string& text, std::size_t from, std::size_t limit) {
  for (std::size_t i = 0; i < limit; ++i) {
    const char c = text[from + i];
    if (c == '\0' || c == '\n' || c == '\r' || c == '\x1a') {
      return i;
    }
  }
  return limit;
}

// Whether a byte begins a double-byte character when a character begins at
// it. The byte after any other byte begins a character, as a header's title
// does after a space.
bool IsFirstOfTwo(char c) {
  const auto b = static_cast<unsigned char>(c);
  return (b >= 0x7F && b <= 0xA0) || b >= 0xE0;
}

// From every line start (the first byte, and each byte after a line
// feed), the scan finds the line's end as a byte-at-a-time search does, and
// counts a line that ends in a line feed, and with `tails` each of its
// tails that begins a character, as CountChars does.
void CheckLines(const std::string& text, bool tails) {
  LineScan scan;
  scan.Scan(text.data(), text.size());
  for (std::size_t start = 0; start < text.size();) {
    const std::size_t at = scan.FindBreak(start, text.size() - start);
    ASSERT_EQ(at, PlainFindBreak(text, start, text.size() - start)) << "line at " << start;
    const std::size_t lineFeed = text.find('\n', start);
    if (lineFeed == std::string::npos) {
      break;
    }
    if (start + at == lineFeed) {
      // A line the reader takes in place.
      const std::string line = text.substr(start, at + 1);
      for (std::size_t from = 0; from <= (tails ? line.size() : 0); ++from) {
        if (from != 0 && IsFirstOfTwo(line[from - 1])) {
          continue;
        }
        ASSERT_EQ(scan.Count(start + from, start + line.size()), CountChars(line.substr(from)))
            << "line at " << start << ", from " << from;
      }
    }
    start = lineFeed + 1;
  }
}

struct ScanCase {
  std::string Name;
  std::string Text;
  friend void PrintTo(const ScanCase& c, std::ostream* os) { *os << c.Name; }
};

class LineScanTest : public ::testing::TestWithParam<ScanCase> {};

// Every form gives the blocks of the byte-at-a-time one; and from every
// line start, the scan finds the line's end as a byte-at-a-time search does
// and counts the line and each of its tails as CountChars does.
TEST_P(LineScanTest, EveryFormAgreesWithTheLinesCountedOneByOne) {
  const std::string& text = GetParam().Text;
  const std::vector<ScanBlock> plain = ScanWith(&detail::ScanByteByByte, text);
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
  };
  // A full-width space, and a first byte before a line feed, across every
  // block boundary near the first two.
  for (const std::size_t at : {62UL, 63UL, 64UL, 126UL, 127UL}) {
    cases.push_back({"SpaceAt" + std::to_string(at), std::string(at, 'a') + "\x81\x40\n"});
    cases.push_back(
        {"SpaceAfterKanjiAt" + std::to_string(at), std::string(at - 1, 'a') + "\x88\x9f\x81\x40\n"});
    cases.push_back({"LeadBeforeLineFeedAt" + std::to_string(at),
                     std::string(at, 'a') + "\x82\n" + std::string(70, '\x82') + "\n"});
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
    const std::vector<ScanBlock> plain = ScanWith(&detail::ScanByteByByte, text);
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
