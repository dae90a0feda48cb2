// A record file read as it stands, for the code that only reads or copies
// the books: opened for reading only, never created, and read under the
// shared lock, which a save holds exclusively, so that a save another
// program has in progress is never read half-written. A save that was cut
// off in its write left its rollback journal: the bytes are read as
// settling it will leave them, and the journal is left for the next program
// that opens the file to write to settle; a journal written for another
// file changes nothing read. A file an import renamed over the path while
// the read waited for the lock is not read: the new one is. A wait for the
// lock is said on standard error after half a second.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "console/posix.h"

namespace hb {

// The write of a save that was cut off, as its journal tells it.
struct UnfinishedWrite {
  std::uint64_t record = 0;  // from 1
  bool undone = false;       // the record's former bytes put back; else it holds all its new ones
  // The journal was written for another file: it is not applied, the bytes
  // are the file's as they are, and the next program to lock the file sets
  // it aside.
  bool notThisFile = false;
  // The file cannot be written (a read-only file system): no program can
  // settle the journal until it can.
  bool waits = false;
};

struct FileContents {
  std::uint64_t length = 0;         // the whole file's length
  ReadBytes bytes;                  // its bytes from the start, up to the limit asked for
  std::optional<UnfinishedWrite> unfinished;
};

// The file's bytes, no more than limit of them, as a file of
// recordLength-byte records; none when there is no such file. Something other than a
// regular file, a file that cannot be opened, locked or read, and a journal
// that cannot be read or does not fit the file, are ServiceFailures naming
// the file.
std::optional<FileContents> readRecordFileShared(const std::filesystem::path& path, std::size_t recordLength,
                                                 std::uint64_t limit);


}  // namespace hb
