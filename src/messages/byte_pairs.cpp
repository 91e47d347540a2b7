#include "messages/byte_pairs.hpp"

#include <cstdint>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace zunkaro::detail {

bool HoldsPairByteByByte(std::string_view text, char first, char second) noexcept {
  for (std::size_t i = 0; i + 1 < text.size(); ++i) {
    if (text[i] == first && text[i + 1] == second) return true;
  }
  return false;
}

#if defined(__SSE2__)

bool HoldsPairSse2(std::string_view text, char first, char second) noexcept {
  constexpr std::size_t kLanes = 16;
  const __m128i firsts = _mm_set1_epi8(first);
  const __m128i seconds = _mm_set1_epi8(second);
  std::size_t i = 0;
  // Places i..i+15, each with the byte after it: 17 bytes in reach.
  for (; i + kLanes + 1 <= text.size(); i += kLanes) {
    const __m128i here = _mm_loadu_si128(reinterpret_cast<const __m128i*>(text.data() + i));
    const __m128i next = _mm_loadu_si128(reinterpret_cast<const __m128i*>(text.data() + i + 1));
    const __m128i both = _mm_and_si128(_mm_cmpeq_epi8(here, firsts), _mm_cmpeq_epi8(next, seconds));
    if (_mm_movemask_epi8(both) != 0) return true;
  }
  // The last places, fewer than 16.
  return HoldsPairByteByByte(text.substr(i), first, second);
}

#endif

}  // namespace zunkaro::detail
