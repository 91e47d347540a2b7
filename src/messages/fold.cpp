#include "messages/fold.hpp"

#include <utf8proc.h>

#include <array>
#include <bit>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <stdexcept>
#include <vector>

#include "encoding/byte_ranges.hpp"
#include "encoding/shift_jis.hpp"
#include "encoding/utf8.hpp"
#include "messages/byte_pairs.hpp"

namespace zunkaro {
namespace {

using namespace bytes;

constexpr unsigned char kFoldedEscape = 0xFD;
constexpr unsigned char kVoicedMark = 0xDE;      // ﾞ
constexpr unsigned char kSemiVoicedMark = 0xDF;  // ﾟ

// utf8proc_map's result, freed.
struct Freed {
  void operator()(utf8proc_uint8_t* p) const noexcept { std::free(p); }  // NOLINT(cppcoreguidelines-no-malloc)
};

[[nodiscard]] std::optional<std::string> Mapped(std::string_view text, int options) {
  utf8proc_uint8_t* result = nullptr;
  const utf8proc_ssize_t length =
      utf8proc_map(reinterpret_cast<const utf8proc_uint8_t*>(text.data()),
                   static_cast<utf8proc_ssize_t>(text.size()), &result,
                   static_cast<utf8proc_option_t>(options));
  const std::unique_ptr<utf8proc_uint8_t, Freed> owned(result);
  if (length < 0) return std::nullopt;
  return std::string(reinterpret_cast<const char*>(result), static_cast<std::size_t>(length));
}

// The Shift-JIS form of each code point of the basic plane that code page
// 932 has, 0 for none: the first code in code order that decodes to it
// (a pair as lead << 8 | trail, a single byte as itself).
using Canonical = std::vector<std::uint16_t>;

void AppendCodePointFolded(const Canonical& canonical, char32_t c, std::string& out) {
  if (c == '\n' || (c < 0x80 && c != 0)) {
    out += static_cast<char>(c);
    return;
  }
  if (c < canonical.size() && canonical[c] != 0) {
    const std::uint16_t code = canonical[c];
    if (code > 0xFF) out += static_cast<char>(code >> 8);
    out += static_cast<char>(code & 0xFF);
    return;
  }
  out += static_cast<char>(kFoldedEscape);
  out += static_cast<char>(0x80 | ((c >> 14) & 0x7F));
  out += static_cast<char>(0x80 | ((c >> 7) & 0x7F));
  out += static_cast<char>(0x80 | (c & 0x7F));
}

// UTF-8 (valid) as folded bytes.
void AppendUtf8Folded(const Canonical& canonical, std::string_view utf8, std::string& out) {
  const auto* p = reinterpret_cast<const utf8proc_uint8_t*>(utf8.data());
  utf8proc_ssize_t left = static_cast<utf8proc_ssize_t>(utf8.size());
  while (left > 0) {
    utf8proc_int32_t c = 0;
    const utf8proc_ssize_t n = utf8proc_iterate(p, left, &c);
    if (n <= 0) return;  // valid by construction
    AppendCodePointFolded(canonical, static_cast<char32_t>(c), out);
    p += n;
    left -= n;
  }
}

// What a table folds by: NFKC and full case folding (search), or NFKC
// alone (words).
enum class FoldKind : std::uint8_t { kSearch, kNfkc };

// The definition of a fold, the slow way. None when it is not UTF-8.
[[nodiscard]] std::optional<std::string> FoldUtf8As(FoldKind kind, std::string_view utf8) {
  return kind == FoldKind::kSearch ? FoldUtf8(utf8) : NfkcUtf8(utf8);
}

// The tables: each character's folded bytes, made once.
class FoldTables {
 public:
  explicit FoldTables(FoldKind kind) : kind_(kind), canonical_(0x10000, 0) {
    ShiftJisDecoder decoder;
    // Which code each code point comes from, singles first (ASCII and the
    // half-width katakana), then the pairs in code order.
    const auto note = [&](std::string_view code, std::uint16_t value) {
      const std::string utf8 = decoder.ToUtf8(code);
      const auto* p = reinterpret_cast<const utf8proc_uint8_t*>(utf8.data());
      utf8proc_int32_t c = 0;
      const utf8proc_ssize_t n = utf8proc_iterate(p, static_cast<utf8proc_ssize_t>(utf8.size()), &c);
      if (n > 0 && static_cast<std::size_t>(n) == utf8.size() && c != 0xFFFD && c < 0x10000 &&
          c >= 0x80 && canonical_[static_cast<std::size_t>(c)] == 0) {
        canonical_[static_cast<std::size_t>(c)] = value;
      }
    };
    for (unsigned b = kSjisKanaFirst; b <= kSjisKanaLast; ++b) {
      const char code = static_cast<char>(b);
      note(std::string_view(&code, 1), static_cast<std::uint16_t>(b));
    }
    for (unsigned lead = 0x80; lead <= 0xFF; ++lead) {
      if (!IsSjisLead(static_cast<unsigned char>(lead))) continue;
      for (unsigned trail = 0x40; trail <= 0xFF; ++trail) {
        if (!IsSjisTrail(static_cast<unsigned char>(trail))) continue;
        const std::array<char, 2> code{static_cast<char>(lead), static_cast<char>(trail)};
        note(std::string_view(code.data(), 2), static_cast<std::uint16_t>(lead << 8 | trail));
      }
    }
    // Each character's folded bytes.
    for (unsigned b = 0; b <= 0xFF; ++b) {
      const char code = static_cast<char>(b);
      const std::string folded = b == '\n' ? std::string("\n") : SlowFold(std::string_view(&code, 1));
      single_[b] = Add(folded);
      same_[b] = b < 0x80 && folded == std::string_view(&code, 1) ? 1 : 0;
      for (const unsigned char mark : {kVoicedMark, kSemiVoicedMark}) {
        const std::array<char, 2> marked{code, static_cast<char>(mark)};
        marked_[b << 1 | (mark == kSemiVoicedMark ? 1U : 0U)] =
            b == '\n' ? 0 : Add(SlowFold(std::string_view(marked.data(), 2)));
      }
    }
    for (unsigned lead = 0x80; lead <= 0xFF; ++lead) {
      if (!IsSjisLead(static_cast<unsigned char>(lead))) continue;
      for (unsigned trail = 0x40; trail <= 0xFF; ++trail) {
        if (!IsSjisTrail(static_cast<unsigned char>(trail))) continue;
        const std::array<char, 2> code{static_cast<char>(lead), static_cast<char>(trail)};
        const std::string folded = SlowFold(std::string_view(code.data(), 2));
        pair_[lead << 8 | trail] = Add(folded);
        same_[lead << 8 | trail] = folded == std::string_view(code.data(), 2) ? 1 : 0;
      }
    }
  }

