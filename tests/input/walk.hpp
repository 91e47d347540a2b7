// The inputs walked as a program walks them, each item as one line, put in
// the order of their names: what the input tests compare.
#pragma once

#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "input/in_name_order.hpp"
#include "input/inputs.hpp"
#include "io/log_error.hpp"
#include "support/log_builder.hpp"
#include "support/made_archives.hpp"

namespace zunkaro::testing {

// What the logs hold: which piece of the sample log, or the whole of it.
[[nodiscard]] inline std::string Which(const std::string& bytes) {
  static const std::map<std::string, std::string> known = [] {
    const std::filesystem::path& dir = MadeArchives();
    std::map<std::string, std::string> m;
    for (const char* piece : {"1", "2", "3"}) {
      m[ReadFileBytes(dir / "pieces" / (std::string(piece) + ".log"))] = piece;
    }
    m[ReadFileBytes(std::filesystem::path(ZUNKARO_SAMPLES) / "sample.log")] = "sample";
    m[ReadFileBytes(dir / "pieces" / "big.log")] = "big";
    return m;
  }();
  const auto it = known.find(bytes);
  return it == known.end() ? std::to_string(bytes.size()) + " bytes" : it->second;
}

[[nodiscard]] inline std::string ReadAll(ByteSource& source) {
  std::string bytes;
  char piece[777];
  while (const std::size_t got = source.Read(piece, sizeof piece)) {
    bytes.append(piece, got);
  }
  return bytes;
}

// Each item as one line, names below the fixture folder: "NAME = PIECE" for
// a log, "error NAME: REASON", "skipped NAME: REASON", "warning NAME:
// REASON", "passed over in FOLDER: REASON"; each log is read (or
// read ahead, below `detachBelow` bytes) in its turn, and the lines come in
// the order of the names.
[[nodiscard]] inline std::vector<std::string> Walk(const std::vector<std::string>& names,
                                                   const InputRules& rules = {},
                                                   std::size_t detachBelow = 0,
                                                   const FileCalls& calls = SystemFileCalls()) {
  const std::string dir = MadeArchives().string() + "/";
  std::vector<std::string> full;
  for (const std::string& name : names) {
    full.push_back(dir + name);
  }
  const auto local = [&dir](std::string text) {
    for (std::size_t at; (at = text.find(dir)) != std::string::npos;) {
      text.erase(at, dir.size());
    }
    return text;
  };
  InputStream inputs(full, rules, calls);
  InNameOrder<std::string> inOrder;
  std::vector<std::string> lines;
  while (std::optional<InputItem> item = inputs.Next()) {
    std::string line;
    switch (item->What) {
      case InputItem::Kind::kError:
        line = local("error " + item->Name + ": " + item->Reason);
        break;
      case InputItem::Kind::kSkipped:
        line = local("skipped " + item->Name + ": " + item->Reason);
        break;
      case InputItem::Kind::kWarning:
        line = local("warning " + item->Name + ": " + item->Reason);
        break;
      case InputItem::Kind::kPassedOver:
        line = local("passed over in " + item->Name + ": " + item->Reason);
        break;
      case InputItem::Kind::kArchiveEnd:
        break;
      case InputItem::Kind::kLog:
        try {
          if (detachBelow != 0) {
            (void)item->Detach(detachBelow);
          }
          LogInput input = item->TakeInput({});
          std::string bytes;
          if (input.Source) {
            bytes = ReadAll(*input.Source());
          } else {
            bytes = ReadFileBytes(input.Path);
          }
          line = local(item->Name + " = " + Which(bytes));
        } catch (const LogError& error) {
          line = local("error " + error.path().string() + ": " + error.reason());
        }
        break;
    }
    inOrder.Add(item->Order, std::move(line), item->What == InputItem::Kind::kArchiveEnd);
    while (std::optional<std::string> ready = inOrder.Take()) {
      if (!ready->empty()) {
        lines.push_back(std::move(*ready));
      }
    }
  }
  EXPECT_EQ(inOrder.Held(), 0u) << "an archive without its end item";
  return lines;
}

}  // namespace zunkaro::testing
