/*
 * Feeds a text to one Transcoder in pieces and carries over whatever each call leaves untaken into
 * the next. It records the bytes, the substitutions and any EncodingError, and PrintTo shows the
 * result byte by byte when a test fails.
 */
#include "support/read_forms.hpp"

#include <cstring>
#include <iomanip>
#include <memory>

namespace zunkaro::testing {

void PrintTo(const Converted& c, std::ostream* os) {
  *os << '"';
  for (const char b : c.Bytes) {
    *os << "\\x" << std::hex << std::setw(2) << std::setfill('0') << (static_cast<unsigned>(b) & 0xFFU);
  }
  *os << std::dec << "\" substituted " << c.Substituted.Count << " error \"" << c.Error << "\" line "
      << c.ErrorLine << " offset " << c.ErrorOffset;
}

Converted ConvertInPieces(const std::string& text, const std::vector<std::size_t>& cuts, Encoding from,
                          bool lenient, ReadBy readBy) {
  Converted c;
  Transcoder transcoder(from, lenient, readBy);
  std::string pending;
  std::size_t at = 0;
  std::size_t before = 0;
  try {
    // Makes one call per cut plus a last one for the rest, and only that last call is told the
    // input ends. For example, a text of 10 bytes with cuts {3,7} gives pieces ending at 3, 7 and
    // 10.
    for (std::size_t i = 0; i <= cuts.size(); ++i) {
      const std::size_t end = i < cuts.size() ? cuts[i] : text.size();
      pending += text.substr(at, end - at);
      at = end;
      // Marks where this call's output starts, so the catch can cut back to it.
      before = c.Bytes.size();
      // Input and room of exactly their sizes, so that the address
      // sanitizer sees any read or write past them.
      const auto input = std::make_unique<char[]>(pending.size());
      std::memcpy(input.get(), pending.data(), pending.size());
      // The output buffer is exactly what RoomFor asks for this input, with no slack.
      const std::size_t room = Transcoder::RoomFor(pending.size());
      const auto output = std::make_unique<char[]>(room);
      const Transcoder::Done done =
          transcoder.ConvertInto(std::string_view(input.get(), pending.size()), i == cuts.size(), output.get());
      c.Bytes.append(output.get(), done.Written);
      // Bytes the call did not take stay pending and lead the next piece.
      pending.erase(0, done.Taken);
    }
  } catch (const EncodingError& error) {
    // What the failing call wrote is no output.
    c.Bytes.resize(before);
    c.Error = error.what();
    c.ErrorLine = error.Line();
    c.ErrorOffset = error.Offset();
  }
  // Read after a failure too, so it counts the substitutions made before it.
  c.Substituted = transcoder.Substituted();
  return c;
}

}  // namespace zunkaro::testing
