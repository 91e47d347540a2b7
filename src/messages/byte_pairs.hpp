// Whether a text holds two given bytes side by side: the search's test of
// each message for a two-byte character it looks for, before any folding.
// The plain form reads a byte at a time; where the processor has SSE2 (every
// x86-64), 16 places are tried at once: the bytes equal to the first, and
// the bytes after them equal to the second, as two masks ANDed.
#pragma once

#include <cstddef>
#include <string_view>

namespace zunkaro {

namespace detail {
[[nodiscard]] bool HoldsPairByteByByte(std::string_view text, char first, char second) noexcept;
#if defined(__SSE2__)
[[nodiscard]] bool HoldsPairSse2(std::string_view text, char first, char second) noexcept;
#endif
}  // namespace detail

// Whether `first` then `second` stand side by side somewhere in `text`.
[[nodiscard]] inline bool HoldsPair(std::string_view text, char first, char second) noexcept {
#if defined(__SSE2__)
  return detail::HoldsPairSse2(text, first, second);
#else
  return detail::HoldsPairByteByByte(text, first, second);
#endif
}

}  // namespace zunkaro
