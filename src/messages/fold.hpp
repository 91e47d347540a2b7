// Folding, for search: a text matches a query regardless of the width, the
// case and the composition of its characters. The definition: the text,
// decoded by code page 932 (ShiftJisDecoder), is folded as a whole by NFKC
// and then by full case folding (utf8proc, two passes), and so is the query;
// a term matches where its folded form occurs in the folded text.
//
// The folded form is kept in bytes of its own, "folded bytes", so that a
// folded copy of a log costs about what the log does: each code point of
// the folded text is written as its code-page-932 form where it has one
// (the first Shift-JIS code that decodes to it), else as 0xFD and three
// bytes of 0x80 and above; a line feed stays a line feed. Folded bytes are
// read from a unit's first byte on (FoldedUnitBytes), so a match found in
// them is a match only where it begins at the start of a unit
// (FindFolded).
//
// How it is fast: each character of a Shift-JIS text is folded by a table,
// made once per process; NFKC joins a character only with a half-width
// voiced or semi-voiced mark after it (ﾞ, ﾟ: the only characters of code
// page 932 whose decomposition begins with a combining mark), so a
// character followed by such marks is folded with them, the slow way, and
// any other by itself. The tests hold this to the definition.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace zunkaro {

// Appends the folded bytes of the Shift-JIS text `sjis` to `out`. Line
// feeds stay; every other byte is decoded as ShiftJisDecoder decodes it.
void AppendFolded(std::string_view sjis, std::string& out);

// The same, appending nothing when the folded bytes are the text's own
// (FoldsToItself). Whether they differ.
bool AppendFoldedUnlessSame(std::string_view sjis, std::string& out);

// Whether the Shift-JIS text `sjis` folds to its own bytes: every character
// in it does, and no half-width mark is there to join one. Cheaper than
// folding it.
[[nodiscard]] bool FoldsToItself(std::string_view sjis) noexcept;

// The folded bytes of a UTF-8 text (a query); none when it is not UTF-8.
[[nodiscard]] std::optional<std::string> FoldedOfUtf8(std::string_view utf8);

// Folded UTF-8 (FoldUtf8's) as folded bytes.
[[nodiscard]] std::string EncodeFolded(std::string_view foldedUtf8);

// NFKC, then full case folding, of a UTF-8 text: the definition, the slow
// way. None when it is not UTF-8.
[[nodiscard]] std::optional<std::string> FoldUtf8(std::string_view utf8);

// NFKC alone, without case folding: the fold of the words (src/words/),
// the slow way. None when it is not UTF-8.
[[nodiscard]] std::optional<std::string> NfkcUtf8(std::string_view utf8);
// The Shift-JIS text `sjis` decoded and NFKC-folded, appended to `out` as
// folded bytes (AppendFolded's form and way, by tables of its own).
void AppendNfkc(std::string_view sjis, std::string& out);

// Folded bytes back as UTF-8, for tests and for reading them.
[[nodiscard]] std::string FoldedToUtf8(std::string_view folded);
// The same, appended to `out`.
void AppendFoldedUtf8(std::string_view folded, std::string& out);

// What a Shift-JIS text must hold for its folded form to hold a term: one
// of the characters whose folded form holds the term's first character
// (a byte or a pair each), or, for a kana, a half-width mark, which may
// make it with the character before. A text that holds none of them
// cannot match; one that holds one may.
struct FoldTrigger {
  std::vector<std::string> Units;  // as Shift-JIS bytes
  bool Marks = false;              // a half-width mark may make it
  bool Always = false;             // too many to look for: every text may
};
[[nodiscard]] FoldTrigger TriggerOf(std::string_view foldedTerm);
// Whether `sjis` holds what `trigger` looks for (it may hold more: a
// pair's second byte may look like a byte that is looked for).
[[nodiscard]] bool MayHold(const FoldTrigger& trigger, std::string_view sjis) noexcept;

// How many bytes the unit of folded bytes that begins with `first` takes.
[[nodiscard]] constexpr std::size_t FoldedUnitBytes(unsigned char first) noexcept {
  if (first == 0xFD) return 4;
  if ((first >= 0x81 && first <= 0x9F) || (first >= 0xE0 && first <= 0xFC)) return 2;
  return 1;
}

// Finds `term` in `folded` at the start of a unit, from byte `from` on
// (itself the start of a unit): its position, or npos.
[[nodiscard]] std::size_t FindFolded(std::string_view folded, std::string_view term,
                                     std::size_t from = 0) noexcept;

}  // namespace zunkaro
