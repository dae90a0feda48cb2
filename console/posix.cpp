#include "console/posix.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace hb {

FileDescriptor& FileDescriptor::operator=(FileDescriptor&& other) noexcept {
  if (this != &other) {
    close();
    fd_ = std::exchange(other.fd_, -1);
  }
  return *this;
}

// Not called again on EINTR: Linux has closed the descriptor by then, and
// its number may already belong to another file.
void FileDescriptor::close() {
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
}

FileDescriptor openFile(const char* path, int flags, mode_t mode) {
  return FileDescriptor(::open(path, flags | O_CLOEXEC, mode));
}

bool isFileAt(const FileDescriptor& fd, const char* path) {
  struct stat held{}, named{};
  if (::stat(path, &named) != 0) return errno != ENOENT;
  if (::fstat(fd.get(), &held) != 0) return true;
  return held.st_dev == named.st_dev && held.st_ino == named.st_ino;
}

}  // namespace hb
