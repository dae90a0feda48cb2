#include "records/save_calls.h"

#include <fcntl.h>

#include <cerrno>

#include "console/posix.h"

namespace hb {

Written writeAllAt(const SaveCalls& calls, int fd, off_t at, std::span<const std::uint8_t> bytes) {
  std::size_t done = 0;
  while (done < bytes.size()) {
    ssize_t put = retryOnInterrupt(
        [&] { return calls.pwrite(fd, bytes.data() + done, bytes.size() - done, at + static_cast<off_t>(done)); });
    if (put < 0) return {done, errno};
    if (put == 0) return {done, ENOSPC};
    done += static_cast<std::size_t>(put);
  }
  return {done, 0};
}

int syncDirectoryOf(const std::filesystem::path& path) {
  const std::filesystem::path directory = path.parent_path();
  FileDescriptor dir = openFile(directory.empty() ? "." : directory.c_str(), O_RDONLY | O_DIRECTORY);
  if (!dir || ::fsync(dir.get()) != 0) return errno;
  return 0;
}

}  // namespace hb
