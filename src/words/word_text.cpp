#include "words/word_text.hpp"

#include <algorithm>
#include <array>
#include <cstring>
#include <span>

#include "encoding/byte_ranges.hpp"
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

// Whether a face or a mark may begin with `c`.
[[nodiscard]] constexpr bool StartsFace(char32_t c) noexcept {
  return c == kOpen || IsFacePrefix(c) || IsBareFaceChar(c);
}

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

// Valid UTF-8 as code points, appended.
void AppendCodePoints(std::string_view utf8, std::u32string& out) {
  const auto* p = reinterpret_cast<const unsigned char*>(utf8.data());
  const auto* const end = p + utf8.size();
  while (p < end) {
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

// The fold the definitional way: AppendNfkc, its folded bytes read back.
void SlowFold(std::string_view sjis, std::u32string& out) {
  std::string folded;
  AppendNfkc(sjis, folded);
  std::string utf8;
  AppendFoldedUtf8(folded, utf8);
  AppendCodePoints(utf8, out);
}

// Each character of code page 932 (a byte, or a lead and trail byte) as
// its NFKC code points, made once from SlowFold: a text folds character by
// character, as AppendNfkc reads it, but for a character followed by
// half-width voiced or semi-voiced marks (ﾞ ﾟ, which join it), folded with
// them by SlowFold.
class FoldedCharacters {
 public:
  FoldedCharacters() : pairs_(0x10000, 0) {
    for (unsigned b = 0; b <= 0xFF; ++b) {
      singles_[b] = Add(std::string(1, static_cast<char>(b)));
      const std::uint32_t entry = singles_[b];
      same_[b] = b < 0x80 && (entry & 0xFF) == 1 && pool_[entry >> 8] == b;
    }
    for (unsigned lead = 0x80; lead <= 0xFF; ++lead) {
      if (!bytes::IsSjisLead(static_cast<unsigned char>(lead))) continue;
      for (unsigned trail = 0x40; trail <= 0xFF; ++trail) {
        if (!bytes::IsSjisTrail(static_cast<unsigned char>(trail))) continue;
        pairs_[lead << 8 | trail] = Add(std::string{static_cast<char>(lead), static_cast<char>(trail)});
      }
    }
  }

  // Writes the folded `sjis` at the start of `out`, which is grown (never
  // shrunk) to the most the text can fold to: how many code points.
  [[nodiscard]] std::size_t Fold(std::string_view sjis, std::u32string& out) const {
    const auto* s = reinterpret_cast<const unsigned char*>(sjis.data());
    const std::size_t size = sjis.size();
    if (out.size() < size * mostPerByte_) out.resize(size * mostPerByte_);
    char32_t* to = out.data();
    std::u32string marked;
    for (std::size_t i = 0; i < size;) {
      const unsigned char b = s[i];
      const bool pair = bytes::IsSjisLead(b) && i + 1 < size && bytes::IsSjisTrail(s[i + 1]);
      std::size_t end = i + (pair ? 2 : 1);
      if (b != '\n' && end < size && IsMark(s[end])) {
        // The marks join the character before them: the slow way.
        while (end < size && IsMark(s[end])) ++end;
        marked.clear();
        SlowFold(sjis.substr(i, end - i), marked);
        const std::size_t at = static_cast<std::size_t>(to - out.data());
        if (out.size() < at + marked.size() + (size - end) * mostPerByte_) {
          out.resize(at + marked.size() + (size - end) * mostPerByte_);
        }
        to = std::copy(marked.begin(), marked.end(), out.data() + at);
      } else if (same_[b]) {
        // A byte that folds to itself, as ASCII letters and digits do.
        *to++ = static_cast<char32_t>(b);
      } else {
        const std::uint32_t entry = pair ? pairs_[static_cast<std::size_t>(b) << 8 | s[i + 1]] : singles_[b];
        const char32_t* from = pool_.data() + (entry >> 8);
        to = std::copy(from, from + (entry & 0xFF), to);
      }
      i = end;
    }
    return static_cast<std::size_t>(to - out.data());
  }

 private:
  static constexpr unsigned char kVoicedMark = 0xDE;
  static constexpr unsigned char kSemiVoicedMark = 0xDF;
  // A half-width mark: never a lead byte, so a character of its own here.
  [[nodiscard]] static constexpr bool IsMark(unsigned char b) noexcept {
    return b == kVoicedMark || b == kSemiVoicedMark;
  }

  [[nodiscard]] std::uint32_t Add(const std::string& sjis) {
    const auto at = static_cast<std::uint32_t>(pool_.size());
    SlowFold(sjis, pool_);
    const std::size_t length = pool_.size() - at;
    mostPerByte_ = std::max(mostPerByte_, (length + sjis.size() - 1) / sjis.size());
    return at << 8 | static_cast<std::uint32_t>(length);
  }

  std::u32string pool_;
  std::array<std::uint32_t, 256> singles_{};
  std::array<bool, 256> same_{};  // the byte folds to itself
  std::size_t mostPerByte_ = 1;   // the most code points a byte of a character folds to
  std::vector<std::uint32_t> pairs_;
};

}  // namespace

std::string_view FaceKindName(FaceKind kind) noexcept { return kind == FaceKind::kMark ? "mark" : "face"; }

namespace {

const FoldedCharacters& Characters() {
  static const FoldedCharacters characters;
  return characters;
}

}  // namespace

void FoldedCodePoints(std::string_view sjis, std::u32string& out) { out.resize(Characters().Fold(sjis, out)); }

void FindFaces(std::u32string_view text, std::vector<FaceSpan>& out) {
  out.clear();
  std::size_t i = 0;
  while (i < text.size()) {
    // Nothing begins here unless it is a bracket, what may stand before
    // one, or a character of a bare face.
    if (!StartsFace(text[i])) {
      ++i;
      continue;
    }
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
  // The class of each character of the basic plane, from ClassOf, made
  // once; every character beyond it is of none.
  static const std::vector<CharClass> classes = [] {
    std::vector<CharClass> all(0x10000);
    for (char32_t c = 0; c < 0x10000; ++c) all[c] = ClassOf(c);
    return all;
  }();
  const auto classOf = [](char32_t c) { return c < 0x10000 ? classes[c] : CharClass::kOther; };
  out.clear();
  std::size_t i = 0;
  while (i < text.size()) {
    const CharClass of = classOf(text[i]);
    std::size_t end = i + 1;
    while (end < text.size() && classOf(text[end]) == of) ++end;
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
  // The folded text at the start of buffer_, which keeps its size from one
  // message to the next.
  const std::size_t length = Characters().Fold(sjis, buffer_);
  const std::span<char32_t> text(buffer_.data(), length);
  const std::u32string_view folded(text.data(), length);
  FindFaces(folded, faceSpans_);
  // The faces as written, then each a space, and ASCII letters in lower case.
  utf8_.clear();
  ends_.clear();
  for (const FaceSpan& face : faceSpans_) {
    AppendUtf8(folded.substr(face.At.Begin, face.At.End - face.At.Begin), utf8_);
    ends_.push_back(utf8_.size());
    std::fill(text.begin() + static_cast<std::ptrdiff_t>(face.At.Begin),
              text.begin() + static_cast<std::ptrdiff_t>(face.At.End), kSpace);
  }
  for (char32_t& c : text) c = AsciiLower(c);
  if (mecab_) {
    std::string spaced;
    AppendUtf8(folded, spaced);
    mecab_->Split(spaced, [&](std::string_view base) {
      // A base form's ASCII letters in lower case, as the runs' are.
      for (const char c : base) utf8_ += c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
      ends_.push_back(utf8_.size());
    });
  } else {
    FindRuns(folded, wordSpans_);
    for (const Span& word : wordSpans_) {
      AppendUtf8(folded.substr(word.Begin, word.End - word.Begin), utf8_);
      ends_.push_back(utf8_.size());
    }
  }
  // Views into utf8_, now that it is whole.
  faces_.clear();
  words_.clear();
  std::size_t start = 0;
  for (std::size_t k = 0; k < ends_.size(); ++k) {
    const std::string_view piece = std::string_view(utf8_).substr(start, ends_[k] - start);
    if (k < faceSpans_.size()) {
      faces_.push_back(Face{.Text = piece, .Kind = faceSpans_[k].Kind});
    } else {
      words_.push_back(piece);
    }
    start = ends_[k];
  }
}

}  // namespace zunkaro::words