  // The definition, for Shift-JIS text holding no line feed.
  [[nodiscard]] std::string SlowFold(std::string_view sjis) const {
    ShiftJisDecoder decoder;
    std::string out;
    AppendUtf8Folded(canonical_, *FoldUtf8As(kind_, decoder.ToUtf8(sjis)), out);
    return out;
  }

  // Appends the folded bytes of `sjis` to `out`; with `unlessSame`, appends
  // nothing when they are its own bytes. Whether they differ.
  bool Append(std::string_view sjis, std::string& out, bool unlessSame) const {
    const auto* s = reinterpret_cast<const unsigned char*>(sjis.data());
    const std::size_t size = sjis.size();
    // The first character that does not fold to itself.
    std::size_t i = 0;
    while (i < size) {
      const std::size_t unit = SameUnit(s, i, size);
      if (unit == 0) break;
      i += unit;
    }
    if (i == size) {
      if (!unlessSame) out.append(sjis);
      return false;
    }
    // Folded into a buffer of the most a text can take (a character gives
    // at most kMostPerByte bytes a byte), copied once.
    thread_local std::string buffer;
    if (buffer.size() < size * kMostPerByte + kEntryCopy) buffer.resize(size * kMostPerByte + kEntryCopy);
    char* const start = buffer.data();
    std::memcpy(start, sjis.data(), i);
    char* to = start + i;
    while (i < size) {
      const std::size_t same = SameUnit(s, i, size);
      if (same != 0) {
        to[0] = static_cast<char>(s[i]);
        if (same == 2) to[1] = static_cast<char>(s[i + 1]);
        to += same;
        i += same;
        continue;
      }
      const unsigned char b = s[i];
      std::uint32_t entry = 0;
      std::size_t end = i + 1;
      if (IsSjisLead(b) && end < size && IsSjisTrail(s[end])) {
        entry = pair_[static_cast<std::size_t>(b) << 8 | s[end]];
        ++end;
      } else {
        entry = single_[b];
      }
      if (b != '\n' && end < size && IsMark(s[end])) {
        // The marks join the character before them: a half-width kana and
        // one mark from a table, anything else the slow way.
        const std::size_t first = end;
        while (end < size && IsMark(s[end])) ++end;
        if (end == first + 1 && end - i == 2) {
          entry = marked_[static_cast<std::size_t>(b) << 1 | (s[first] == kSemiVoicedMark ? 1U : 0U)];
        } else {
          const std::string folded = SlowFold(sjis.substr(i, end - i));
          std::memcpy(to, folded.data(), folded.size());
          to += folded.size();
          i = end;
          continue;
        }
      }
      // Entries are padded in the pool, so a fixed copy does.
      std::memcpy(to, pool_.data() + (entry >> 8), kEntryCopy);
      to += entry & 0xFF;
      i = end;
    }
    out.append(start, static_cast<std::size_t>(to - start));
    return true;
  }

