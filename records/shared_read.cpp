#include "records/shared_read.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

#include "console/posix.h"
#include "console/service_failure.h"

namespace hb {
namespace {

std::uint64_t lengthOf(int fd, const std::string& name) {
  struct stat st{};
  if (::fstat(fd, &st) != 0) failWithErrno(name, "cannot read record file size", errno);
  // A directory, a FIFO or a device holds no records; reading one could
  // block or never end.
  if (!S_ISREG(st.st_mode)) throw ServiceFailure(name + ": cannot read record file: not a regular file");
  return static_cast<std::uint64_t>(st.st_size);
}

}  // namespace

FileContents readWhole(int fd, const std::string& name, std::uint64_t limit) {
  FileContents contents;
  contents.length = lengthOf(fd, name);
  contents.bytes.resize(static_cast<std::size_t>(std::min(contents.length, limit)));
  std::size_t done = 0;
  while (done < contents.bytes.size()) {
    const ssize_t got = retryOnInterrupt([&] {
      return ::pread(fd, contents.bytes.data() + done, contents.bytes.size() - done, static_cast<off_t>(done));
    });
    if (got < 0) failWithErrno(name, "cannot read record file", errno);
    if (got == 0) break;  // cut short by something that ignores the lock
    done += static_cast<std::size_t>(got);
  }
  contents.bytes.resize(done);
  return contents;
}

std::optional<FileContents> readRecordFileShared(const std::filesystem::path& path, std::uint64_t limit) {
  const std::string name = path.filename().string();
  // Non-blocking, so that opening a FIFO put in the file's place cannot hang.
  const FileDescriptor fd = openFile(path.c_str(), O_RDONLY | O_NOCTTY | O_NONBLOCK);
  if (!fd && errno == ENOENT) return std::nullopt;
  if (!fd) failWithErrno(name, "cannot open record file", errno);
  lengthOf(fd.get(), name);
  if (retryOnInterrupt([&] { return ::flock(fd.get(), LOCK_SH); }) != 0)
    failWithErrno(name, "cannot lock record file", errno);
  // The length under the lock: a save may have grown the file meanwhile.
  return readWhole(fd.get(), name, limit);
}

}  // namespace hb
