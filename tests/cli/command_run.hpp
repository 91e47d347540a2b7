// A run of zunkaro-report in this process, its output and errors caught.
#pragma once

#include <cstdio>
#include <string>
#include <vector>

#include "cli/report_command.hpp"
#include "support/log_builder.hpp"

namespace zunkaro::testing {

struct CommandResult {
  int Status;
  std::string Out;
  std::string Err;
};

inline CommandResult RunCommand(const std::vector<std::string>& args) {
  std::vector<const char*> argv;
  for (const std::string& a : args) argv.push_back(a.c_str());
  std::FILE* out = std::tmpfile();
  std::FILE* err = std::tmpfile();
  const int status = RunReportCommand(argv, out, err);
  return {status, Drain(out), Drain(err)};
}

}  // namespace zunkaro::testing