  [[nodiscard]] bool Itself(std::string_view sjis) const noexcept {
    const auto* s = reinterpret_cast<const unsigned char*>(sjis.data());
    for (std::size_t i = 0; i < sjis.size();) {
      const std::size_t unit = SameUnit(s, i, sjis.size());
      if (unit == 0) return false;
      i += unit;
    }
    return true;
  }

  [[nodiscard]] const Canonical& CanonicalForms() const noexcept { return canonical_; }

  // Every character (a byte or a pair) whose folded bytes hold `unit` where
  // a unit of theirs begins, alone or with one mark after it.
  void UnitsHolding(std::string_view unit, FoldTrigger& trigger) const {
    const auto holds = [&](std::uint32_t entry) {
      const std::string_view folded(pool_.data() + (entry >> 8), entry & 0xFF);
      return FindFolded(folded, unit) != std::string_view::npos;
    };
    for (unsigned b = 0; b <= 0xFF; ++b) {
      const bool marked = b != '\n' && (holds(marked_[b << 1]) || holds(marked_[b << 1 | 1]));
      if (holds(single_[b]) || marked) trigger.Units.emplace_back(1, static_cast<char>(b));
    }
    for (unsigned lead = 0x80; lead <= 0xFF; ++lead) {
      if (!IsSjisLead(static_cast<unsigned char>(lead))) continue;
      for (unsigned trail = 0x40; trail <= 0xFF; ++trail) {
        if (!IsSjisTrail(static_cast<unsigned char>(trail))) continue;
        if (holds(pair_[lead << 8 | trail])) {
          trigger.Units.push_back(std::string{static_cast<char>(lead), static_cast<char>(trail)});
        }
      }
    }
  }

  // The most folded bytes a byte of text gives, and the bytes a table
  // entry's copy takes (the longest entry, and room for it).
  static constexpr std::size_t kMostPerByte = 8;
  static constexpr std::size_t kEntryCopy = 16;

 private:
  [[nodiscard]] static constexpr bool IsMark(unsigned char b) noexcept {
    return b == kVoicedMark || b == kSemiVoicedMark;
  }

  // How many bytes the character at `i` takes when it folds to itself and
  // no mark follows it; 0 otherwise.
  [[nodiscard]] std::size_t SameUnit(const unsigned char* s, std::size_t i, std::size_t size) const noexcept {
    const unsigned char b = s[i];
    std::size_t unit = 0;
    if (b < 0x80) {
      unit = same_[b];
    } else if (IsSjisLead(b) && i + 1 < size && IsSjisTrail(s[i + 1])) {
      unit = same_[static_cast<std::size_t>(b) << 8 | s[i + 1]] != 0 ? 2 : 0;
    }
    if (unit != 0 && b != '\n' && i + unit < size && IsMark(s[i + unit])) return 0;
    return unit;
  }

