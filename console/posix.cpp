#include "console/posix.h"

#include <fcntl.h>
#include <unistd.h>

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

}  // namespace hb
