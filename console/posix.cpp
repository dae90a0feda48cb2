#include "console/posix.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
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

namespace {

std::size_t roundedUp(std::size_t bytes, std::size_t to) { return (bytes + to - 1) / to * to; }

// The length mapped for room of bytes: whole huge pages when they add no
// more than an eighth, else whole small pages.
std::size_t mappedLength(std::size_t bytes) {
  const std::size_t huge = roundedUp(bytes, kHugePageBytes);
  return huge - bytes <= huge / 8 ? huge : roundedUp(bytes, static_cast<std::size_t>(::sysconf(_SC_PAGESIZE)));
}

}  // namespace

// Mapped a huge page longer than asked and trimmed to start on a huge page's
// boundary, where alone the system puts one.
void* mapReadRoom(std::size_t bytes) {
  const std::size_t length = mappedLength(bytes);
  void* mapped = ::mmap(nullptr, length + kHugePageBytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (mapped == MAP_FAILED) throw std::bad_alloc();
  const auto start = reinterpret_cast<std::uintptr_t>(mapped);
  const std::uintptr_t aligned = roundedUp(start, kHugePageBytes);
  if (aligned > start) ::munmap(mapped, aligned - start);
  ::munmap(reinterpret_cast<void*>(aligned + length), start + kHugePageBytes - aligned);
  void* room = reinterpret_cast<void*>(aligned);
  ::madvise(room, length, MADV_HUGEPAGE);  // a hint: without huge pages, small ones
  return room;
}

void unmapReadRoom(void* at, std::size_t bytes) { ::munmap(at, mappedLength(bytes)); }

// Read with pread from the start, whatever the descriptor's offset; the
// buffer grows as the file gives bytes, so that a limit far above the
// file's length costs nothing. Room is made at once for the length and the
// step that finds the end, so that the bytes are never moved.
FileRead readRegularFile(int fd, std::uint64_t limit) {
  FileRead read;
  struct stat st{};
  if (::fstat(fd, &st) != 0) {
    read.error = errno;
    return read;
  }
  read.regular = S_ISREG(st.st_mode);
  read.length = static_cast<std::uint64_t>(st.st_size);
  if (!read.regular) return read;
  constexpr std::uint64_t kStep = 64 * 1024;
  read.bytes.reserve(static_cast<std::size_t>(std::min(limit, std::max(read.length, kStep) + kStep)));
  std::size_t done = 0;
  while (done < limit) {
    const std::uint64_t rest = read.length > done ? read.length - done : 0;
    const auto want = static_cast<std::size_t>(std::min(limit - done, std::max(rest, kStep)));
    read.bytes.resize(done + want);
    const ssize_t got = retryOnInterrupt([&] { return ::pread(fd, read.bytes.data() + done, want, static_cast<off_t>(done)); });
    if (got < 0) {
      read.error = errno;
      break;
    }
    if (got == 0) break;
    done += static_cast<std::size_t>(got);
  }
  read.bytes.resize(done);
  return read;
}

}  // namespace hb
