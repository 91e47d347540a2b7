/*
 * Reads back from a header line its form and the number after the slash, and builds a header line
 * from fields. Each field is padded out to its column in the chosen layout.
 */
#include "log/header_line.hpp"

#include <array>
#include <cstdio>

#include "log/line_analysis.hpp"

namespace zunkaro {

HeaderShape ShapeOf(std::string_view headerLine) noexcept {
  HeaderShape shape;
  shape.Long = ClassifyLine(headerLine) == LineKind::lkLongHeader;
  const std::size_t width = (shape.Long ? kLongHeaderLayout : kShortHeaderLayout).NumberWidth;
  // The pattern makes both numbers all digits.
  for (std::size_t i = width + 1; i < 2 * width + 1 && i < headerLine.size(); ++i) {
    shape.Second = shape.Second * 10 + (headerLine[i] - '0');
  }
  return shape;
}

std::string HeaderLine(std::int32_t number, HeaderShape shape, std::string_view userId, std::string_view handle,
                       std::string_view title) {
  const HeaderLayout& layout = shape.Long ? kLongHeaderLayout : kShortHeaderLayout;
  const int width = static_cast<int>(layout.NumberWidth);
  std::array<char, 32> numbers{};
  (void)std::snprintf(numbers.data(), numbers.size(), "%0*d/%0*d", width, static_cast<int>(number), width,
                      static_cast<int>(shape.Second));
  std::string line(numbers.data());
  line.append(layout.UserIdColumn - (2 * layout.NumberWidth + 1), ' ');
  line += userId;
  line.append(layout.HandleColumn - layout.UserIdColumn - kUserIdBytes, ' ');
  line += handle;
  if (handle.size() < kHandleBytes) line.append(kHandleBytes - handle.size(), ' ');
  line.append(layout.TitleColumn - layout.HandleColumn - kHandleBytes, ' ');
  line += title;
  return line;
}

std::string HeaderLine(const MessageRecord& m, HeaderShape shape, std::string_view title) {
  return HeaderLine(m.Number, shape, View(m.UserId), std::string_view(m.Handle.data(), kHandleBytes), title);
}

}  // namespace zunkaro
