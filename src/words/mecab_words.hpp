// Words by MeCab, for those who want the words of a dictionary in place of
// the runs: the base forms of the nouns, verbs and adjectives that MeCab,
// with the IPA dictionary in UTF-8 (Debian's mecab-ipadic-utf8), finds in a
// text. Optional: a build without MeCab has a MecabSplitter that cannot be
// made (MecabBuilt() says which build this is).
#pragma once

#include <functional>
#include <memory>
#include <stdexcept>
#include <string_view>

namespace zunkaro::words {

// Whether this build has MeCab.
[[nodiscard]] bool MecabBuilt() noexcept;

// MeCab or its dictionary cannot be loaded; what() says what to install.
class MecabError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// One per thread: a splitter is not shared, and splitters on different
// threads do not touch each other.
class MecabSplitter {
 public:
  // Loads MeCab's IPA dictionary. Throws MecabError when MeCab is not in
  // this build or the dictionary cannot be loaded.
  MecabSplitter();
  ~MecabSplitter();
  MecabSplitter(const MecabSplitter&) = delete;
  MecabSplitter& operator=(const MecabSplitter&) = delete;

  // Calls emit(word) for each counted base form of `text` (UTF-8,
  // NFKC-folded, faces replaced by spaces), in order: nouns except 数,
  // 非自立, 代名詞 and 接尾; verbs and adjectives except 非自立; a base form
  // of `*` counts as the surface form. The text is read line by line, as
  // the mecab command reads it; a NUL or a byte that is not UTF-8 ends a
  // line too, and a line longer than 64 KiB is cut at a space or a 。
  // before that, else at a character's boundary. `word` lives until emit
  // returns.
  void Split(std::string_view text, const std::function<void(std::string_view)>& emit);

 private:
  struct Tagger;
  std::unique_ptr<Tagger> tagger_;
};

}  // namespace zunkaro::words
