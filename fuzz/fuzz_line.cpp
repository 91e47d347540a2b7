// ClassifyLine and CountChars on any bytes: never a crash or a read outside
// the text, and always the answer of the literal form. The reader's buffer
// scan in every form agrees with its byte-at-a-time form, and with
// CountChars on each line.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "log/line_analysis.hpp"
#include "log/line_scan.hpp"
#include "reference/literal_analysis.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  // Exactly the bytes given, in a buffer of their own, so that a read past
  // them is seen.
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const std::string terminated(text);  // the literal form wants a NUL after
  const int kind = static_cast<int>(zunkaro::ClassifyLine(text));
  if (kind != zunkaro::reference::ClassifyLine(terminated.c_str())) std::abort();
  const std::int32_t count = zunkaro::CountChars(text);
  if (count != zunkaro::detail::CountCharsByteByByte(text)) std::abort();
  if (count != zunkaro::reference::CountChars(terminated.c_str())) std::abort();

  // Every form of the buffer scan gives the blocks of the byte-at-a-time
  // one, and each line that the reader would take in place (a line feed
  // within 255 bytes, no other break before it) counts as CountChars counts it.
  const std::vector<char> exact(text.begin(), text.end());
  zunkaro::LineScan plain;
  plain.Scan(exact.data(), exact.size(), &zunkaro::detail::ScanByteByByte);
  const auto same = [&](zunkaro::ScanForm form) {
    zunkaro::LineScan scan;
    scan.Scan(exact.data(), exact.size(), form);
    return std::ranges::equal(scan.Blocks(), plain.Blocks()) &&
           std::ranges::equal(scan.Stops(), plain.Stops());
  };
#if defined(__SSE2__)
  if (!same(&zunkaro::detail::ScanSse2)) std::abort();
#endif
#if defined(__x86_64__)
  if (zunkaro::detail::HasAvx2() && !same(&zunkaro::detail::ScanAvx2)) std::abort();
  if (zunkaro::detail::HasAvx512Bw() && !same(&zunkaro::detail::ScanAvx512Bw)) std::abort();
#endif
  for (std::size_t start = 0, end = 0; (end = text.find('\n', start)) != text.npos; start = end + 1) {
    constexpr std::size_t kMostBytes = 255;
    // The reader drops the carriage return of a CR LF, whose stop ends the line.
    const zunkaro::LineStop& stop = plain.Stops()[plain.StopFrom(start, 0)];
    const bool crLf = stop.At + 1 == end && text[stop.At] == '\r';
    const bool inPlace = stop.At + 1 - start <= kMostBytes && (stop.At == end || crLf);
    const auto counted = static_cast<std::int32_t>(stop.CountedBefore - plain.CountedBefore(start));
    std::string line(text.substr(start, stop.At - start));
    line += '\n';
    if (inPlace && counted != zunkaro::CountChars(line)) {
      std::abort();
    }
  }
  return 0;
}
