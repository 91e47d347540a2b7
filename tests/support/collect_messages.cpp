/*
 * Collects every message that ExtractMessages yields into a Collected. A sink appends each record
 * and its header line side by side, so both vectors keep the same length and log order.
 */
#include "support/collect_messages.hpp"

#include "log/log_reader.hpp"

namespace zunkaro::testing {
namespace {

class Collect final : public MessageSink {
 public:
  explicit Collect(Collected& into) noexcept : into_(into) {}
  void Take(const MessageRecord& message, std::int64_t headerLine,
            std::string_view /*title*/) override {
    into_.Records.push_back(message);
    into_.HeaderLines.push_back(headerLine);
  }

 private:
  Collected& into_;
};

}  // namespace

Collected CollectMessages(LogReader& reader, ReadingNotes* notes) {
  Collected collected;
  Collect sink(collected);
  (void)ExtractMessages(reader, sink, notes);
  return collected;
}

Collected CollectMessages(const std::filesystem::path& path, ReadingNotes* notes) {
  // The reader lives only for this call, and the sink copies each record out of it.
  LogReader reader(path);
  return CollectMessages(reader, notes);
}

}  // namespace zunkaro::testing
