#include "records/record_copy.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <limits>

#include "console/posix.h"
#include "console/service_failure.h"
#include "records/shared_read.h"

namespace hb {
namespace {

int writeAll(int fd, std::span<const std::uint8_t> bytes) {
  std::size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t put = retryOnInterrupt([&] { return ::write(fd, bytes.data() + done, bytes.size() - done); });
    if (put < 0) return errno;
    if (put == 0) return ENOSPC;
    done += static_cast<std::size_t>(put);
  }
  return 0;
}

// The new name reaches the disk with its directory.
int syncDirectory(const std::filesystem::path& directory) {
  const FileDescriptor dir = openFile(directory.empty() ? "." : directory.c_str(), O_RDONLY | O_DIRECTORY);
  if (!dir) return errno;
  return ::fsync(dir.get()) == 0 ? 0 : errno;
}

// The copy's bytes on the disk; the reason it failed, 0 when it did not.
int writeDurably(int fd, std::span<const std::uint8_t> bytes) {
  if (int error = writeAll(fd, bytes); error != 0) return error;
  return ::fsync(fd) == 0 ? 0 : errno;
}

}  // namespace

std::optional<std::uint64_t> copyRecordFile(const std::filesystem::path& from, const std::filesystem::path& to,
                                            std::size_t recordLength) {
  auto contents = readRecordFileShared(from, recordLength, std::numeric_limits<std::uint64_t>::max());
  if (!contents) return std::nullopt;
  writeCopy(contents->bytes, to);
  return contents->bytes.size();
}

void writeCopy(std::span<const std::uint8_t> bytes, const std::filesystem::path& to) {
  const std::string name = to.filename().string();
  const FileDescriptor fd = openFile(to.c_str(), O_WRONLY | O_CREAT | O_EXCL, 0666);
  if (!fd) failWithErrno(name, "cannot create copy", errno);
  int error = writeDurably(fd.get(), bytes);
  if (error == 0) error = syncDirectory(to.parent_path());
  if (error != 0) {
    ::unlink(to.c_str());
    failWithErrno(name, "cannot write copy", error);
  }
}

}  // namespace hb
