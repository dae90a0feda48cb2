// A record file read as it stands, for the code that only reads or copies
// the books: opened for reading only, never created, and read under the
// shared lock, which a save holds exclusively, so that a save another
// program has in progress is never read half-written.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <vector>

namespace hb {

struct FileContents {
  std::uint64_t length = 0;         // the whole file's length
  std::vector<std::uint8_t> bytes;  // its bytes from the start, up to the limit asked for
};

// The file's bytes, no more than limit of them; none when there is no such
// file. Something other than a regular file, or a file that cannot be
// opened, locked or read, is a ServiceFailure naming it.
std::optional<FileContents> readRecordFileShared(const std::filesystem::path& path, std::uint64_t limit);

}  // namespace hb
