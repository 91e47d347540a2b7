#include "export/line_format.hpp"

#include <gtest/gtest.h>

#include <cinttypes>
#include <cstdio>
#include <limits>
#include <string>
#include <vector>

namespace zunkaro {
namespace {

// What printf makes of one number with a width, filled with spaces or zeros.
enum class Fill : std::uint8_t { kSpaces, kZeros };
std::string Printed(Fill fill, std::int64_t value, std::size_t width) {
  char bytes[64];
  const int w = static_cast<int>(width);
  const int size = fill == Fill::kSpaces
                       ? std::snprintf(bytes, sizeof bytes, "%*" PRId64, w, value)
                       : std::snprintf(bytes, sizeof bytes, "%0*" PRId64, w, value);
  return std::string(bytes, static_cast<std::size_t>(size));
}

// Numbers are written as printf's "%*" PRId64 and "%0*" PRId64 write them:
// every digit count, both signs, the extremes, widths below, at and above the
// number's own.
TEST(LineFormatTest, NumbersAsPrintfWritesThem) {
  std::vector<std::int64_t> values = {0, std::numeric_limits<std::int64_t>::max(),
                                      std::numeric_limits<std::int64_t>::min()};
  for (std::int64_t power = 1; power <= std::numeric_limits<std::int64_t>::max() / 10; power *= 10) {
    for (const std::int64_t value : {power - 1, power, power + 1, 10 * power - 1}) {
      values.push_back(value);
      values.push_back(-value);
    }
  }
  LineFormat line;
  for (const std::int64_t value : values) {
    for (const std::size_t width : {0U, 1U, 2U, 3U, 5U, 8U, 12U, 21U, 24U}) {
      line.Clear();
      EXPECT_EQ(line.Number(value, width).View(), Printed(Fill::kSpaces, value, width))
          << value << " in " << width;
      line.Clear();
      EXPECT_EQ(line.ZeroFilled(value, width).View(), Printed(Fill::kZeros, value, width))
          << value << " in " << width;
    }
  }
}

// Fields follow one another in one line, which is kept until Clear.
TEST(LineFormatTest, FieldsMakeOneLine) {
  LineFormat line;
  line.Number(1, 3).Text(".  ").Right("AB", 8).Text("|").Left("Kappa", 16).Text("|");
  line.ZeroFilled(7, 5).Text(" ").ZeroFilled(-9, 2);
  EXPECT_EQ(line.View(), "  1.        AB|Kappa           |00007 -9");
  line.Clear();
  EXPECT_EQ(line.Number(42, 0).View(), "42");
}

// Text of every size, short and long, after text of every size: each byte in
// its place, none lost where the copies overlap.
TEST(LineFormatTest, TextOfEverySize) {
  const std::string source = "0123456789abcdefghijklmnopqrstuvwxyzABCDEFGHIJ";
  LineFormat line;
  for (std::size_t before = 0; before <= 20; ++before) {
    for (std::size_t size = 0; size <= source.size(); ++size) {
      line.Clear();
      const std::string_view first(source.data() + source.size() - before, before);
      const std::string_view second(source.data(), size);
      line.Text(first).Text(second);
      ASSERT_EQ(line.View(), std::string(first) + std::string(second)) << before << " " << size;
    }
  }
}

}  // namespace
}  // namespace zunkaro
