#include "export/pseudonyms.hpp"

#include <nettle/hmac.h>

#include <array>
#include <stdexcept>
#include <vector>

#include "log/line_analysis.hpp"
#include "messages/message_text.hpp"

namespace zunkaro {
namespace {

// Rounds of the Feistel network: as many as format-preserving encryption
// uses on small ranges, where fewer would leave patterns.
constexpr int kRounds = 10;

// Sets this use of KEY apart from any other it may have.
constexpr std::string_view kPurpose{"zunkaro pseudonym 1\0", 20};

// The letters and digits of an ID are taken this many at a time, so that
// an index never outgrows 64 bits (26^8 < 2^38); an ID has 8.
constexpr std::size_t kMostPerBlock = 8;

// The kinds of byte in an ID: the range a byte of the kind is in, and how
// many values it has; any other byte stays as it is.
struct ByteKind {
  char First;
  std::uint64_t Count;
};
constexpr ByteKind kLetter{'A', 26};
constexpr ByteKind kDigit{'0', 10};

[[nodiscard]] const ByteKind* KindOf(char c) noexcept {
  if (c >= 'A' && c <= 'Z') return &kLetter;  // a capital letter
  if (c >= '0' && c <= '9') return &kDigit;   // a digit
  return nullptr;                             // an asterisk, or anything else: kept
}

void AppendBigEndian(std::string& out, std::uint64_t value) {
  for (int shift = 56; shift >= 0; shift -= 8) {
    out += static_cast<char>((value >> shift) & 0xFF);
  }
}

}  // namespace

struct HmacKey::State {
  hmac_sha256_ctx Context{};
};

HmacKey::HmacKey(std::string_view key) : state_(std::make_unique<State>()) {
  hmac_sha256_set_key(&state_->Context, key.size(), reinterpret_cast<const std::uint8_t*>(key.data()));
}

HmacKey::~HmacKey() = default;

HmacKey::HmacKey(const HmacKey& other) : state_(std::make_unique<State>(*other.state_)) {}

std::uint64_t HmacKey::First64(std::string_view message) const {
  // The context holds the key's inner and outer states; a copy of it is
  // this call's own, so calls may run at once.
  hmac_sha256_ctx context = state_->Context;
  hmac_sha256_update(&context, message.size(), reinterpret_cast<const std::uint8_t*>(message.data()));
  std::array<std::uint8_t, SHA256_DIGEST_SIZE> digest{};
  hmac_sha256_digest(&context, digest.size(), digest.data());
  std::uint64_t value = 0;
  for (std::size_t i = 0; i < 8; ++i) {
    value = (value << 8) | digest[i];
  }
  return value;
}

KeyedPermutation::KeyedPermutation(const HmacKey& key, std::string_view tweak, std::uint64_t size)
    : key_(key), tweak_(tweak), size_(size) {
  if (size == 0) {
    throw std::invalid_argument("a permutation of nothing");
  }
  // The smallest even number of bits, at least 2, that holds [0, size).
  while (halfBits_ < 32 && (std::uint64_t{1} << (2 * halfBits_)) < size) {
    ++halfBits_;
  }
}

std::uint64_t KeyedPermutation::Network(std::uint64_t value) const {
  const std::uint64_t mask = (std::uint64_t{1} << halfBits_) - 1;
  std::uint64_t left = value >> halfBits_;
  std::uint64_t right = value & mask;
  std::string message = tweak_;
  const std::size_t fixed = message.size();
  for (int round = 0; round < kRounds; ++round) {
    // (L, R) -> (R, L xor F(round, R)): undone by the same step backwards,
    // whatever F is.
    message.resize(fixed);
    message += static_cast<char>(round);
    AppendBigEndian(message, right);
    const std::uint64_t next = left ^ (key_.First64(message) & mask);
    left = right;
    right = next;
  }
  return (left << halfBits_) | right;
}

std::uint64_t KeyedPermutation::operator()(std::uint64_t index) const {
  if (size_ == 1) {
    return 0;
  }
  // Cycle-walking: through the network until the value is in range.
  std::uint64_t value = Network(index);
  while (value >= size_) {
    value = Network(value);
  }
  return value;
}

Pseudonyms::Pseudonyms(std::string_view key) : key_(key) {
  if (key.empty()) {
    throw std::invalid_argument("an empty key for pseudonyms");
  }
}

std::string Pseudonyms::Of(std::string_view userId) const {
  std::string shown(userId);
  // The ID's pattern: each letter 'A', each digit '0', other bytes as they
  // are. It keys the permutation, so each pattern has its own.
  std::string pattern(userId);
  struct Free {
    std::size_t At;
    ByteKind Kind;
  };
  std::vector<Free> free;  // where the letters and digits stand
  for (std::size_t i = 0; i < shown.size(); ++i) {
    if (const ByteKind* kind = KindOf(shown[i])) {
      pattern[i] = kind->First;
      free.push_back(Free{i, *kind});
    }
  }
  for (std::size_t start = 0; start < free.size(); start += kMostPerBlock) {
    const std::size_t end = std::min(free.size(), start + kMostPerBlock);
    // The block's letters and digits as a number, the first the most
    // significant, and how many numbers the block's pattern has.
    std::uint64_t index = 0;
    std::uint64_t size = 1;
    for (std::size_t k = start; k < end; ++k) {
      const Free& at = free[k];
      index = index * at.Kind.Count + static_cast<std::uint64_t>(shown[at.At] - at.Kind.First);
      size *= at.Kind.Count;
    }
    std::string tweak(kPurpose);
    tweak += pattern;
    tweak += '\0';
    tweak += static_cast<char>(start / kMostPerBlock);
    std::uint64_t mapped = KeyedPermutation(key_, tweak, size)(index);
    for (std::size_t k = end; k-- > start;) {
      const Free& at = free[k];
      shown[at.At] = static_cast<char>(at.Kind.First + static_cast<char>(mapped % at.Kind.Count));
      mapped /= at.Kind.Count;
    }
  }
  return shown;
}

ShownNames NamesShown(const MessageRecord& m, const Pseudonyms* pseudonyms) {
  ShownNames names{std::string(View(m.UserId)),
                   std::string(KeptTitle(std::string_view(m.Handle.data(), kHandleBytes)))};
  if (pseudonyms != nullptr) {
    names.UserId = pseudonyms->Of(names.UserId);
    names.Handle = names.UserId;
  }
  return names;
}

}  // namespace zunkaro
