/*
 * Checks SameFile and IdentityOf. Two paths count as one file when they reach the same existing
 * file by any route (dot segments, a symbolic link, a hard link), or when two spellings of a file
 * not yet made resolve to one path. Every other pair differs.
 */
#include "io/same_file.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "support/log_builder.hpp"

namespace zunkaro::io {
namespace {

namespace fs = std::filesystem;

// One file however it is reached, a name not made yet by its spelling, and
// nothing else.
TEST(SameFileTest, OneFileThroughEveryName) {
  const testing::TempFile file("text\n", "a.log");
  const fs::path dir = file.dir();
  // other has the same name and text, so equal contents alone do not make two files the same.
  const testing::TempFile other("text\n", "a.log");
  fs::create_symlink(file.path(), dir / "link.log");
  fs::create_hard_link(file.path(), dir / "hard.log");
  fs::create_directory(dir / "sub");
  struct Case {
    fs::path A;
    fs::path B;
    bool Same;
  };
  for (const Case& c : {Case{file.path(), file.path(), true},
                        Case{file.path(), dir / "sub" / ".." / "." / "a.log", true},
                        Case{file.path(), dir / "link.log", true},
                        Case{dir / "hard.log", file.path(), true},
                        Case{dir / "new.log", dir / "sub/../new.log", true},
                        Case{file.path(), other.path(), false},
                        Case{dir / "new.log", dir / "other.log", false},
                        Case{dir / "new.log", file.path(), false}}) {
    EXPECT_EQ(SameFile(c.A, c.B), c.Same) << c.A << " " << c.B;
    // Each pair is also checked reversed, so the answer must not depend on order.
    EXPECT_EQ(SameFile(c.B, c.A), c.Same) << c.B << " " << c.A;
  }
  EXPECT_EQ(IdentityOf(dir / "link.log"), IdentityOf(file.path()));
  // A file not yet made has no identity, though SameFile still compares it by spelling.
  EXPECT_FALSE(IdentityOf(dir / "new.log"));
}

}  // namespace
}  // namespace zunkaro::io
