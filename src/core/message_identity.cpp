#include "core/message_identity.hpp"

#include <algorithm>
#include <cstring>
#include <utility>

namespace zunkaro {
namespace {

constexpr std::uint64_t kMultiplier = 0x9e3779b97f4a7c15ULL;  // 2^64 over the golden ratio, odd

// MurmurHash3's 64-bit finaliser.
[[nodiscard]] constexpr std::uint64_t Mix(std::uint64_t h) noexcept {
  h ^= h >> 33;
  h *= 0xff51afd7ed558ccdULL;
  h ^= h >> 33;
  h *= 0xc4ceb9fe1a85ec53ULL;
  h ^= h >> 33;
  return h;
}

// Folds bytes into a state 8 at a time; the last word is padded with zeros,
// which the length said before the bytes keeps apart from real zeros.
class Hasher {
 public:
  void Word(std::uint64_t word) noexcept { state_ = Mix(state_ ^ (word * kMultiplier)); }

  void Bytes(const char* bytes, std::size_t size) noexcept {
    while (size > 0) {
      std::uint64_t word = 0;
      const std::size_t take = std::min(size, sizeof word);
      std::memcpy(&word, bytes, take);
      Word(word);
      bytes += take;
      size -= take;
    }
  }

  [[nodiscard]] std::uint64_t Value() const noexcept { return state_; }

 private:
  std::uint64_t state_ = 0x5a756e6b61726f31ULL;  // any start will do
};

}  // namespace

std::uint64_t MessageIdentity(const MessageRecord& message, std::string_view title) noexcept {
  Hasher hash;
  // The number and the five date fields, one word each way round: a byte
  // each date field (-9..99), the number 32 bits.
  const auto byte = [](std::int8_t field) { return static_cast<std::uint64_t>(static_cast<std::uint8_t>(field)); };
  hash.Word(static_cast<std::uint64_t>(static_cast<std::uint32_t>(message.Number)) |
            byte(message.Year) << 32 | byte(message.Month) << 40 | byte(message.Day) << 48 |
            byte(message.Hour) << 56);
  hash.Word(byte(message.Minute) | static_cast<std::uint64_t>(title.size()) << 8);
  hash.Word(static_cast<std::uint64_t>(message.CharCount));
  hash.Bytes(message.UserId.data(), kUserIdBytes);
  hash.Bytes(message.Handle.data(), kHandleBytes);
  hash.Bytes(title.data(), title.size());
  return hash.Value();
}

bool IdentitySet::Insert(std::uint64_t identity) {
  if (identity == 0) {
    // The empty slot's mark, kept beside the table.
    return !std::exchange(hasZero_, true);
  }
  if ((size_ + 1) * 4 > slots_.size() * 3) {
    Grow();
  }
  const std::size_t mask = slots_.size() - 1;
  // The hash is well mixed: its low bits place it.
  for (std::size_t at = static_cast<std::size_t>(identity) & mask;; at = (at + 1) & mask) {
    if (slots_[at] == identity) {
      return false;
    }
    if (slots_[at] == 0) {
      slots_[at] = identity;
      ++size_;
      return true;
    }
  }
}

void IdentitySet::Grow() {
  constexpr std::size_t kFirstSlots = 1024;
  std::vector<std::uint64_t> old = std::exchange(slots_, std::vector<std::uint64_t>(
                                                             std::max(kFirstSlots, slots_.size() * 2)));
  const std::size_t mask = slots_.size() - 1;
  for (const std::uint64_t identity : old) {
    if (identity == 0) {
      continue;  // an empty slot
    }
    std::size_t at = static_cast<std::size_t>(identity) & mask;
    while (slots_[at] != 0) {
      at = (at + 1) & mask;
    }
    slots_[at] = identity;
  }
}

}  // namespace zunkaro
