// The few POSIX habits every file the program opens needs, kept in one
// place for the record files, the screen image loader and the import's
// CSV: a descriptor that is closed on every path and never passed to a
// child program, one way to call again a system call that a signal
// interrupted, and one way to read a regular file whole.
#pragma once

#include <sys/types.h>

#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <new>
#include <utility>
#include <vector>

namespace hb {

// An open file descriptor, closed when it goes. The close's own failure is
// not reported: what a record file writes has reached the disk before.
class FileDescriptor {
 public:
  FileDescriptor() = default;
  explicit FileDescriptor(int fd) : fd_(fd) {}
  FileDescriptor(FileDescriptor&& other) noexcept : fd_(std::exchange(other.fd_, -1)) {}
  FileDescriptor& operator=(FileDescriptor&& other) noexcept;
  FileDescriptor(const FileDescriptor&) = delete;
  FileDescriptor& operator=(const FileDescriptor&) = delete;
  ~FileDescriptor() { close(); }

  int get() const { return fd_; }
  explicit operator bool() const { return fd_ >= 0; }

 private:
  void close();
  int fd_ = -1;
};

// open(2), always close-on-exec; an empty descriptor with errno set when the
// file cannot be opened.
FileDescriptor openFile(const char* path, int flags, mode_t mode = 0);

// Whether fd is open on the file that path names now: a file renamed over
// the one a program holds open leaves the program's descriptor on a file
// that no name reaches. False when the path names another file or none;
// true when either cannot be looked at otherwise, which is no sign of a
// rename, so that a caller that follows renames never goes round for ever.
bool isFileAt(const FileDescriptor& fd, const char* path);

// Room for a read of most of a huge page or more (the full expense ledger),
// mapped on the system's huge pages where it gives them, rounded up to whole
// ones when that adds no more than an eighth: filling fresh memory costs a
// page fault a 4 KiB page, and on a virtual machine a read of the books then
// costs twice what cat takes. Smaller reads come from the heap.
inline constexpr std::size_t kHugePageBytes = std::size_t{2} << 20;
inline constexpr std::size_t kMappedReadBytes = kHugePageBytes / 8 * 7;
void* mapReadRoom(std::size_t bytes);  // std::bad_alloc when there is none
void unmapReadRoom(void* at, std::size_t bytes);

// Makes what a vector grows by without zeroing it first, for bytes that a
// read is about to write over: zeroing the books before reading them
// costs as much again as the read.
template <class T>
struct UnzeroedAllocator : std::allocator<T> {
  template <class U>
  struct rebind {
    using other = UnzeroedAllocator<U>;
  };
  UnzeroedAllocator() = default;
  template <class U>
  UnzeroedAllocator(const UnzeroedAllocator<U>&) noexcept {}
  T* allocate(std::size_t n) {
    if (n * sizeof(T) >= kMappedReadBytes) return static_cast<T*>(mapReadRoom(n * sizeof(T)));
    return std::allocator<T>::allocate(n);
  }
  void deallocate(T* at, std::size_t n) noexcept {
    if (n * sizeof(T) >= kMappedReadBytes) return unmapReadRoom(at, n * sizeof(T));
    std::allocator<T>::deallocate(at, n);
  }
  template <class U>
  void construct(U* at) noexcept {
    ::new (static_cast<void*>(at)) U;
  }
  template <class U, class... Args>
  void construct(U* at, Args&&... args) {
    ::new (static_cast<void*>(at)) U(std::forward<Args>(args)...);
  }
};

// A file's bytes as a read gives them.
using ReadBytes = std::vector<std::uint8_t, UnzeroedAllocator<std::uint8_t>>;

// What reading a file whole gave: its length when the read began, and its
// bytes from the start up to the limit asked for, or the reason it could
// not be read.
struct FileRead {
  int error = 0;         // 0, or the reason the read failed
  bool regular = false;  // a regular file: nothing else is read
  std::uint64_t length = 0;
  ReadBytes bytes;
};

// The bytes of the file open as fd, from its start to its end or to limit
// bytes, whichever comes first, retrying a read a signal interrupted.
// Anything but a regular file is not read: a FIFO or a device could block
// or never end.
FileRead readRegularFile(int fd, std::uint64_t limit);

// Makes the call, again while it fails with EINTR: a signal the program
// notes (a resize, a Ctrl-C) must not fail a read, a write or a lock. The
// call returns -1 and sets errno when it fails, as system calls do.
template <class Call>
auto retryOnInterrupt(Call&& call) {
  for (;;) {
    auto result = call();
    if (result != -1 || errno != EINTR) return result;
  }
}

}  // namespace hb
