// Archive bytes from outside: a mutated ZIP, LZH, tar or compressed log,
// walked as the inputs walk it and every member read to its end. Whatever
// the bytes, the walk ends, every failure is an error item or a LogError
// naming the archive, and every log it gives is read through as the
// analysis would read it.
#include <cstddef>
#include <cstdlib>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "memory_file.hpp"
#include "core/archive.hpp"
#include "input/inputs.hpp"
#include "io/log_error.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const MemoryFile file(std::string_view(reinterpret_cast<const char*>(data), size));
  const std::string name = file.Path();
  zunkaro::InputStream inputs({name});
  while (std::optional<zunkaro::InputItem> item = inputs.Next()) {
    if (item->Name.rfind(name, 0) != 0) {
      // Every item is named by the archive it came from.
      std::abort();
    }
    if (item->What != zunkaro::InputItem::Kind::kLog) {
      continue;
    }
    try {
      // Read as a merge reads it: the whole member, tallied.
      (void)zunkaro::TallyArchiveLog(item->TakeInput({}));
    } catch (const zunkaro::LogError& error) {
      if (error.path().string().rfind(name, 0) != 0) {
        std::abort();
      }
    }
  }
  return 0;
}
