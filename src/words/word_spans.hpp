// A word in the messages, by the word rule (word_text.hpp): whether a
// message holds it, for a list of the messages that do, and which bytes of
// a text are its occurrences, for a reader to mark them.
#pragma once

#include <cstddef>
#include <string_view>
#include <vector>

#include "words/word_text.hpp"

namespace zunkaro {
class MessageStore;
}

namespace zunkaro::words {

// Whether message `index` of `store` holds `word` (UTF-8, as the tables
// show it): the message counts for the words (neither deleted by its
// poster nor by the SYSOP), and `reader`, reading its text, finds the word
// among its words. A word is found whole, never as a part of another.
[[nodiscard]] bool HoldsWord(const MessageStore& store, std::size_t index, std::string_view word,
                             MessageReader& reader);

// The spans of bytes of `sjis` (Shift-JIS: a message's text, or a line of
// it) that the word rule of runs reads as `word`, in order and apart: each
// the whole characters whose folded form makes the occurrence.
[[nodiscard]] std::vector<Span> WordBytes(std::string_view sjis, std::string_view word);

}  // namespace zunkaro::words
