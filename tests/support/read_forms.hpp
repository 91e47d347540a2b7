// A text converted by a Transcoder in pieces, as a source hands a log over:
// what the tests and the fuzz target hold every form of reading to.
#pragma once

#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

#include "encoding/transcoder.hpp"

namespace zunkaro::testing {

// What a transcoder made of a text: its bytes, its substitutions, and the
// error that stopped it, if any (the bytes then those of the calls before
// the failing one).
struct Converted {
  std::string Bytes;
  Substitutions Substituted;
  std::string Error;
  std::int64_t ErrorLine = 0;
  std::uint64_t ErrorOffset = 0;
  friend bool operator==(const Converted&, const Converted&) = default;
  friend void PrintTo(const Converted& c, std::ostream* os);
};

// `text` converted in pieces that end at the places in `cuts` (in order,
// each below the text's size), each from and into memory of exactly its
// size.
[[nodiscard]] Converted ConvertInPieces(const std::string& text, const std::vector<std::size_t>& cuts,
                                        Encoding from, bool lenient, ReadBy readBy);

}  // namespace zunkaro::testing