  // An entry: where its bytes are in the pool, and how many.
  [[nodiscard]] std::uint32_t Add(const std::string& folded) {
    const auto at = static_cast<std::uint32_t>(pool_.size());
    if (folded.size() > kEntryCopy) throw std::logic_error("a character folds to more than 16 bytes");
    pool_ += folded;
    pool_.append(kEntryCopy, '\0');  // room for a fixed copy
    return at << 8 | static_cast<std::uint32_t>(folded.size());
  }

  FoldKind kind_;
  Canonical canonical_;
  std::string pool_;
  std::array<std::uint32_t, 256> single_{};
  std::vector<std::uint32_t> pair_ = std::vector<std::uint32_t>(0x10000, 0);
  // A half-width character and one mark after it, by byte << 1 | 1 for ﾟ.
  std::array<std::uint32_t, 512> marked_{};
  // Whether a character folds to its own bytes: an ASCII byte by itself,
  // a pair by lead << 8 | trail (the two never meet: a lead is 0x81 and up).
  std::vector<std::uint8_t> same_ = std::vector<std::uint8_t>(0x10000, 0);
};

[[nodiscard]] const FoldTables& Tables() {
  static const FoldTables tables(FoldKind::kSearch);
  return tables;
}

[[nodiscard]] const FoldTables& NfkcTables() {
  static const FoldTables tables(FoldKind::kNfkc);
  return tables;
}

}  // namespace

std::optional<std::string> NfkcUtf8(std::string_view utf8) {
  return Mapped(utf8, UTF8PROC_STABLE | UTF8PROC_COMPOSE | UTF8PROC_COMPAT);
}

std::optional<std::string> FoldUtf8(std::string_view utf8) {
  const std::optional<std::string> nfkc = NfkcUtf8(utf8);
  if (!nfkc) return std::nullopt;
  return Mapped(*nfkc, UTF8PROC_CASEFOLD);
}

void AppendNfkc(std::string_view sjis, std::string& out) { (void)NfkcTables().Append(sjis, out, false); }

void AppendFolded(std::string_view sjis, std::string& out) {
  (void)Tables().Append(sjis, out, false);
}

bool AppendFoldedUnlessSame(std::string_view sjis, std::string& out) {
  return Tables().Append(sjis, out, true);
}

bool FoldsToItself(std::string_view sjis) noexcept { return Tables().Itself(sjis); }

std::optional<std::string> FoldedOfUtf8(std::string_view utf8) {
  const std::optional<std::string> folded = FoldUtf8(utf8);
  if (!folded) return std::nullopt;
  std::string out;
  AppendUtf8Folded(Tables().CanonicalForms(), *folded, out);
  return out;
}

std::string EncodeFolded(std::string_view foldedUtf8) {
  std::string out;
  AppendUtf8Folded(Tables().CanonicalForms(), foldedUtf8, out);
  return out;
}

std::string FoldedToUtf8(std::string_view folded) {
  std::string out;
  AppendFoldedUtf8(folded, out);
  return out;
}

void AppendFoldedUtf8(std::string_view folded, std::string& out) {
  const ShiftJisTable& table = ShiftJisTable::Get();
  std::size_t i = 0;
  while (i < folded.size()) {
    const auto b = static_cast<unsigned char>(folded[i]);
    const std::size_t unit = std::min(FoldedUnitBytes(b), folded.size() - i);
    if (b == kFoldedEscape && unit == 4) {
      // A code point with no code page 932 form, in the escape's 21 bits.
      const auto byte = [&](std::size_t k) { return static_cast<char32_t>(folded[i + k]) & 0x7F; };
      AppendCodePoint(out, byte(1) << 14 | byte(2) << 7 | byte(3));
    } else if (b == '\n') {
      // A line end, kept.
      out += '\n';
    } else {
      // A code page 932 character.
      table.AppendUtf8(folded.substr(i, unit), false, out);
    }
    i += unit;
  }
}

namespace {

// The trigger of one unit of folded bytes.
[[nodiscard]] FoldTrigger TriggerOfUnit(std::string_view unit) {
  FoldTrigger trigger;
  // As a code point: a kana may be made by a mark.
  const std::string utf8 = FoldedToUtf8(unit);
  utf8proc_int32_t c = 0;
  (void)utf8proc_iterate(reinterpret_cast<const utf8proc_uint8_t*>(utf8.data()),
                         static_cast<utf8proc_ssize_t>(utf8.size()), &c);
  // A mark makes only a voiced or semi-voiced kana (with the character
  // before it), or stands as itself.
  std::array<utf8proc_int32_t, 4> parts{};
  int last = 0;
  const utf8proc_ssize_t n = utf8proc_decompose_char(c, parts.data(), static_cast<utf8proc_ssize_t>(parts.size()),
                                                     UTF8PROC_DECOMPOSE, &last);
  const auto isMark = [](utf8proc_int32_t p) { return p == 0x3099 || p == 0x309A; };
  trigger.Marks = n >= 1 && n <= static_cast<utf8proc_ssize_t>(parts.size()) && isMark(parts[static_cast<std::size_t>(n - 1)]);
  Tables().UnitsHolding(unit, trigger);
  constexpr std::size_t kMostUnits = 24;
  trigger.Always = trigger.Units.size() > kMostUnits;
  return trigger;
}

// How much a trigger costs and lets through, the less the better.
[[nodiscard]] std::size_t Cost(const FoldTrigger& trigger) noexcept {
  if (trigger.Always) return SIZE_MAX;
  return trigger.Units.size() + (trigger.Marks ? 16 : 0);
}

}  // namespace

FoldTrigger TriggerOf(std::string_view foldedTerm) {
  // Of the term's first characters, the one that is the cheapest to look
  // for and the rarest to find: every character of the term must be made
  // by the text's, so any one of them will do.
  constexpr std::size_t kMostTried = 8;
  FoldTrigger best;
  best.Always = true;
  std::size_t at = 0;
  for (std::size_t tried = 0; at < foldedTerm.size() && tried < kMostTried; ++tried) {
    const std::size_t unit = std::min(FoldedUnitBytes(static_cast<unsigned char>(foldedTerm[at])), foldedTerm.size() - at);
    FoldTrigger trigger = TriggerOfUnit(foldedTerm.substr(at, unit));
    if (Cost(trigger) < Cost(best)) best = std::move(trigger);
    at += unit;
  }
  return best;
}

bool MayHold(const FoldTrigger& trigger, std::string_view sjis) noexcept {
  if (trigger.Always) return true;
  if (trigger.Marks && (std::memchr(sjis.data(), 0xDE, sjis.size()) != nullptr ||
                        std::memchr(sjis.data(), 0xDF, sjis.size()) != nullptr)) {
    return true;
  }
  for (const std::string& unit : trigger.Units) {
    // A unit is one or two bytes of Shift-JIS.
    const bool holds = unit.size() == 1 ? std::memchr(sjis.data(), unit[0], sjis.size()) != nullptr
                                        : FindBytes(sjis, unit) != std::string_view::npos;
    if (holds) return true;
  }
  return false;
}

std::size_t FindFolded(std::string_view folded, std::string_view term, std::size_t from) noexcept {
  std::size_t unit = from;  // the start of a unit, at or before any match found
  while (true) {
    std::size_t at = std::string_view::npos;
    if (term.size() < 2) {
      at = folded.find(term, from);  // by memchr
    } else if (from < folded.size()) {
      at = FindBytes(folded, term, from);
    }
    if (at == std::string_view::npos) return at;
    while (unit < at) unit += FoldedUnitBytes(static_cast<unsigned char>(folded[unit]));
    if (unit == at) return at;
    from = at + 1;
  }
}

}  // namespace zunkaro
