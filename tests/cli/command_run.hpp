// A run of zunkaro-report in this process, its output and errors caught.
#pragma once

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

#include "cli/report_command.hpp"
#include "support/kept_files.hpp"
#include "support/log_builder.hpp"

namespace zunkaro::testing {

struct CommandResult {
  int Status;
  std::string Out;
  std::string Err;
};

// The file that `args` name with -o, -oFILE, --output FILE or --output=FILE;
// empty without one.
inline std::string OutputNamed(const std::vector<std::string>& args) {
  std::string output;
  for (std::size_t i = 0; i < args.size() && args[i] != "--"; ++i) {
    const std::string_view arg = args[i];
    if ((arg == "-o" || arg == "--output") && i + 1 < args.size()) {
      output = args[++i];
    } else if (arg.starts_with("--output=")) {
      output = arg.substr(std::string_view("--output=").size());
    } else if (arg.starts_with("-o")) {
      output = arg.substr(2);
    }
  }
  return output;
}

// Runs the command; one that would write over a kept file fails the test
// and is not run.
inline CommandResult RunCommand(const std::vector<std::string>& args) {
  if (const std::string output = OutputNamed(args); !output.empty() && IsKeptFile(output)) {
    ADD_FAILURE() << "the test would write over " << output;
    return {-1, "", ""};
  }
  std::vector<const char*> argv;
  for (const std::string& a : args) argv.push_back(a.c_str());
  std::FILE* out = std::tmpfile();
  std::FILE* err = std::tmpfile();
  const int status = RunReportCommand(argv, out, err);
  return {status, Drain(out), Drain(err)};
}

}  // namespace zunkaro::testing
