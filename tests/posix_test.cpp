// The file helpers every open file goes through: a descriptor closed once
// on every path and never inherited by a child, and the retry on EINTR.
#include <gtest/gtest.h>

#include <fcntl.h>

#include <cerrno>

#include "console/posix.h"
#include "tests/support/fixture.h"

namespace hb {
namespace {

bool isOpen(int fd) { return ::fcntl(fd, F_GETFD) != -1; }

TEST(FileDescriptor, IsCloseOnExecAndClosedOnceByItsLastOwner) {
  test::TempDir dir;
  test::writeBytes(dir.path() / "F", {1});
  int raw = -1;
  {
    FileDescriptor opened = openFile((dir.path() / "F").c_str(), O_RDONLY);
    ASSERT_TRUE(opened);
    raw = opened.get();
    EXPECT_EQ(::fcntl(raw, F_GETFD) & FD_CLOEXEC, FD_CLOEXEC);
    FileDescriptor owner;
    {
      FileDescriptor moved = std::move(opened);
      owner = std::move(moved);
    }
    EXPECT_TRUE(isOpen(raw)) << "closed by an owner it had been moved from";
    EXPECT_EQ(owner.get(), raw);
  }
  EXPECT_FALSE(isOpen(raw));
}

TEST(FileDescriptor, AFileThatCannotBeOpenedIsEmptyWithTheReason) {
  test::TempDir dir;
  FileDescriptor missing = openFile((dir.path() / "missing").c_str(), O_RDONLY);
  EXPECT_EQ(errno, ENOENT);
  EXPECT_FALSE(missing);
}

// A call that fails with each errno in turn, then returns 7.
struct ScriptedCall {
  std::vector<int> errors;
  int made = 0;
  int operator()() {
    if (made == static_cast<int>(errors.size())) return 7;
    errno = errors[static_cast<std::size_t>(made++)];
    return -1;
  }
};

TEST(RetryOnInterrupt, CallsAgainOnlyWhileASignalInterruptsIt) {
  ScriptedCall interrupted{{EINTR, EINTR}};
  EXPECT_EQ(retryOnInterrupt(std::ref(interrupted)), 7);
  EXPECT_EQ(interrupted.made, 2);
  ScriptedCall failing{{EINTR, EIO, EINTR}};
  EXPECT_EQ(retryOnInterrupt(std::ref(failing)), -1);
  EXPECT_EQ(errno, EIO);
  EXPECT_EQ(failing.made, 2);
}

}  // namespace
}  // namespace hb
