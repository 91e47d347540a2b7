// A message's text and title as they are kept and shown: the text is its
// body, the lines after the date line up to the separator, each without its
// line end and trailing ASCII spaces (the reader drops every carriage
// return), a line that the reading cut into pieces joined back into one,
// lines joined by LF, with no trailing empty lines; the title is the
// header's title without its fill spaces. Both stay in the bytes the engine
// reads (Shift-JIS).
#pragma once

#include <string>
#include <string_view>

namespace zunkaro {

// `title` as read (TitleOf) without its trailing spaces.
[[nodiscard]] constexpr std::string_view KeptTitle(std::string_view title) noexcept {
  while (!title.empty() && title.back() == ' ') title.remove_suffix(1);
  return title;
}

// Builds one message's text from its body lines as they are read: each
// piece a line or part of one, its line feed kept when it has one.
class TextBuilder {
 public:
  void Piece(std::string_view piece) {
    if (done_) Clear();
    const bool ends = piece.ends_with('\n');
    if (ends) piece.remove_suffix(1);
    text_ += piece;
    open_ = true;
    if (ends) EndLine();
  }

  // The text of the message whose pieces came so far, valid until the next
  // Piece or Finish; the builder starts afresh at the next Piece.
  [[nodiscard]] std::string_view Finish() {
    if (done_) Clear();
    if (open_) EndLine();
    // No trailing empty lines.
    text_.resize(lastFull_);
    done_ = true;
    return text_;
  }

 private:
  void Clear() noexcept {
    text_.clear();
    lineStart_ = 0;
    lastFull_ = 0;
    open_ = false;
    done_ = false;
  }

  // Ends the line begun at lineStart_: without its trailing spaces.
  void EndLine() {
    while (text_.size() > lineStart_ && text_.back() == ' ') text_.pop_back();
    if (text_.size() > lineStart_) lastFull_ = text_.size();
    text_ += '\n';
    lineStart_ = text_.size();
    open_ = false;
  }

  std::string text_;
  std::size_t lineStart_ = 0;  // where the line being built begins
  std::size_t lastFull_ = 0;   // the end of the last line holding a byte
  bool open_ = false;          // a line is begun and not ended
  bool done_ = false;          // Finish gave the text
};

}  // namespace zunkaro
