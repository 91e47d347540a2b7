// What makes two messages the same one, as overlapping captures of a forum
// hold it twice: its number, User-ID, handle bytes, the five date fields,
// its title bytes as read, and its character count. Each is hashed to 64
// bits, and a run keeps the hashes of the messages it has counted in one
// flat set, a few bytes a message.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

#include "log/message_record.hpp"

namespace zunkaro {

// The identity of `message`, whose title as read is `title` (TitleOf).
//
// The fields are laid out in a fixed order, the title last with its length
// before it, so that no two different messages give the same bytes; those
// bytes are hashed 8 at a time, each word folded into the state by a
// multiply and the finaliser of MurmurHash3 (a bijection on 64 bits that
// flips about half the output bits for any input bit). Taken as a random
// 64-bit value, n distinct messages share a hash with odds of about
// n^2 / 2^65: one in 370 million for a million messages, one in 3.7
// million for ten million; a collision would count one message as a
// repeat, nothing worse.
[[nodiscard]] std::uint64_t MessageIdentity(const MessageRecord& message,
                                            std::string_view title) noexcept;

// A set of 64-bit identities, growing: open addressing with linear probing
// in a power-of-two table at most three quarters full, so that 11 to 21
// bytes hold a message (an array of them would take 8, and no look-up).
// With well-mixed values a look-up reads about 8 slots at that fill, one or
// two cache lines, and far fewer below it. Zero is the empty slot's mark;
// the identity 0 is kept aside.
class IdentitySet {
 public:
  // Adds `identity`; false when it was there already.
  bool Insert(std::uint64_t identity);
  [[nodiscard]] std::size_t Size() const noexcept { return size_ + (hasZero_ ? 1 : 0); }

 private:
  void Grow();

  std::vector<std::uint64_t> slots_;
  std::size_t size_ = 0;  // slots in use
  bool hasZero_ = false;
};

}  // namespace zunkaro
