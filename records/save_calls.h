// The system calls by which a save changes a record file, in one table. The
// program uses the real calls; a test gives a record file a table whose
// calls fail or fall short, so that every undo path of a save is run.
#pragma once

#include <sys/types.h>
#include <unistd.h>

#include <cstddef>

namespace hb {

struct SaveCalls {
  ssize_t (*pwrite)(int fd, const void* bytes, std::size_t count, off_t at);
  int (*fdatasync)(int fd);
  int (*ftruncate)(int fd, off_t length);
};

inline constexpr SaveCalls kSystemSaveCalls{::pwrite, ::fdatasync, ::ftruncate};

}  // namespace hb
