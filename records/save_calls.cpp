/*
 * Carries out writes, directory flushes and file creation through the caller's table of calls,
 * handing each failure back as an errno value.
 */
#include "records/save_calls.h"

#include <fcntl.h>

#include <cerrno>

#include "console/posix.h"

namespace hb {

Written writeAllAt(const SaveCalls& calls, int fd, off_t at, std::span<const std::uint8_t> bytes) {
  std::size_t done = 0;
  while (done < bytes.size()) {
    // If 60 of 100 bytes go out, the next call puts 40 at at + 60.
    ssize_t put = retryOnInterrupt(
        [&] { return calls.pwrite(fd, bytes.data() + done, bytes.size() - done, at + static_cast<off_t>(done)); });
    if (put < 0) return {done, errno};
    // Zero bytes put sets no errno, and looping on could spin forever.
    if (put == 0) return {done, ENOSPC};
    done += static_cast<std::size_t>(put);
  }
  return {done, 0};
}

int syncDirectoryOf(const SaveCalls& calls, const std::filesystem::path& path) {
  const std::filesystem::path directory = path.parent_path();
  // A bare file name has an empty parent path.
  const FileDescriptor dir(calls.open(directory.empty() ? "." : directory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC, 0));
  if (!dir || calls.fsync(dir.get()) != 0) return errno;
  return 0;
}

FileDescriptor createNewFile(const SaveCalls& calls, const std::filesystem::path& path) {
  // O_EXCL fails on a name already there, so RollbackJournal::keep removes the old journal first.
  return FileDescriptor(calls.open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666));
}

}  // namespace hb
