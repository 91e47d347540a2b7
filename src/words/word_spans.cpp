#include "words/word_spans.hpp"

#include <algorithm>
#include <string>

#include "encoding/byte_ranges.hpp"
#include "messages/message_store.hpp"
#include "words/char_classes.hpp"

namespace zunkaro::words {

bool HoldsWord(const MessageStore& store, std::size_t index, std::string_view word, MessageReader& reader) {
  if (StatusOf(store.Record(index)) != MessageStatus::kCounted) return false;
  reader.Read(store.Text(index));
  return std::ranges::find(reader.Words(), word) != reader.Words().end();
}

std::vector<Span> WordBytes(std::string_view sjis, std::string_view word) {
  // The text folded a character at a time, as FoldedCodePoints folds it (a
  // character with the half-width voiced marks after it is one), and the
  // bytes each code point comes from.
  constexpr unsigned char kVoicedMark = 0xDE;
  constexpr unsigned char kSemiVoicedMark = 0xDF;
  const auto* s = reinterpret_cast<const unsigned char*>(sjis.data());
  std::u32string text;
  std::vector<Span> from;
  std::u32string piece;
  for (std::size_t i = 0; i < sjis.size();) {
    const bool pair = bytes::IsSjisLead(s[i]) && i + 1 < sjis.size() && bytes::IsSjisTrail(s[i + 1]);
    std::size_t end = i + (pair ? 2 : 1);
    if (s[i] != '\n') {
      while (end < sjis.size() && (s[end] == kVoicedMark || s[end] == kSemiVoicedMark)) ++end;
    }
    FoldedCodePoints(sjis.substr(i, end - i), piece);
    text += piece;
    from.insert(from.end(), piece.size(), Span{i, end});
    i = end;
  }
  // The faces made spaces, the letters lower-cased, the runs read.
  std::vector<FaceSpan> faces;
  FindFaces(text, faces);
  for (const FaceSpan& face : faces) {
    std::fill(text.begin() + static_cast<std::ptrdiff_t>(face.At.Begin),
              text.begin() + static_cast<std::ptrdiff_t>(face.At.End), U' ');
  }
  for (char32_t& c : text) c = AsciiLower(c);
  std::vector<Span> runs;
  FindRuns(text, runs);
  std::vector<Span> found;
  std::string utf8;
  for (const Span& run : runs) {
    utf8.clear();
    AppendUtf8(std::u32string_view(text).substr(run.Begin, run.End - run.Begin), utf8);
    if (utf8 != word) continue;
    const Span bytes{from[run.Begin].Begin, from[run.End - 1].End};
    if (!found.empty() && found.back().End > bytes.Begin) {
      found.back().End = std::max(found.back().End, bytes.End);  // two in one character
    } else {
      found.push_back(bytes);
    }
  }
  return found;
}

}  // namespace zunkaro::words
