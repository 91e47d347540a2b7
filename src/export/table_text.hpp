// What the fixed-width tables of --table share: the columns of a User-ID
// and a handle, in bytes as the report counts them (a Shift-JIS double-byte
// character is two, as it is two columns wide), the gap between columns,
// and a table's heading with its rule.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "io/line_list.hpp"

namespace zunkaro::table_text {

inline constexpr std::size_t kIdWidth = 8;
inline constexpr std::size_t kHandleWidth = 16;
inline constexpr std::string_view kGap = "  ";

// The heading, then a rule as long as it.
inline void Head(LineList& lines, std::string_view heading) {
  lines.Add(heading);
  lines.Add(std::string(heading.size(), '-'));
}

}  // namespace zunkaro::table_text
