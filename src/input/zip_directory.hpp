// A ZIP file's central directory, read beside libarchive. libarchive takes
// a member's name from its local header, the record before its data; the
// central directory at the end names it too, and is what every other tool
// lists. The two differ only in an archive damaged or made to mislead, and
// `unzip -t` warns of it; so does the reader (ArchiveReader).
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "io/file_source.hpp"

namespace zunkaro {

class ZipDirectory {
 public:
  // Reads where the directory's entries lie in `file`, and where each local
  // header lies, and leaves the file's offset as it was. Holds no member
  // when there is no directory this can read (ZIP64, a damaged end record
  // or entry): libarchive's own reading says what is wrong then. Only two
  // offsets are kept for each member, never its names. Throws LogError
  // when the file cannot be read.
  explicit ZipDirectory(FileSource& file);

  // A member's names as their bytes: the central directory's and its local
  // header's.
  struct Names {
    std::string Central;
    std::string Local;
  };

  // The names of the member `index` in the order of the local headers (the
  // order libarchive gives the members of a file it can seek in), read
  // now; the file's offset is left as it was. None when there is no such
  // member, or its local header is not one. Throws LogError when the file
  // cannot be read.
  [[nodiscard]] std::optional<Names> NamesOf(std::size_t index);

 private:
  struct Member {
    std::uint64_t Local = 0;    // offset of its local header
    std::uint64_t Central = 0;  // offset of its directory entry
  };

  FileSource& file_;
  std::vector<Member> members_;
};

}  // namespace zunkaro
