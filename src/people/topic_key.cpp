#include "people/topic_key.hpp"

#include <cstddef>

#include "encoding/byte_ranges.hpp"

namespace zunkaro {
namespace {

// The full-width forms the marks may take, as Shift-JIS pairs.
constexpr std::string_view kWideSpace = "\x81\x40";  // "　"
constexpr std::string_view kWideColon = "\x81\x46";  // "："
constexpr std::string_view kWideUpperR = "\x82\x71"; // "Ｒ"
constexpr std::string_view kWideUpperE = "\x82\x64"; // "Ｅ"
constexpr std::string_view kWideLowerR = "\x82\x92"; // "ｒ"
constexpr std::string_view kWideLowerE = "\x82\x85"; // "ｅ"

[[nodiscard]] constexpr bool IsDigit(char c) noexcept { return c >= '0' && c <= '9'; }

// The bytes of the character at the start of `text`: a lead byte takes the
// byte after it, if any (a lead byte cut off by the end is one byte).
[[nodiscard]] constexpr std::size_t CharBytes(std::string_view text) noexcept {
  if (text.size() >= 2 && bytes::IsSjisLead(static_cast<unsigned char>(text[0]))) {
    return 2;
  }
  return 1;
}

// Takes off the leading spaces, ASCII and full-width.
[[nodiscard]] constexpr std::string_view SkipSpaces(std::string_view text) noexcept {
  while (true) {
    if (text.starts_with(' ')) {
      // An ASCII space.
      text.remove_prefix(1);
    } else if (text.starts_with(kWideSpace)) {
      // A full-width space.
      text.remove_prefix(kWideSpace.size());
    } else {
      return text;
    }
  }
}

// Takes "Re", "RE" or "re", in ASCII or full-width letters; false when the
// text does not begin so.
[[nodiscard]] constexpr bool TakeRe(std::string_view& text) noexcept {
  if (text.starts_with("Re") || text.starts_with("RE") || text.starts_with("re")) {
    // ASCII letters.
    text.remove_prefix(2);
    return true;
  }
  const bool upper = text.starts_with(kWideUpperR);
  const bool lower = text.starts_with(kWideLowerR);
  if (!upper && !lower) {
    // No R of either width.
    return false;
  }
  const std::string_view rest = text.substr(kWideUpperR.size());
  // Full-width: "Ｒｅ", "ＲＥ", "ｒｅ"; no mixed case, as in ASCII.
  const bool e = upper ? (rest.starts_with(kWideLowerE) || rest.starts_with(kWideUpperE))
                       : rest.starts_with(kWideLowerE);
  if (!e) {
    return false;
  }
  text = rest.substr(kWideLowerE.size());
  return true;
}

// Takes the digits of "N" and the closing `close`; false when they are not
// there (nothing is taken then).
[[nodiscard]] constexpr bool TakeNumber(std::string_view& text, char close) noexcept {
  std::size_t i = 0;
  while (i < text.size() && IsDigit(text[i])) {
    ++i;
  }
  if (i == 0) {
    // No digit.
    return false;
  }
  if (close != '\0') {
    if (i >= text.size() || text[i] != close) {
      // Not closed.
      return false;
    }
    ++i;
  }
  text.remove_prefix(i);
  return true;
}

// Takes one reply mark from the start of `text`; false, with nothing
// taken, when it does not begin with one.
[[nodiscard]] constexpr bool TakeMark(std::string_view& text) noexcept {
  std::string_view rest = text;
  if (!TakeRe(rest)) {
    return false;
  }
  // The optional count: "^N", "[N]" or "(N)".
  if (rest.starts_with('^')) {
    std::string_view after = rest.substr(1);
    if (TakeNumber(after, '\0')) rest = after;
  } else if (rest.starts_with('[')) {
    std::string_view after = rest.substr(1);
    if (TakeNumber(after, ']')) rest = after;
  } else if (rest.starts_with('(')) {
    std::string_view after = rest.substr(1);
    if (TakeNumber(after, ')')) rest = after;
  }
  if (rest.starts_with(':') || rest.starts_with('>')) {
    // An ASCII colon or greater-than sign ends the mark.
    rest.remove_prefix(1);
  } else if (rest.starts_with(kWideColon)) {
    // So does a full-width colon.
    rest.remove_prefix(kWideColon.size());
  } else {
    // "Re" begins the title itself ("Report", "Re 新年会").
    return false;
  }
  text = rest;
  return true;
}

// Takes off the trailing spaces, ASCII and full-width, reading the text
// from its start, so that a space's bytes are never the end of another
// character (0x40 ends many a pair).
[[nodiscard]] constexpr std::string_view DropTrailingSpaces(std::string_view text) noexcept {
  std::size_t kept = 0;  // the end of the last character that is no space
  std::size_t at = 0;
  while (at < text.size()) {
    const std::size_t n = CharBytes(text.substr(at));
    const std::string_view c = text.substr(at, n);
    at += n;
    if (c != " " && c != kWideSpace) {
      kept = at;
    }
  }
  return text.substr(0, kept);
}

}  // namespace

std::string_view TopicKey(std::string_view title) noexcept {
  std::string_view text = SkipSpaces(title);
  while (TakeMark(text)) {
    text = SkipSpaces(text);
  }
  return DropTrailingSpaces(text);
}

}  // namespace zunkaro
