// What makes two messages the same one, as overlapping captures of a forum
// hold it twice: its number, User-ID, handle bytes, the five date fields,
// its title bytes as read, and its character count. Each is hashed to 64
// bits, and a run keeps the hashes of the messages it has counted in one
// flat set, a few bytes a message.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <span>
#include <string_view>
#include <vector>

#include "log/message_record.hpp"

namespace zunkaro {

// The identity of `message`, whose title as read is `title` (TitleOf).
//
// The fields are laid out in a fixed order, the title last with its length
// before it, so that no two different messages give the same bytes; those
// bytes are hashed 16 at a time, folded into the state as wyhash folds them
// (a 64 by 64 to 128-bit multiply of the two words, each XORed with a secret,
// its halves XORed), and the state is finished by the finaliser of
// MurmurHash3 (a bijection on 64 bits that flips about half the output bits
// for any input bit). Taken as a random
// 64-bit value, n distinct messages share a hash with odds of about
// n^2 / 2^65. The identity keeps the message's number in its top
// kNumberBits and 47 bits of the hash below it: two messages can share an
// identity only when they share a number (a header's number has at most
// five digits), and k messages of one number share one with odds of about
// k^2 / 2^48, which even a number held by a thousand different messages in
// one run keeps under one in a hundred million. A collision would count one
// message as a repeat, nothing worse.
[[nodiscard]] std::uint64_t MessageIdentity(const MessageRecord& message,
                                            std::string_view title) noexcept;
inline constexpr unsigned kNumberBits = 17;  // 0..99999, and 131071 for any other
inline constexpr std::uint32_t kNumbers = std::uint32_t{1} << kNumberBits;

// A set of identities, growing. The first identity of each message number
// lies in a table indexed by the number; any other of the same number goes
// to a flat hash set (open addressing with linear probing, at most three
// quarters full). A forum's messages come in the order of their numbers, so
// the look-ups of a log walk the table in order, which the processor fetches
// ahead, where a hash set alone would miss the cache at every message of a
// large run. Memory: the table's 1 MiB, touched only where numbers fall
// (its pages are mapped as they are first written), and 11 to 21 bytes for
// each identity beyond the first of its number. Zero marks an empty slot;
// the identity 0 is kept aside.
class IdentitySet {
 public:
  // Adds `identity`; false when it was there already.
  bool Insert(std::uint64_t identity);
  // Adds each of `identities` in order, and returns the places of those
  // that were there already (an earlier one of them included).
  [[nodiscard]] std::vector<std::size_t> InsertAll(std::span<const std::uint64_t> identities);
  [[nodiscard]] std::size_t Size() const noexcept { return firsts_ + size_ + (hasZero_ ? 1 : 0); }

 private:
  // Grows to hold `count` identities at most three quarters full.
  void Reserve(std::size_t count);
  void Grow();
  [[nodiscard]] bool Add(std::uint64_t identity);
  [[nodiscard]] bool Place(std::uint64_t identity) noexcept;

  struct Free {
    void operator()(std::uint64_t* table) const noexcept { std::free(table); }
  };
  std::unique_ptr<std::uint64_t, Free> first_;  // by number; made at the first identity
  std::size_t firsts_ = 0;                      // in first_
  std::vector<std::uint64_t> slots_;            // the others
  std::size_t size_ = 0;                        // slots in use
  bool hasZero_ = false;
};

}  // namespace zunkaro
