// A message's header line written back from what was read of it: the two
// forms lay out the same fields in columns of their own, and the reading
// keeps, beside the record, the form and the second number that only the
// header holds.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "log/message_record.hpp"

namespace zunkaro {

// What a header line holds beyond its message's record.
struct HeaderShape {
  bool Long = true;         // the long form: numbers of 5 digits
  std::int32_t Second = 0;  // the number after the "/"

  friend bool operator==(const HeaderShape&, const HeaderShape&) = default;
};

// The shape of `headerLine`, a line that ClassifyLine takes for a header.
[[nodiscard]] HeaderShape ShapeOf(std::string_view headerLine) noexcept;

// The header line of the message numbered `number`, without its line end:
// the two numbers zero-filled to the form's width, the User-ID, the handle
// filled with spaces to its 16 bytes, and `title`, each in the columns of
// the form (a field wider than its columns pushes the rest to the right).
[[nodiscard]] std::string HeaderLine(std::int32_t number, HeaderShape shape, std::string_view userId,
                                     std::string_view handle, std::string_view title);
// The same for `m` with its own User-ID and handle.
[[nodiscard]] std::string HeaderLine(const MessageRecord& m, HeaderShape shape, std::string_view title);

}  // namespace zunkaro
