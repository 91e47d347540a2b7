// Reading a log in one pass (detection stops where its encoding is
// settled, and the conversion rules on the rest) and the two-pass reference
// it is held to: every byte fed to the detector first, then the whole log
// converted. For the tests and the encoding fuzz target.
#pragma once

#include <ostream>
#include <string>
#include <vector>

#include "input/log_input.hpp"
#include "log/message_record.hpp"

namespace zunkaro::testing {

struct Read {
  std::vector<MessageRecord> Records;
  Encoding Found = Encoding::kShiftJis;
  bool CloseCall = false;
  std::string Why;
  std::string Warning;
  bool CarriageReturnLineEnds = false;
  Substitutions Substituted;
  int Reads = 1;  // how many times the log was read from its start (not compared)
  friend bool operator==(const Read& a, const Read& b) {
    return a.Records == b.Records && a.Found == b.Found && a.CloseCall == b.CloseCall && a.Why == b.Why &&
           a.Warning == b.Warning && a.CarriageReturnLineEnds == b.CarriageReturnLineEnds &&
           a.Substituted == b.Substituted;
  }
  friend void PrintTo(const Read& r, std::ostream* os) {
    *os << EncodingName(r.Found) << (r.CloseCall ? ", close call" : "") << " (" << r.Why << ") ["
        << r.Warning << "] " << r.Records.size() << " records, " << r.Substituted.Count
        << " substituted" << (r.CarriageReturnLineEnds ? ", CR" : "");
    for (const auto line : r.Substituted.Lines) *os << " line " << line;
    for (const MessageRecord& m : r.Records) *os << " " << m.Number << "/" << m.CharCount;
  }
};

// The reference: detection over every byte, then conversion of all of them.
[[nodiscard]] Read TwoPass(std::string bytes);

// What ReadLog gives for `bytes` in a file, read through `calls`.
[[nodiscard]] Read OnePass(const std::string& bytes, const FileCalls& calls = SystemFileCalls());

// Calls that say a file is no regular file, as a pipe says: read once.
[[nodiscard]] const FileCalls& PipeCalls();

}  // namespace zunkaro::testing
