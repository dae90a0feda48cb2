// The system calls by which a save changes a record file, and an import
// replaces one, in one table. The program uses the real calls; a test gives
// a record file a table whose calls fail or fall short, so that every undo
// path of a save is run, or end the process, so that an import is cut off
// at each of its steps.
#pragma once

#include <sys/types.h>
#include <unistd.h>

#include <cstdio>

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <span>

namespace hb {

struct SaveCalls {
  ssize_t (*pwrite)(int fd, const void* bytes, std::size_t count, off_t at);
  int (*fdatasync)(int fd);
  int (*ftruncate)(int fd, off_t length);
  int (*rename)(const char* from, const char* to);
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
int syncDirectoryOf(const std::filesystem::path& path);

}  // namespace hb
