#include "words/word_text.hpp"

#include <algorithm>

#include "encoding/utf8.hpp"
#include "messages/fold.hpp"
#include "words/char_classes.hpp"
#include "words/mecab_words.hpp"

namespace zunkaro::words {
namespace {

constexpr char32_t kOpen = U'(';
constexpr char32_t kClose = U')';
constexpr char32_t kLineEnd = U'\n';
constexpr char32_t kSpace = U' ';

// What may stand directly before a face's `(`: m(_ _)m, ヽ(´ー`)ノ, \(^o^)/.
[[nodiscard]] constexpr bool IsFacePrefix(char32_t c) noexcept {
  return c == U'm' || c == kKatakanaIteration || c == U'\\';
}

// What may close a face after its `)`, as many as kMostAfterFace:
// ; ゞ ヾ ノ / ♪ m.
[[nodiscard]] constexpr bool IsFaceSuffix(char32_t c) noexcept {
  return c == U';' || c == 0x309E || c == kKatakanaVoicedIteration || c == 0x30CE || c == U'/' ||
         c == 0x266A || c == U'm';
}

// The katakana letters a face may hold: ノ ツ シ.
[[nodiscard]] constexpr bool IsFaceKatakana(char32_t c) noexcept {
  return c == 0x30CE || c == 0x30C4 || c == 0x30B7;
}

// The ASCII letters a face may hold, case as written: o x T v m w.
[[nodiscard]] constexpr bool IsFaceLetter(char32_t c) noexcept {
  return c == U'o' || c == U'x' || c == U'T' || c == U'v' || c == U'm' || c == U'w';
}

// Whether `c` may stand between a face's brackets.
[[nodiscard]] constexpr bool MayBeInFace(char32_t c) noexcept {
  if (c == kOpen || c == kLineEnd) return false;               // no bracket opens within, no line ends
  if (IsHiragana(c) || IsKanji(c)) return false;               // no writing
  if (IsKatakanaLetter(c)) return IsFaceKatakana(c);           // but ノ ツ シ, drawn as lines
  if (IsLatin(c)) return IsFaceLetter(c);                      // but o x T v m w, drawn as eyes and mouths
  return true;                                                 // marks and symbols
}

// The characters of a bare face: ^ _ ; -.
[[nodiscard]] constexpr bool IsBareFaceChar(char32_t c) noexcept {
  return c == U'^' || c == U'_' || c == U';' || c == U'-';
}
// Its eyes: ^ and ;.
[[nodiscard]] constexpr bool IsBareFaceEye(char32_t c) noexcept { return c == U'^' || c == U';'; }

// A mark at `at`: `(`, one kanji, `)`. Its end, or 0.
[[nodiscard]] std::size_t MarkAt(std::u32string_view text, std::size_t at) noexcept {
  if (at + 3 > text.size()) return 0;
  return text[at] == kOpen && IsKanji(text[at + 1]) && text[at + 2] == kClose ? at + 3 : 0;
}

// A bracketed face at `at`, its prefix included. Its end, or 0.
[[nodiscard]] std::size_t BracketedFaceAt(std::u32string_view text, std::size_t at) noexcept {
  std::size_t i = at;
  if (i < text.size() && IsFacePrefix(text[i]) && i + 1 < text.size() && text[i + 1] == kOpen) ++i;
  if (i >= text.size() || text[i] != kOpen) return 0;
  ++i;
  // Up to the first `)`, 1 to kMostInBrackets characters that may be in a
  // face, not all spaces.
  const std::size_t first = i;
  bool drawn = false;
  while (i < text.size() && text[i] != kClose) {
    if (i - first == kMostInBrackets || !MayBeInFace(text[i])) return 0;
    drawn = drawn || text[i] != kSpace;
    ++i;
  }
  if (i == text.size() || i == first || !drawn) return 0;
  ++i;  // the `)`
  // Then what closes it.
  for (std::size_t after = 0; after < kMostAfterFace && i < text.size() && IsFaceSuffix(text[i]); ++after) ++i;
  return i;
}

// The end of the run of bare-face characters at `at` (at itself if none),
// and whether it is a face.
struct BareRun {
  std::size_t End = 0;
  bool Face = false;
};
[[nodiscard]] BareRun BareRunAt(std::u32string_view text, std::size_t at) noexcept {
  std::size_t i = at;
  std::size_t eyes = 0;
  while (i < text.size() && IsBareFaceChar(text[i])) {
    if (IsBareFaceEye(text[i])) ++eyes;
    ++i;
  }
  return BareRun{.End = i, .Face = i - at >= 2 && eyes >= 2};
}

// Whether a run of one class is a word: two characters at least, not only
// digits, not only ー.
[[nodiscard]] bool IsWord(std::u32string_view run, CharClass of) noexcept {
  if (run.size() < 2) return false;
  if (of == CharClass::kLatin) return !std::all_of(run.begin(), run.end(), IsAsciiDigit);
  if (of == CharClass::kKatakana) {
    return !std::all_of(run.begin(), run.end(), [](char32_t c) { return c == kProlongedSound; });
  }
  return true;
}

}  // namespace

std::string_view FaceKindName(FaceKind kind) noexcept { return kind == FaceKind::kMark ? "mark" : "face"; }

void FoldedCodePoints(std::string_view sjis, std::u32string& out) {
  std::string folded;
  AppendNfkc(sjis, folded);
  std::string utf8;
  AppendFoldedUtf8(folded, utf8);
  out.clear();
  out.reserve(utf8.size());
  const auto* p = reinterpret_cast<const unsigned char*>(utf8.data());
  const auto* const end = p + utf8.size();
  while (p < end) {
    // Valid UTF-8, as the folded bytes give it.
    char32_t c = *p;
    int more = 0;
    if (c >= 0xF0) {
      c &= 0x07;
      more = 3;
    } else if (c >= 0xE0) {
      c &= 0x0F;
      more = 2;
    } else if (c >= 0xC0) {
      c &= 0x1F;
      more = 1;
    }
    ++p;
    for (; more > 0 && p < end; --more, ++p) c = c << 6 | (*p & 0x3F);
    out += c;
  }
}

void FindFaces(std::u32string_view text, std::vector<FaceSpan>& out) {
  out.clear();
  std::size_t i = 0;
  while (i < text.size()) {
    // A mark: (笑).
    if (const std::size_t end = MarkAt(text, i); end != 0) {
      out.push_back(FaceSpan{.At = {i, end}, .Kind = FaceKind::kMark});
      i = end;
      continue;
    }
    // A face in brackets: (^_^), m(_ _)m, ヽ(´ー`)ノ.
    if (const std::size_t end = BracketedFaceAt(text, i); end != 0) {
      out.push_back(FaceSpan{.At = {i, end}, .Kind = FaceKind::kFace});
      i = end;
      continue;
    }
    // A bare face: ^^; ^_^ ;_; — or a run that is none, passed over whole.
    if (const BareRun run = BareRunAt(text, i); run.End != i) {
      if (run.Face) out.push_back(FaceSpan{.At = {i, run.End}, .Kind = FaceKind::kFace});
      i = run.End;
      continue;
    }
    // Nothing here: one character on.
    ++i;
  }
}

void FindRuns(std::u32string_view text, std::vector<Span>& out) {
  out.clear();
  std::size_t i = 0;
  while (i < text.size()) {
    const CharClass of = ClassOf(text[i]);
    std::size_t end = i + 1;
    while (end < text.size() && ClassOf(text[end]) == of) ++end;
    if (of != CharClass::kOther) {
      // The run, in pieces of kLongestWord.
      for (std::size_t piece = i; piece < end; piece += kLongestWord) {
        const std::size_t pieceEnd = std::min(end, piece + kLongestWord);
        if (IsWord(text.substr(piece, pieceEnd - piece), of)) out.push_back(Span{piece, pieceEnd});
      }
    }
    i = end;
  }
}

void AppendUtf8(std::u32string_view text, std::string& out) {
  for (const char32_t c : text) AppendCodePoint(out, c);
}

MessageReader::MessageReader(WordSplit split) {
  if (split == WordSplit::kMecab) mecab_ = std::make_unique<MecabSplitter>();
}

MessageReader::~MessageReader() = default;

void MessageReader::Read(std::string_view sjis) {
  FoldedCodePoints(sjis, text_);
  FindFaces(text_, faceSpans_);
  // The faces as written, then each a space, and ASCII letters in lower case.
  utf8_.clear();
  std::vector<std::size_t> ends;  // of each face and word in utf8_
  for (const FaceSpan& face : faceSpans_) {
    AppendUtf8(std::u32string_view(text_).substr(face.At.Begin, face.At.End - face.At.Begin), utf8_);
    ends.push_back(utf8_.size());
    std::fill(text_.begin() + static_cast<std::ptrdiff_t>(face.At.Begin),
              text_.begin() + static_cast<std::ptrdiff_t>(face.At.End), kSpace);
  }
  for (char32_t& c : text_) c = AsciiLower(c);
  if (mecab_) {
    std::string spaced;
    AppendUtf8(text_, spaced);
    mecab_->Split(spaced, [&](std::string_view base) {
      // A base form's ASCII letters in lower case, as the runs' are.
      for (const char c : base) utf8_ += c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
      ends.push_back(utf8_.size());
    });
  } else {
    FindRuns(text_, wordSpans_);
    for (const Span& word : wordSpans_) {
      AppendUtf8(std::u32string_view(text_).substr(word.Begin, word.End - word.Begin), utf8_);
      ends.push_back(utf8_.size());
    }
  }
  // Views into utf8_, now that it is whole.
  faces_.clear();
  words_.clear();
  std::size_t start = 0;
  for (std::size_t k = 0; k < ends.size(); ++k) {
    const std::string_view piece = std::string_view(utf8_).substr(start, ends[k] - start);
    if (k < faceSpans_.size()) {
      faces_.push_back(Face{.Text = piece, .Kind = faceSpans_[k].Kind});
    } else {
      words_.push_back(piece);
    }
    start = ends[k];
  }
}

}  // namespace zunkaro::words
