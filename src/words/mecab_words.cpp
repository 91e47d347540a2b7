// A build without MeCab.
#include "words/mecab_words.hpp"

namespace zunkaro::words {

bool MecabBuilt() noexcept { return false; }

MecabSplitter::MecabSplitter() {
  throw MecabError("--words=mecab needs MeCab: install libmecab-dev and mecab-ipadic-utf8, and build again");
}

MecabSplitter::~MecabSplitter() = default;

void MecabSplitter::Split(std::string_view /*text*/, const std::function<void(std::string_view)>& /*emit*/) {}

}  // namespace zunkaro::words
