/*
 * Tells whether two paths name one file: first by their absolute, lexically normalised forms, then
 * by the device and inode that stat reports. IdentityOf and IdentityOfStandardInput share one
 * conversion from a stat result to a FileIdentity.
 */
#include "io/same_file.hpp"

#include <sys/stat.h>
#include <unistd.h>

#include <system_error>

namespace zunkaro::io {
namespace {

[[nodiscard]] FileIdentity IdentityOfStat(const struct stat& st) noexcept {
  return FileIdentity{st.st_dev, st.st_ino};
}

// `path` made absolute, without "." and ".."; empty when it cannot be.
[[nodiscard]] std::filesystem::path Plain(const std::filesystem::path& path) noexcept {
  try {
    std::error_code error;
    std::filesystem::path absolute = std::filesystem::absolute(path, error);
    return error ? std::filesystem::path() : absolute.lexically_normal();
  } catch (...) {
    return {};  // out of memory: no path compares equal
  }
}

}  // namespace

std::optional<FileIdentity> IdentityOf(const std::filesystem::path& path) noexcept {
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0) return std::nullopt;
  return IdentityOfStat(st);
}

std::optional<FileIdentity> IdentityOfStandardInput() noexcept {
  struct stat st {};
  if (::fstat(STDIN_FILENO, &st) != 0) return std::nullopt;
  return IdentityOfStat(st);
}

bool SameFile(const std::filesystem::path& a, const std::filesystem::path& b) noexcept {
  const std::filesystem::path plainA = Plain(a);
  // An empty plainA means Plain failed, so two failures never compare equal; this lexical test
  // also matches a file not created yet, which stat cannot find.
  if (!plainA.empty() && plainA == Plain(b)) return true;
  const std::optional<FileIdentity> first = IdentityOf(a);
  // The `first &&` is needed because two empty optionals compare equal, so two missing files would
  // otherwise be one.
  return first && first == IdentityOf(b);
}

}  // namespace zunkaro::io
