// The CSV an import reads: judged when it is opened, before the ledger is
// locked, and then read a piece at a time, so that the import holds no
// more of it than a piece.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <span>
#include <string>

#include "console/posix.h"

namespace hb {

class ImportFile {
 public:
  // One that is not a regular file, or larger than the CSV of a full
  // ledger could be, is refused unread.
  explicit ImportFile(const std::filesystem::path& path);

  // The next bytes into the front of out, how many; 0 at the end. A file
  // that grows past the largest while it is read is refused then.
  std::size_t read(std::span<char> out);

 private:
  [[noreturn]] void refuseTooLarge(std::uint64_t bytes) const;

  std::string name_;
  FileDescriptor fd_;
  std::uint64_t length_ = 0;  // when it was opened
  std::uint64_t done_ = 0;
};

}  // namespace hb
