/*
 * Maps each Encoding to its names through one table, canonical names first and aliases after, all
 * in lower case. A lookup by encoding takes that encoding's first entry, which is its canonical
 * name. A lookup by name compares letters without regard to case and stops at the first match.
 * Display names come from a separate switch.
 */
#include "encoding/encoding.hpp"

#include <algorithm>
#include <array>
#include <cctype>

namespace zunkaro {
namespace {

struct Name {
  std::string_view Text;
  Encoding Stands;
};

// Canonical names first, then the aliases, all in lower case.
constexpr std::array kNames{
    Name{"shift-jis", Encoding::kShiftJis},  Name{"utf-8", Encoding::kUtf8},
    Name{"euc-jp", Encoding::kEucJp},        Name{"iso-2022-jp", Encoding::kIso2022Jp},
    Name{"shift_jis", Encoding::kShiftJis},  Name{"sjis", Encoding::kShiftJis},
    Name{"cp932", Encoding::kShiftJis},      Name{"windows-31j", Encoding::kShiftJis},
    Name{"ms932", Encoding::kShiftJis},      Name{"utf8", Encoding::kUtf8},
    Name{"euc_jp", Encoding::kEucJp},        Name{"eucjp", Encoding::kEucJp},
    Name{"euc-jp-ms", Encoding::kEucJp},     Name{"jis", Encoding::kIso2022Jp},
    Name{"iso2022jp", Encoding::kIso2022Jp},
};

[[nodiscard]] bool SameLetters(std::string_view a, std::string_view b) noexcept {
  return std::ranges::equal(a, b, [](char x, char y) {
    // Ranges of different lengths never compare equal. The cast keeps bytes above 0x7F out of
    // tolower's undefined negative range, so "SJIS" matches "sjis".
    return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
  });
}

}  // namespace

std::string_view EncodingName(Encoding encoding) noexcept {
  // Each of the four encodings is in the first four entries, so find returns its canonical name,
  // never an alias.
  const auto* name = std::ranges::find(kNames, encoding, &Name::Stands);
  return name->Text;
}

std::string_view DisplayName(Encoding encoding) noexcept {
  switch (encoding) {
    case Encoding::kUtf8:
      return "UTF-8";
    case Encoding::kEucJp:
      return "EUC-JP";
    case Encoding::kIso2022Jp:
      return "ISO-2022-JP";
    case Encoding::kShiftJis:
      // Shift-JIS shares the return after the switch.
      break;
  }
  return "Shift-JIS";
}

std::optional<Encoding> FindEncoding(std::string_view name) noexcept {
  for (const Name& n : kNames) {
    if (SameLetters(n.Text, name)) {
      return n.Stands;
    }
  }
  return std::nullopt;
}

}  // namespace zunkaro
