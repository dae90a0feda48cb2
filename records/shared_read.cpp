#include "records/shared_read.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

#include "console/service_failure.h"

namespace hb {
namespace {

class ReadOnlyFile {
 public:
  explicit ReadOnlyFile(int fd) : fd_(fd) {}
  ~ReadOnlyFile() { ::close(fd_); }
  ReadOnlyFile(const ReadOnlyFile&) = delete;
  ReadOnlyFile& operator=(const ReadOnlyFile&) = delete;
  int fd() const { return fd_; }

 private:
  int fd_;
};

std::uint64_t lengthOf(int fd, const std::string& name) {
  struct stat st{};
  if (::fstat(fd, &st) != 0) failWithErrno(name, "cannot read record file size", errno);
  // A directory, a FIFO or a device holds no records; reading one could
  // block or never end.
  if (!S_ISREG(st.st_mode)) throw ServiceFailure(name + ": cannot read record file: not a regular file");
  return static_cast<std::uint64_t>(st.st_size);
}

}  // namespace

std::optional<FileContents> readRecordFileShared(const std::filesystem::path& path, std::uint64_t limit) {
  const std::string name = path.filename().string();
  // Non-blocking, so that opening a FIFO put in the file's place cannot hang.
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
  if (fd < 0 && errno == ENOENT) return std::nullopt;
  if (fd < 0) failWithErrno(name, "cannot open record file", errno);
  ReadOnlyFile file(fd);
  lengthOf(fd, name);
  while (::flock(fd, LOCK_SH) != 0) {
    if (errno != EINTR) failWithErrno(name, "cannot lock record file", errno);
  }
  // The length under the lock: a save may have grown the file meanwhile.
  FileContents contents;
  contents.length = lengthOf(fd, name);
  contents.bytes.resize(static_cast<std::size_t>(std::min(contents.length, limit)));
  std::size_t done = 0;
  while (done < contents.bytes.size()) {
    const ssize_t got = ::pread(fd, contents.bytes.data() + done, contents.bytes.size() - done, static_cast<off_t>(done));
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) failWithErrno(name, "cannot read record file", errno);
    if (got == 0) break;  // cut short by something that ignores the lock
    done += static_cast<std::size_t>(got);
  }
  contents.bytes.resize(done);
  return contents;
}

}  // namespace hb
