#include "support/read_forms.hpp"

#include <iomanip>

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
    for (std::size_t i = 0; i <= cuts.size(); ++i) {
      const std::size_t end = i < cuts.size() ? cuts[i] : text.size();
      pending += text.substr(at, end - at);
      at = end;
      before = c.Bytes.size();
      pending.erase(0, transcoder.Convert(pending, i == cuts.size(), c.Bytes));
    }
  } catch (const EncodingError& error) {
    // What the failing call wrote is no output.
    c.Bytes.resize(before);
    c.Error = error.what();
    c.ErrorLine = error.Line();
    c.ErrorOffset = error.Offset();
  }
  c.Substituted = transcoder.Substituted();
  return c;
}

}  // namespace zunkaro::testing
