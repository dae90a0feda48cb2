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
#include <span>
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

// A record file held open under the shared lock, as it stands: any range of
// its bytes read on demand, each as settling the journal leaves it, until
// it goes, and the lock with it. A save waits for the lock meanwhile: a
// holder reads what it needs and lets go, never waiting on anything between.
class SharedRecordFile {
 public:
  // The file at path, of recordLength-byte records, open and locked; none
  // when there is no such file. Something other than a regular file, a
  // file that cannot be opened, locked or read, and a journal that cannot
  // be read or does not fit the file, are ServiceFailures naming the file.
  static std::optional<SharedRecordFile> open(const std::filesystem::path& path, std::size_t recordLength);

  // The file's length, as settling the journal leaves it.
  std::uint64_t length() const { return length_; }
  const std::optional<UnfinishedWrite>& unfinished() const { return unfinished_; }
  // Reads the bytes from offset into into, as many as it holds before the
  // length; returns how many. A failure is a ServiceFailure naming the file.
  std::size_t read(std::uint64_t offset, std::span<std::uint8_t> into) const;

 private:
  SharedRecordFile(FileDescriptor fd, std::string name, std::uint64_t length)
      : fd_(std::move(fd)), name_(std::move(name)), length_(length), raw_(length) {}
  void settle(const std::filesystem::path& path, std::size_t recordLength);

  FileDescriptor fd_;
  std::string name_;
  std::uint64_t length_;  // settled
  std::uint64_t raw_;     // as the file stands under the lock
  std::optional<UnfinishedWrite> unfinished_;
  // The former bytes of a write the journal undoes, put back where they were.
  std::uint64_t formerAt_ = 0;
  std::vector<std::uint8_t> former_;
};

// The file's bytes, no more than limit of them, read whole at once under
// the lock, which is let go before this returns; none when there is no
// such file. Failures as SharedRecordFile::open's.
std::optional<FileContents> readRecordFileShared(const std::filesystem::path& path, std::size_t recordLength,
                                                 std::uint64_t limit);

}  // namespace hb
