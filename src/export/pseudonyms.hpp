// Pseudonyms for User-IDs (--pseudonymize=KEY): each ID replaced by one of
// the same shape, the same for the same KEY, and never the same for two IDs.
//
// How: an ID's bytes are of three kinds: a capital letter (26 values), a
// digit (10) and anything else, which stays as it is; a header gives only
// letters, digits and the asterisk. The letters and digits of an ID are a
// number in mixed radix, an index into the IDs of its pattern (where its
// letters, digits and other bytes stand); for a real ID, three letters and
// five digits, that is one of 26^3 * 10^5 = 1,757,600,000. The index goes
// through a permutation of that range, keyed by KEY and by the pattern, and
// comes back as an ID of the same pattern.
//
// The claim: the map is a bijection of every pattern's IDs, and IDs of
// different patterns keep their patterns apart, so no two IDs ever share a
// pseudonym, in one run or in any, whatever order they come in; nothing is
// kept between IDs and no collision has to be settled. "********", the
// SYSOP's, has no letter or digit and stays as it is.
//
// The permutation: a Feistel network on the smallest even number of bits
// that holds the range, its round function HMAC-SHA-256 (nettle) of KEY
// over the pattern, the round and the half, ten rounds; each round is a
// bijection whatever its function, so the network is one. A value that
// falls outside the range goes through the network again (cycle-walking)
// until it is inside: the walk from an index inside the range stays on
// that index's cycle, which comes back inside, and two indices cannot walk
// to the same place, since the network is a bijection and each walk stops
// at the first value inside. The range of a real ID is 0.41 of 2^32, so a
// walk takes 2.4 passes on average.
//
// The limits: an ID with asterisks keeps them where they were, so its
// pseudonym tells the pattern, and one with few letters and digits has few
// pseudonyms to hide among (ten for "*******5", which may even map to
// itself). A pseudonym may by chance be the ID of another user (one chance
// in 1,757,600,000 for each pair of real IDs). HMAC keeps KEY from being
// found from the pseudonyms; a short or guessable KEY can be tried against
// them.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "log/message_record.hpp"

namespace zunkaro {

// HMAC-SHA-256 with one key, ready to use from any thread.
class HmacKey {
 public:
  explicit HmacKey(std::string_view key);
  ~HmacKey();
  HmacKey(const HmacKey& other);
  HmacKey& operator=(const HmacKey&) = delete;

  // The first 8 bytes of HMAC(key, message), big-endian.
  [[nodiscard]] std::uint64_t First64(std::string_view message) const;

 private:
  struct State;
  std::unique_ptr<State> state_;
};

// A keyed permutation of [0, size), set apart from the others of the same
// key by `tweak`. Size 1 or more.
class KeyedPermutation {
 public:
  KeyedPermutation(const HmacKey& key, std::string_view tweak, std::uint64_t size);

  [[nodiscard]] std::uint64_t operator()(std::uint64_t index) const;

 private:
  // One pass of the Feistel network over [0, 2^(2 * halfBits_)).
  [[nodiscard]] std::uint64_t Network(std::uint64_t value) const;

  const HmacKey& key_;
  std::string tweak_;
  std::uint64_t size_;
  unsigned halfBits_ = 1;
};

class Pseudonyms {
 public:
  // KEY must not be empty.
  explicit Pseudonyms(std::string_view key);

  // The pseudonym of `userId`: of the same length and pattern.
  [[nodiscard]] std::string Of(std::string_view userId) const;

 private:
  HmacKey key_;
};

// A message's User-ID and handle as shown: the log's bytes (the handle
// without its fill), or, with `pseudonyms`, both the ID's pseudonym.
struct ShownNames {
  std::string UserId;
  std::string Handle;
};
[[nodiscard]] ShownNames NamesShown(const MessageRecord& m, const Pseudonyms* pseudonyms);

}  // namespace zunkaro
