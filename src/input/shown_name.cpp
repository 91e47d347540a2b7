#include "input/shown_name.hpp"

#include <cstdint>
#include <cstdio>

#include "encoding/byte_ranges.hpp"
#include "encoding/cp932_tables.hpp"
#include "encoding/transcoder.hpp"
#include "encoding/utf8.hpp"

namespace zunkaro {
namespace {

// Code points that print nothing and may steer a terminal.
constexpr char32_t kLastC0 = 0x1F;
constexpr char32_t kDelete = 0x7F;
constexpr char32_t kFirstC1 = 0x80;
constexpr char32_t kLastC1 = 0x9F;

// Printable ASCII that a shell would read as more than a letter.
constexpr std::string_view kShellSpecial = " !\"$&'()*;<=>?[\\]^`{|}";
// Special only at the start of a word: a comment, a home folder.
constexpr std::string_view kShellSpecialFirst = "#~";

[[nodiscard]] bool Printable(const Sequence& s) noexcept {
  return s.Is == Shape::kValid && s.Code > kLastC0 && s.Code != kDelete &&
         (s.Code < kFirstC1 || s.Code > kLastC1);
}

// Printable, and in the output's form: code page 932 holds ASCII and the
// characters its table has a form for.
[[nodiscard]] bool Shows(const Sequence& s, NameForm form) noexcept {
  if (!Printable(s)) {
    return false;
  }
  if (form == NameForm::kUtf8 || s.Code <= bytes::kAsciiLast) {
    return true;
  }
  const std::uint16_t code = cp932::FromUnicode(s.Code);
  return code != cp932::kNoForm && code != cp932::kDropped;
}

// One byte that is not printed, as $'…' writes it: the usual letters for
// the usual controls, octal for the rest.
[[nodiscard]] std::string Escaped(unsigned char byte) {
  switch (byte) {
    case '\a': return "\\a";
    case '\b': return "\\b";
    case '\t': return "\\t";
    case '\n': return "\\n";
    case '\v': return "\\v";
    case '\f': return "\\f";
    case '\r': return "\\r";
    default: {
      char octal[5];
      std::snprintf(octal, sizeof octal, "\\%03o", byte);
      return octal;
    }
  }
}

// The name in UTF-8, with what `form` cannot show escaped.
[[nodiscard]] std::string EscapedName(std::string_view name, NameForm form) {
  // Whether it needs quotes at all.
  bool plain = !name.empty();
  for (std::string_view rest = name; plain && !rest.empty();) {
    const Sequence s = Utf8At(rest);
    const std::size_t length = s.Is == Shape::kValid ? s.Length : 1;
    if (!Shows(s, form) || (length == 1 && kShellSpecial.find(rest[0]) != std::string_view::npos) ||
        (rest.size() == name.size() && kShellSpecialFirst.find(rest[0]) != std::string_view::npos)) {
      plain = false;
    }
    rest.remove_prefix(length);
  }
  if (plain) {
    return std::string(name);
  }
  // Runs of what the form shows in single quotes; what it does not show
  // between them, in $'…'.
  if (name.empty()) {
    return "''";
  }
  enum class In : std::uint8_t { kNothing, kQuotes, kDollar };
  std::string shown;
  In in = In::kNothing;
  const auto enter = [&](In next) {
    if (in == next) {
      return;
    }
    if (in != In::kNothing) {
      shown += '\'';
    }
    if (next == In::kQuotes) {
      shown += '\'';
    } else if (next == In::kDollar) {
      shown += "$'";
    }
    in = next;
  };
  while (!name.empty()) {
    const Sequence s = Utf8At(name);
    if (Shows(s, form)) {
      if (name[0] == '\'') {
        // A quote: outside quotes, escaped.
        enter(In::kNothing);
        shown += "\\'";
      } else {
        enter(In::kQuotes);
        shown += name.substr(0, s.Length);
      }
      name.remove_prefix(s.Length);
      continue;
    }
    // The bytes of what is not shown (an invalid byte alone).
    const std::size_t length = s.Is == Shape::kValid ? s.Length : 1;
    enter(In::kDollar);
    for (std::size_t i = 0; i < length; ++i) {
      shown += Escaped(static_cast<unsigned char>(name[i]));
    }
    name.remove_prefix(length);
  }
  enter(In::kNothing);
  return shown;
}

}  // namespace

std::string ShownName(std::string_view name, NameForm form) {
  std::string shown = EscapedName(name, form);
  if (form == NameForm::kCodePage932) {
    // Every character left has a form in code page 932: the transcoder's
    // conversion gives it.
    Transcoder transcoder(Encoding::kUtf8, true);
    std::string sjis;
    (void)transcoder.Convert(shown, true, sjis);
    shown = std::move(sjis);
  }
  return shown;
}

}  // namespace zunkaro
