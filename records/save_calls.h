// The system calls by which a save changes a record file, an import
// replaces one and a backup copies one, in one table: every such call
// goes through it. The program uses the real calls; a test gives a table
// whose calls fail or fall short, so that every undo path of a save is
// run, or end the process, so that a save, an import or a backup is cut
// off at each of its steps.
#pragma once

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <span>

#include "console/posix.h"

namespace hb {

namespace system_call {
// open(2) with its mode always given, close-on-exec added by the caller.
inline int open(const char* path, int flags, mode_t mode) { return ::open(path, flags, mode); }
}  // namespace system_call

struct SaveCalls {
  ssize_t (*pwrite)(int fd, const void* bytes, std::size_t count, off_t at);
  int (*fdatasync)(int fd);
  int (*ftruncate)(int fd, off_t length);
  int (*rename)(const char* from, const char* to);
  // Creating a journal, a copy or a new file, and opening a directory to
  // flush it.
  int (*open)(const char* path, int flags, mode_t mode) = system_call::open;
  int (*fsync)(int fd) = ::fsync;
  int (*unlink)(const char* path) = ::unlink;
  int (*fchmod)(int fd, mode_t mode) = ::fchmod;
  // Making the directory of the history copies.
  int (*mkdir)(const char* path, mode_t mode) = ::mkdir;
};

inline constexpr SaveCalls kSystemSaveCalls{::pwrite, ::fdatasync, ::ftruncate, ::rename};

// What a write put out, and the reason it stopped short (0: it did not).
struct Written {
  std::size_t bytes;
  int error;
};

// The bytes at a place of a file, in one call: only a write cut short (a
// file size limit, a full disk) goes on, and the call that makes no
// progress gives the reason.
Written writeAllAt(const SaveCalls& calls, int fd, off_t at, std::span<const std::uint8_t> bytes);

// Flushes the directory that holds path, so that a name made or removed
// in it is on the disk; the reason it failed, 0 when it did not.
int syncDirectoryOf(const SaveCalls& calls, const std::filesystem::path& path);

// A new file at path made by this call, never one that was there, nor
// through a link; an empty descriptor with errno set when it cannot be.
FileDescriptor createNewFile(const SaveCalls& calls, const std::filesystem::path& path);

}  // namespace hb
