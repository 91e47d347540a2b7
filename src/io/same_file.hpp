// Whether two names name one file: the rule that keeps every save and every
// output of both programs off the files they read.
#pragma once

#include <sys/types.h>

#include <filesystem>
#include <optional>

namespace zunkaro::io {

// Where a file is stored: its device and inode, which links and other paths
// to it share.
struct FileIdentity {
  dev_t Device = 0;
  ino_t Inode = 0;

  friend bool operator==(const FileIdentity&, const FileIdentity&) = default;
};

// The identity of the file `path` leads to, through links; none when there
// is no such file or it cannot be reached.
[[nodiscard]] std::optional<FileIdentity> IdentityOf(const std::filesystem::path& path) noexcept;
// The identity of what standard input reads; none when it is closed.
[[nodiscard]] std::optional<FileIdentity> IdentityOfStandardInput() noexcept;

// Whether `a` and `b` name the same file: the same path, once made absolute
// and its "." and ".." taken out (a file not made yet included), or one
// file through links or other paths (same device and inode).
[[nodiscard]] bool SameFile(const std::filesystem::path& a, const std::filesystem::path& b) noexcept;

}  // namespace zunkaro::io
