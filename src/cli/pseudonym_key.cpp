#include "cli/pseudonym_key.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstring>
#include <optional>
#include <utility>

#include "input/shown_name.hpp"

namespace zunkaro {
namespace {

// The bytes of the key file at `path`, up to one past the most it may hold
// (so that a device that never ends is not read to its end); none, with
// errno set, when it cannot be read.
[[nodiscard]] std::optional<std::string> FileBytes(const std::string& path) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return std::nullopt;
  std::string bytes;
  std::array<char, 4096> piece{};
  while (bytes.size() <= kMostKeyFileBytes) {
    const ssize_t got = ::read(fd, piece.data(), piece.size());
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) {
      const int error = errno;
      (void)::close(fd);
      errno = error;
      return std::nullopt;
    }
    if (got == 0) break;
    bytes.append(piece.data(), static_cast<std::size_t>(got));
  }
  (void)::close(fd);
  return bytes;
}

}  // namespace

std::variant<PseudonymKey, UsageError> FindPseudonymKey(const Options& options, const char* environment) {
  if (!options.PseudonymKey.empty()) {
    return PseudonymKey{.Key = options.PseudonymKey};
  }
  if (options.PseudonymKeyFile) {
    const std::string& path = *options.PseudonymKeyFile;
    const std::string said = "the key file " + ShownName(path);
    std::optional<std::string> read = FileBytes(path);
    if (!read) {
      return UsageError{"cannot read " + said + ": " + std::strerror(errno)};
    }
    std::string key = std::move(*read);
    if (key.size() > kMostKeyFileBytes) {
      return UsageError{said + " holds more than " + std::to_string(kMostKeyFileBytes) +
                        " bytes; a key is one short line"};
    }
    // One line end, as an editor or echo leaves it; only one.
    if (key.ends_with("\r\n")) {
      key.resize(key.size() - 2);
    } else if (key.ends_with('\n')) {
      key.pop_back();
    }
    if (key.empty()) {
      return UsageError{said + " holds no key"};
    }
    return PseudonymKey{.Key = std::move(key)};
  }
  if (environment != nullptr && *environment != '\0') {
    return PseudonymKey{.Key = environment, .FromEnvironment = true};
  }
  return PseudonymKey{};
}

}  // namespace zunkaro
