// Builds one fixed-width report line from its fields, as printf's widths do:
// a width is a minimum counted in bytes, a value longer than its width is
// written whole, nothing is ever cut. One buffer, reused line after line.
#pragma once

#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <stdexcept>
#include <string_view>

namespace zunkaro {

class LineFormat {
 public:
  // Text as it stands ("%s").
  LineFormat& Text(std::string_view text) {
    const std::size_t size = text.size();
    Reserve(size);
    char* const out = bytes_.data() + size_;
    const char* const in = text.data();
    // Most fields are short: two fixed-size moves that overlap where the
    // field is shorter than both, instead of a call or a loop.
    if (size >= kWord) {
      if (size <= 2 * kWord) {
        // 8 to 16 bytes: the first word and the last.
        std::memcpy(out, in, kWord);
        std::memcpy(out + size - kWord, in + size - kWord, kWord);
      } else {
        // Longer than two words.
        std::memcpy(out, in, size);
      }
    } else if (size >= kHalfWord) {
      // 4 to 7 bytes: the first half word and the last.
      std::memcpy(out, in, kHalfWord);
      std::memcpy(out + size - kHalfWord, in + size - kHalfWord, kHalfWord);
    } else if (size > 0) {
      // 1 to 3 bytes: the first, the middle and the last.
      out[0] = in[0];
      out[size / 2] = in[size / 2];
      out[size - 1] = in[size - 1];
    }
    size_ += size;
    return *this;
  }
  // A literal: its size is known here, so the copy is a few moves.
  template <std::size_t N>
  LineFormat& Text(const char (&literal)[N]) {
    Reserve(N - 1);
    std::memcpy(bytes_.data() + size_, literal, N - 1);
    size_ += N - 1;
    return *this;
  }
  // Text filled with spaces on the left to `width` ("%8s").
  LineFormat& Right(std::string_view text, std::size_t width) {
    Pad(text.size(), width, ' ');
    return Text(text);
  }
  // Text filled with spaces on the right to `width` ("%-16s").
  LineFormat& Left(std::string_view text, std::size_t width) {
    Text(text);
    Pad(text.size(), width, ' ');
    return *this;
  }
  // A decimal number filled with spaces on the left ("%3d").
  LineFormat& Number(std::int64_t value, std::size_t width) {
    const std::uint64_t magnitude = Magnitude(value);
    const std::size_t digits = DigitCount(magnitude);
    const std::size_t sign = value < 0 ? 1 : 0;
    Pad(sign + digits, width, ' ');
    if (value < 0) {
      Text("-");
    }
    return Put(magnitude, digits);
  }
  // A decimal number filled with zeros after its sign ("%05u", "%02d").
  LineFormat& ZeroFilled(std::int64_t value, std::size_t width) {
    const std::uint64_t magnitude = Magnitude(value);
    const std::size_t digits = DigitCount(magnitude);
    std::size_t sign = 0;
    if (value < 0) {
      // The sign comes first and takes one place of the width.
      Text("-");
      sign = width > 0 ? 1 : 0;
    }
    Pad(digits, width - sign, '0');
    return Put(magnitude, digits);
  }

  // The line so far; Clear starts the next.
  [[nodiscard]] std::string_view View() const noexcept { return {bytes_.data(), size_}; }
  void Clear() noexcept { size_ = 0; }

 private:
  // The magnitude as unsigned, so that the most negative value works too.
  [[nodiscard]] static constexpr std::uint64_t Magnitude(std::int64_t value) noexcept {
    return value < 0 ? ~static_cast<std::uint64_t>(value) + 1 : static_cast<std::uint64_t>(value);
  }

  static constexpr std::uint64_t kBase = 10;
  static constexpr std::uint64_t kPairs = kBase * kBase;
  // 10^0 to 10^19, every power of ten a 64-bit magnitude reaches.
  static constexpr std::array<std::uint64_t, 20> kPowersOfTen = [] {
    std::array<std::uint64_t, 20> powers{};
    std::uint64_t power = 1;
    for (auto& p : powers) {
      p = power;
      power *= kBase;
    }
    return powers;
  }();
  // The two digits of every pair, "00" to "99".
  static constexpr std::array<char, 2 * kPairs> kPairDigits = [] {
    std::array<char, 2 * kPairs> digits{};
    for (std::size_t pair = 0; pair < kPairs; ++pair) {
      digits[2 * pair] = static_cast<char>('0' + pair / kBase);
      digits[2 * pair + 1] = static_cast<char>('0' + pair % kBase);
    }
    return digits;
  }();

  // The decimal digits of a magnitude, from its bit length: log10(2) is
  // 1233/4096 to within the rounding that one comparison with a power of ten
  // takes back. Zero has one digit, as one has.
  [[nodiscard]] static constexpr std::size_t DigitCount(std::uint64_t magnitude) noexcept {
    constexpr unsigned kLog10Of2Times4096 = 1233;
    constexpr unsigned kShift = 12;
    const std::uint64_t counted = magnitude | 1;
    const auto guess =
        static_cast<std::size_t>((std::bit_width(counted) * kLog10Of2Times4096) >> kShift);
    return guess + (counted >= kPowersOfTen[guess] ? 1 : 0);
  }

  // The magnitude's `digits` digits written in place, from the last one back,
  // two at a time from the table of pairs: one division per pair. Written
  // straight into the line, never into a buffer read back at once (a load
  // across several fresh small stores waits for them to reach the cache).
  LineFormat& Put(std::uint64_t magnitude, std::size_t digits) {
    Reserve(digits);
    char* out = bytes_.data() + size_ + digits;
    while (magnitude >= kPairs) {
      // Two digits or more left: the last two from the table.
      out -= 2;
      std::memcpy(out, kPairDigits.data() + 2 * (magnitude % kPairs), 2);
      magnitude /= kPairs;
    }
    if (magnitude >= kBase) {
      // Two digits left.
      std::memcpy(out - 2, kPairDigits.data() + 2 * magnitude, 2);
    } else {
      // One digit left (the only one of zero).
      out[-1] = static_cast<char>('0' + magnitude);
    }
    size_ += digits;
    return *this;
  }

  void Pad(std::size_t size, std::size_t width, char fill) {
    if (size >= width) {
      return;
    }
    const std::size_t pad = width - size;
    Reserve(pad + kShort);
    if (pad <= kShort) {
      // A fixed-size fill, then only the pad's bytes kept: the room after
      // the line is there for it.
      std::memcpy(bytes_.data() + size_, fill == ' ' ? kSpaces.data() : kZeros.data(), kShort);
    } else {
      std::memset(bytes_.data() + size_, fill, pad);
    }
    size_ += pad;
  }

  void Reserve(std::size_t more) const {
    if (more > bytes_.size() - size_) [[unlikely]] {
      // No report line comes near this; a caller that asks for more is wrong.
      TooLong();
    }
  }
  // Out of the way of the fields, which only test for it.
  [[noreturn, gnu::cold, gnu::noinline]] static void TooLong() {
    throw std::length_error("report line too long");
  }

  static constexpr std::size_t kShort = 16;
  static constexpr std::size_t kWord = 8;
  static constexpr std::size_t kHalfWord = 4;
  static constexpr std::array<char, kShort> kSpaces = [] {
    std::array<char, kShort> a{};
    a.fill(' ');
    return a;
  }();
  static constexpr std::array<char, kShort> kZeros = [] {
    std::array<char, kShort> a{};
    a.fill('0');
    return a;
  }();

  std::array<char, 512> bytes_;  // only the first size_ bytes are the line
  std::size_t size_ = 0;
};

}  // namespace zunkaro
