/*
 * Makes the archives with the configured Python running the archive script over the sample log,
 * writing into a temporary folder, and hands back that folder.
 */
#include "support/made_archives.hpp"

#include <cstdlib>
#include <stdexcept>
#include <string>

#include "support/log_builder.hpp"

namespace zunkaro::testing {

namespace {

struct Made {
  Made() : Dir("", "made") {
    const std::string command = std::string(ZUNKARO_PYTHON) + " " + ZUNKARO_MAKE_ARCHIVES + " " +
                                ZUNKARO_SAMPLE_LOG + " " + Dir.dir().string();
    if (std::system(command.c_str()) != 0) {
      throw std::runtime_error("cannot make the archives: " + command);
    }
  }
  TempFile Dir;
};

}  // namespace

const std::filesystem::path& MadeArchives() {
  // The script runs on the first call. If it throws, made is left unbuilt and a later call tries
  // again.
  static const Made made;
  return made.Dir.dir();
}

}  // namespace zunkaro::testing
