// The classes of characters that words and faces are made of, in one
// place: kanji, katakana and Latin (ASCII letters and digits), as code
// points of the NFKC-folded text.
#pragma once

#include <cstdint>

namespace zunkaro::words {

// A range of code points, both ends in it.
struct CodeRange {
  char32_t First;
  char32_t Last;
  [[nodiscard]] constexpr bool Holds(char32_t c) const noexcept { return c >= First && c <= Last; }
};

inline constexpr CodeRange kUnifiedIdeographs{0x4E00, 0x9FFF};
inline constexpr CodeRange kIdeographsExtensionA{0x3400, 0x4DBF};
inline constexpr CodeRange kCompatibilityIdeographs{0xF900, 0xFAFF};
inline constexpr char32_t kIterationMark = 0x3005;  // 々
inline constexpr char32_t kClosingMark = 0x3006;    // 〆
inline constexpr char32_t kSmallKe = 0x30F6;        // ヶ, counted with the kanji

inline constexpr CodeRange kKatakanaLetters{0x30A1, 0x30FA};  // ァ to ヺ
inline constexpr char32_t kProlongedSound = 0x30FC;           // ー
inline constexpr char32_t kKatakanaIteration = 0x30FD;        // ヽ
inline constexpr char32_t kKatakanaVoicedIteration = 0x30FE;  // ヾ

inline constexpr CodeRange kHiragana{0x3041, 0x309F};

// The class of a character, for words.
enum class CharClass : std::uint8_t { kOther, kKanji, kKatakana, kLatin };

[[nodiscard]] constexpr bool IsKanji(char32_t c) noexcept {
  return kUnifiedIdeographs.Holds(c) || kIdeographsExtensionA.Holds(c) || kCompatibilityIdeographs.Holds(c) ||
         c == kIterationMark || c == kClosingMark || c == kSmallKe;
}

// A katakana letter: ァ to ヺ, ヶ aside (a kanji here).
[[nodiscard]] constexpr bool IsKatakanaLetter(char32_t c) noexcept {
  return kKatakanaLetters.Holds(c) && c != kSmallKe;
}

// A character of a katakana word: a letter, ー, ヽ or ヾ.
[[nodiscard]] constexpr bool IsKatakana(char32_t c) noexcept {
  return IsKatakanaLetter(c) || c == kProlongedSound || c == kKatakanaIteration || c == kKatakanaVoicedIteration;
}

[[nodiscard]] constexpr bool IsAsciiDigit(char32_t c) noexcept { return c >= U'0' && c <= U'9'; }
[[nodiscard]] constexpr bool IsAsciiLetter(char32_t c) noexcept {
  return (c >= U'a' && c <= U'z') || (c >= U'A' && c <= U'Z');
}
[[nodiscard]] constexpr bool IsLatin(char32_t c) noexcept { return IsAsciiLetter(c) || IsAsciiDigit(c); }

[[nodiscard]] constexpr bool IsHiragana(char32_t c) noexcept { return kHiragana.Holds(c); }

[[nodiscard]] constexpr CharClass ClassOf(char32_t c) noexcept {
  if (IsLatin(c)) return CharClass::kLatin;
  if (IsKanji(c)) return CharClass::kKanji;
  if (IsKatakana(c)) return CharClass::kKatakana;
  return CharClass::kOther;
}

// An ASCII letter in lower case; anything else as it is.
[[nodiscard]] constexpr char32_t AsciiLower(char32_t c) noexcept {
  return c >= U'A' && c <= U'Z' ? c - U'A' + U'a' : c;
}

}  // namespace zunkaro::words
