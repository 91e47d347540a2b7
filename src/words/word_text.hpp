// The word rule and the face rule, over one message's text.
//
// The text (Shift-JIS, lines joined by LF) is decoded by code page 932 and
// folded by NFKC (AppendNfkc), as code points. Faces and marks are found in
// it (FindFaces) and each replaced by a space; ASCII letters are then
// lower-cased, and the words are the runs of one class of characters
// (FindRuns). MessageReader does all of it for one message, and gives the
// faces and the words as UTF-8.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace zunkaro::words {

// The longest word: a longer run is cut into pieces of this many
// characters, the last one shorter.
inline constexpr std::size_t kLongestWord = 64;
// The most characters between a face's brackets.
inline constexpr std::size_t kMostInBrackets = 12;
// The most closing characters (; ゞ ヾ ノ / ♪ m) after a face's bracket.
inline constexpr std::size_t kMostAfterFace = 3;

// What a face is: a mark, (笑), or a face proper.
enum class FaceKind : std::uint8_t { kMark, kFace };

// "mark" or "face".
[[nodiscard]] std::string_view FaceKindName(FaceKind kind) noexcept;

// Where a face or a word lies in a text of code points.
struct Span {
  std::size_t Begin = 0;
  std::size_t End = 0;  // past its last character
};

struct FaceSpan {
  Span At;
  FaceKind Kind = FaceKind::kFace;
};

// The Shift-JIS text `sjis` decoded and NFKC-folded, as code points (a line
// feed stays a line feed; a byte that is not a character is U+FFFD).
void FoldedCodePoints(std::string_view sjis, std::u32string& out);

// The faces and marks of folded `text`, in order.
void FindFaces(std::u32string_view text, std::vector<FaceSpan>& out);

// The words of `text`, a folded text whose faces are spaces and whose
// ASCII letters are lower-cased, in order.
void FindRuns(std::u32string_view text, std::vector<Span>& out);

// Code points as UTF-8, appended.
void AppendUtf8(std::u32string_view text, std::string& out);

// How words are told apart: by the runs of one class (the rule above), or
// by MeCab's morphemes (mecab_words.hpp).
enum class WordSplit : std::uint8_t { kRuns, kMecab };

class MecabSplitter;

// A face as read: its text (UTF-8, as in the folded text) and kind.
struct Face {
  std::string_view Text;
  FaceKind Kind = FaceKind::kFace;
};

// Reads messages' texts, one after the other, keeping its buffers: one
// per thread. With WordSplit::kMecab it loads MeCab (throws MecabError,
// mecab_words.hpp, when it cannot).
class MessageReader {
 public:
  explicit MessageReader(WordSplit split = WordSplit::kRuns);
  ~MessageReader();
  MessageReader(const MessageReader&) = delete;
  MessageReader& operator=(const MessageReader&) = delete;

  // Reads one message's text, Shift-JIS with lines joined by LF.
  void Read(std::string_view sjis);

  // What the last Read found, in the order of the text, as UTF-8; valid
  // until the next Read.
  [[nodiscard]] const std::vector<Face>& Faces() const noexcept { return faces_; }
  [[nodiscard]] const std::vector<std::string_view>& Words() const noexcept { return words_; }

 private:
  std::unique_ptr<MecabSplitter> mecab_;
  std::string folded_;             // the folded bytes
  std::u32string buffer_;          // the folded text as code points, at its start
  std::vector<FaceSpan> faceSpans_;
  std::vector<Span> wordSpans_;
  std::vector<std::size_t> ends_;  // of each face and word in utf8_
  std::string utf8_;               // the faces and words as UTF-8, one after the other
  std::vector<Face> faces_;
  std::vector<std::string_view> words_;
};

}  // namespace zunkaro::words
