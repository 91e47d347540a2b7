#include "core/message_identity.hpp"

#include <algorithm>
#include <cstring>
#include <new>
#include <utility>

#include "core/mix.hpp"

namespace zunkaro {
namespace {

// The folding of wyhash (Wang Yi's hash, public domain, as SMHasher rates
// it): two words at a time, each XORed with a secret odd constant, multiplied
// to 128 bits, and the halves XORed ("mum"); the state enters the first word,
// so every word reaches every later bit. The MurmurHash3 finaliser mixes the
// end.
__extension__ using Wide = unsigned __int128;
constexpr std::uint64_t kSecret0 = 0xa0761d6478bd642fULL;
constexpr std::uint64_t kSecret1 = 0xe7037ed1a0b428dbULL;

[[nodiscard]] constexpr std::uint64_t Mum(std::uint64_t a, std::uint64_t b) noexcept {
  const Wide product = static_cast<Wide>(a) * b;
  return static_cast<std::uint64_t>(product) ^ static_cast<std::uint64_t>(product >> 64);
}

// Folds words into a state two at a time; bytes are read 8 at a time, the
// last word padded with zeros, which the length said before the bytes keeps
// apart from real zeros.
class Hasher {
 public:
  void Words(std::uint64_t a, std::uint64_t b) noexcept { state_ = Mum(a ^ kSecret0 ^ state_, b ^ kSecret1); }

  void Bytes(const char* bytes, std::size_t size) noexcept {
    while (size > 0) {
      std::uint64_t word[2] = {0, 0};
      const std::size_t take = std::min(size, sizeof word);
      std::memcpy(word, bytes, take);
      Words(word[0], word[1]);
      bytes += take;
      size -= take;
    }
  }

  [[nodiscard]] std::uint64_t Value() const noexcept { return Mix(state_); }

 private:
  std::uint64_t state_ = 0x5a756e6b61726f31ULL;  // any start will do
};

}  // namespace

std::uint64_t MessageIdentity(const MessageRecord& message, std::string_view title) noexcept {
  Hasher hash;
  // The number and the five date fields, one word each way round: a byte
  // each date field (-9..99), the number 32 bits.
  const auto byte = [](std::int8_t field) { return static_cast<std::uint64_t>(static_cast<std::uint8_t>(field)); };
  hash.Words(static_cast<std::uint64_t>(static_cast<std::uint32_t>(message.Number)) |
                 byte(message.Year) << 32 | byte(message.Month) << 40 | byte(message.Day) << 48 |
                 byte(message.Hour) << 56,
             byte(message.Minute) | static_cast<std::uint64_t>(title.size()) << 8);
  std::uint64_t id = 0;
  std::memcpy(&id, message.UserId.data(), kUserIdBytes);
  hash.Words(static_cast<std::uint64_t>(message.CharCount), id);
  hash.Bytes(message.Handle.data(), kHandleBytes);
  hash.Bytes(title.data(), title.size());
  // The number on top: 0..99999 from a header; anything else is kept apart.
  const auto number = static_cast<std::uint64_t>(
      message.Number >= 0 && static_cast<std::uint32_t>(message.Number) < kNumbers - 1
          ? static_cast<std::uint32_t>(message.Number)
          : kNumbers - 1);
  constexpr unsigned kHashBits = 64 - kNumberBits;
  return number << kHashBits | (hash.Value() >> kNumberBits);
}

bool IdentitySet::Insert(std::uint64_t identity) { return Add(identity); }

bool IdentitySet::Add(std::uint64_t identity) {
  if (identity == 0) {
    // The empty slot's mark, kept beside the table.
    return !std::exchange(hasZero_, true);
  }
  if (!first_) {
    // calloc: the pages are mapped zero as they are first written.
    first_.reset(static_cast<std::uint64_t*>(std::calloc(kNumbers, sizeof(std::uint64_t))));
    if (!first_) throw std::bad_alloc();
  }
  std::uint64_t& first = first_.get()[identity >> (64 - kNumberBits)];
  if (first == 0) {
    // The first of its number.
    first = identity;
    ++firsts_;
    return true;
  }
  if (first == identity) {
    // A repeat of the first.
    return false;
  }
  // Another message of the same number.
  Reserve(size_ + 1);
  return Place(identity);
}

bool IdentitySet::Place(std::uint64_t identity) noexcept {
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

std::vector<std::size_t> IdentitySet::InsertAll(std::span<const std::uint64_t> identities) {
  std::vector<std::size_t> repeats;
  for (std::size_t i = 0; i < identities.size(); ++i) {
    if (!Add(identities[i])) {
      repeats.push_back(i);
    }
  }
  return repeats;
}

void IdentitySet::Reserve(std::size_t count) {
  while (count * 4 > slots_.size() * 3) {
    Grow();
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
