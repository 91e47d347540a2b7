// The archives of tests/input/make_archives.py, made once per test program
// in a temporary folder: the sample log cut in three pieces (pieces/1.log to
// 3.log), and folders and archives that hold them under names that sort
// otherwise than they are stored.
#pragma once

#include <filesystem>

namespace zunkaro::testing {

[[nodiscard]] const std::filesystem::path& MadeArchives();

}  // namespace zunkaro::testing
