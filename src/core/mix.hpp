// A 64-bit value spread over every bit: MurmurHash3's finaliser (Austin
// Appleby, public domain), a bijection on 64 bits that flips about half
// the output bits for any input bit. For keys that are not yet hashes (a
// pair of numbers) and for finishing a hash.
#pragma once

#include <cstdint>

namespace zunkaro {

[[nodiscard]] constexpr std::uint64_t Mix(std::uint64_t h) noexcept {
  h ^= h >> 33;
  h *= 0xff51afd7ed558ccdULL;
  h ^= h >> 33;
  h *= 0xc4ceb9fe1a85ec53ULL;
  h ^= h >> 33;
  return h;
}

}  // namespace zunkaro
