#include "records/record_copy.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <limits>
#include <vector>

#include "console/service_failure.h"
#include "records/shared_read.h"

namespace hb {
namespace {

int writeAll(int fd, const std::vector<std::uint8_t>& bytes) {
  std::size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t put = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (put < 0 && errno == EINTR) continue;
    if (put < 0) return errno;
    if (put == 0) return ENOSPC;
    done += static_cast<std::size_t>(put);
  }
  return 0;
}

// The new name reaches the disk with its directory.
int syncDirectory(const std::filesystem::path& directory) {
  const int dir = ::open(directory.empty() ? "." : directory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dir < 0) return errno;
  const int error = ::fsync(dir) == 0 ? 0 : errno;
  ::close(dir);
  return error;
}

}  // namespace

std::optional<std::uint64_t> copyRecordFile(const std::filesystem::path& from, const std::filesystem::path& to,
                                            std::size_t recordLength) {
  auto contents = readRecordFileShared(from, recordLength, std::numeric_limits<std::uint64_t>::max());
  if (!contents) return std::nullopt;
  const std::string name = to.filename().string();
  const int fd = ::open(to.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
  if (fd < 0) failWithErrno(name, "cannot create copy", errno);
  int error = writeAll(fd, contents->bytes);
  if (error == 0 && ::fsync(fd) != 0) error = errno;
  if (::close(fd) != 0 && error == 0) error = errno;
  if (error == 0) error = syncDirectory(to.parent_path());
  if (error != 0) {
    ::unlink(to.c_str());
    failWithErrno(name, "cannot write copy", error);
  }
  return contents->bytes.size();
}

}  // namespace hb
