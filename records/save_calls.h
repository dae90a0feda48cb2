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

namespace hb {

struct SaveCalls {
  ssize_t (*pwrite)(int fd, const void* bytes, std::size_t count, off_t at);
  int (*fdatasync)(int fd);
  int (*ftruncate)(int fd, off_t length);
  int (*rename)(const char* from, const char* to);
};

inline constexpr SaveCalls kSystemSaveCalls{::pwrite, ::fdatasync, ::ftruncate, ::rename};

}  // namespace hb
