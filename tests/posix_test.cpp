// The file helpers every open file goes through: a descriptor closed once
// on every path and never inherited by a child, the retry on EINTR, and a
// regular file read whole into room from the heap or mapped on huge pages.
#include <gtest/gtest.h>

#include <fcntl.h>

#include <algorithm>
#include <cerrno>
#include <vector>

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

// Lengths on either side of the reads given mapped room, each read whole
// and cut at a limit: every byte as written, none after.
TEST(ReadRegularFile, GivesTheFilesBytesWhateverRoomTheyAreReadInto) {
  test::TempDir dir;
  for (const std::size_t length : {std::size_t{0}, std::size_t{4097}, kMappedReadBytes - 1, kMappedReadBytes,
                                   kHugePageBytes, kHugePageBytes + 1, 3 * kHugePageBytes}) {
    std::vector<std::uint8_t> written(length);
    for (std::size_t i = 0; i < length; ++i) written[i] = static_cast<std::uint8_t>(i * 7 % 251 + 1);
    test::writeBytes(dir.path() / "file", written);
    const FileDescriptor fd = openFile((dir.path() / "file").c_str(), O_RDONLY);
    for (const std::size_t limit : {length + 1, length / 2}) {
      const FileRead read = readRegularFile(fd.get(), limit);
      ASSERT_EQ(read.error, 0) << length;
      EXPECT_EQ(read.length, length);
      const auto end = written.begin() + static_cast<std::ptrdiff_t>(std::min(limit, length));
      EXPECT_TRUE(std::equal(read.bytes.begin(), read.bytes.end(), written.begin(), end))
          << length << " bytes read to " << limit;
    }
  }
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
