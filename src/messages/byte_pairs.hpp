// Where a run of bytes stands in a text, by its first two bytes side by
// side: the search's test of each message for a character it looks for
// before any folding, and its look for a folded term. The lead byte of kana
// stands at every other character of a Japanese text, so a search by one
// byte stops at nearly every other place; by two, rarely. The plain form
// reads a byte at a time; where the processor has SSE2 (every x86-64), 16
// places are tried at once: the bytes equal to the first, and the bytes
// after them equal to the second, as two masks ANDed.
#pragma once

#include <cstddef>
#include <string_view>

namespace zunkaro {

namespace detail {
[[nodiscard]] std::size_t FindBytesByteByByte(std::string_view text, std::string_view term,
                                              std::size_t from) noexcept;
#if defined(__SSE2__)
[[nodiscard]] std::size_t FindBytesSse2(std::string_view text, std::string_view term, std::size_t from) noexcept;
#endif
}  // namespace detail

// The first place at or after `from` where `term` (two bytes or more)
// stands in `text`, at the start of a character or not; npos when none.
[[nodiscard]] inline std::size_t FindBytes(std::string_view text, std::string_view term,
                                           std::size_t from = 0) noexcept {
#if defined(__SSE2__)
  return detail::FindBytesSse2(text, term, from);
#else
  return detail::FindBytesByteByByte(text, term, from);
#endif
}

}  // namespace zunkaro
