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

// Builds one message's text from its body lines as they are read, each
// piece a line or part of one, its line feed kept when it has one, at the
// end of a string that holds other texts before it (a store's bytes).
class TextBuilder {
 public:
  explicit TextBuilder(std::string& into) noexcept : text_(into), start_(into.size()) {}

  // The next text begins at the end of the string as it is now.
  void Start() noexcept {
    start_ = text_.size();
    lineStart_ = start_;
    lastFull_ = start_;
    open_ = false;
  }

  void Piece(std::string_view piece) {
    const bool ends = piece.ends_with('\n');
    if (ends) piece.remove_suffix(1);
    text_ += piece;
    open_ = true;
    if (ends) EndLine();
  }

  // The text of the pieces since Start, without trailing empty lines: the
  // string's bytes from where it began.
  [[nodiscard]] std::string_view Finish() {
    if (open_) EndLine();
    text_.resize(lastFull_);
    return std::string_view(text_).substr(start_);
  }

 private:
  // Ends the line begun at lineStart_: without its trailing spaces.
  void EndLine() {
    while (text_.size() > lineStart_ && text_.back() == ' ') text_.pop_back();
    if (text_.size() > lineStart_) lastFull_ = text_.size();
    text_ += '\n';
    lineStart_ = text_.size();
    open_ = false;
  }

  std::string& text_;
  std::size_t start_;
  std::size_t lineStart_ = start_;  // where the line being built begins
  std::size_t lastFull_ = start_;   // the end of the last line holding a byte
  bool open_ = false;               // a line is begun and not ended
};

}  // namespace zunkaro
