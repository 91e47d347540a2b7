// Both forms of working memory, for the tests that run over each: the
// system's (mappings, huge pages, hints) and the plain heap.
#pragma once

#include <gtest/gtest.h>

#include <ostream>
#include <string>

#include "memory/pages.hpp"

namespace zunkaro::memory {

inline void PrintTo(Pages pages, std::ostream* os) {
  *os << (pages == Pages::kSystem ? "System" : "Plain");
}

}  // namespace zunkaro::memory

namespace zunkaro::testing {

// The parameters of a suite run over each form, and their names.
inline auto BothPages() { return ::testing::Values(memory::Pages::kSystem, memory::Pages::kPlain); }

struct PagesName {
  std::string operator()(const ::testing::TestParamInfo<memory::Pages>& info) const {
    return ::testing::PrintToString(info.param);
  }
};

// A suite whose tests take the form of memory as their parameter.
class PagesTest : public ::testing::TestWithParam<memory::Pages> {};

}  // namespace zunkaro::testing
