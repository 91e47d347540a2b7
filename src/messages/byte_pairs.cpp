/*
 * Finds a term of two bytes or more in a text. The plain scan compares the whole term at each
 * place. The SSE2 scan tests 16 places at once on the term's first two bytes, compares the rest
 * only where both agree, and leaves the last places to the plain scan.
 */
#include "messages/byte_pairs.hpp"

#include <bit>
#include <cstdint>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace zunkaro::detail {

std::size_t FindBytesByteByByte(std::string_view text, std::string_view term, std::size_t from) noexcept {
  for (std::size_t i = from; i + term.size() <= text.size(); ++i) {
    if (std::memcmp(text.data() + i, term.data(), term.size()) == 0) return i;
  }
  return std::string_view::npos;
}

#if defined(__SSE2__)

std::size_t FindBytesSse2(std::string_view text, std::string_view term, std::size_t from) noexcept {
  constexpr std::size_t kLanes = 16;
  const char* const bytes = text.data();
  const std::size_t size = text.size();
  const __m128i first = _mm_set1_epi8(term[0]);
  const __m128i second = _mm_set1_epi8(term[1]);
  std::size_t i = from;
  // Places i..i+15, each with the byte after it: 17 bytes in reach.
  for (; i + kLanes + 1 <= size; i += kLanes) {
    const __m128i here = _mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes + i));
    const __m128i next = _mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes + i + 1));
    // Bit k is set when place i+k holds the term's first byte and i+k+1 its second, so 0b100100
    // tries i+2, then i+5.
    auto both = static_cast<unsigned>(
        _mm_movemask_epi8(_mm_and_si128(_mm_cmpeq_epi8(here, first), _mm_cmpeq_epi8(next, second))));
    while (both != 0) {
      // Two bytes agree here: the rest of the term too?
      const std::size_t at = i + static_cast<std::size_t>(std::countr_zero(both));
      // The first two bytes already agree, and the length check keeps the compare of the rest
      // inside the text.
      if (at + term.size() <= size && std::memcmp(bytes + at + 2, term.data() + 2, term.size() - 2) == 0) {
        return at;
      }
      both &= both - 1;
    }
  }
  // The last places, fewer than 16.
  return FindBytesByteByByte(text, term, i);
}

#endif

}  // namespace zunkaro::detail
