// Words by MeCab's morphemes (--words=mecab): the base forms of nouns,
// verbs and adjectives, when the build has MeCab.
#pragma once

#include <functional>
#include <stdexcept>
#include <string_view>

namespace zunkaro::words {

// Whether this build has MeCab.
bool MecabBuilt() noexcept;

// MeCab or its dictionary cannot be loaded; what() says what to install.
class MecabError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// One per thread. Throws MecabError when MeCab or its dictionary cannot be
// loaded.
class MecabSplitter {
 public:
  MecabSplitter();
  ~MecabSplitter();
  MecabSplitter(const MecabSplitter&) = delete;
  MecabSplitter& operator=(const MecabSplitter&) = delete;

  // Calls emit(word) for each counted base form of `text` (UTF-8,
  // NFKC-folded, faces replaced by spaces), in order.
  void Split(std::string_view text, const std::function<void(std::string_view)>& emit);

 private:
  void* tagger_ = nullptr;
};

}  // namespace zunkaro::words
