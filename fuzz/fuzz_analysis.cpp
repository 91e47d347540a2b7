// The whole analysis of any file read as Shift-JIS, as the programs make it,
// against the literal one: the same records and the same report, byte for
// byte. The literal reading knows no CR-only line ends, so a file without a
// line feed reaches it with its carriage returns as line feeds.
#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>

#include "memory_file.hpp"
#include "reference/literal_analysis.hpp"
#include "support/analyse_log.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const auto literal = std::make_unique<zunkaro::reference::AnalysisState>();
  std::string bytes(reinterpret_cast<const char*>(data), size);
  const MemoryFile file(bytes);
  if (bytes.find('\n') == std::string::npos) std::ranges::replace(bytes, '\r', '\n');
  const MemoryFile literalFile(bytes);

  zunkaro::LogInput input = zunkaro::LogInput::File(file.Path());
  input.Forced = zunkaro::Encoding::kShiftJis;
  const zunkaro::testing::Analysed analysed = zunkaro::testing::AnalyseLog(input);
  if (!zunkaro::reference::ExtractMessages(literalFile.Path(), *literal)) std::abort();
  if (analysed.Records.size() != static_cast<std::size_t>(literal->MessageCount)) std::abort();
  for (std::size_t i = 0; i < analysed.Records.size(); ++i) {
    if (!(analysed.Records[i] == *literal->Messages[i])) std::abort();
  }
  if (literal->MessageCount == 0) {
    if (!analysed.Report.empty()) std::abort();
  } else if (analysed.Report != zunkaro::reference::Report(*literal)) {
    std::abort();
  }
  return 0;
}
