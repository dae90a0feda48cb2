#include "records/ledger_replace.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <limits>

#include "console/service_failure.h"
#include "records/record_copy.h"

namespace hb {
namespace {

void lockExclusively(const FileDescriptor& fd, const std::string& name) {
  if (retryOnInterrupt([&] { return ::flock(fd.get(), LOCK_EX); }) != 0)
    failWithErrno(name, "cannot lock record file", errno);
}

}  // namespace

LedgerReplacement::LedgerReplacement(const std::filesystem::path& directory, const RecordLayout& layout,
                                     const SaveCalls& calls)
    : LedgerReplacement(directory / layout.fileName, layout, calls,
                        openLocked(directory / layout.fileName, std::string(layout.fileName))) {}

LedgerSnapshot LedgerReplacement::ledger() const {
  if (!held_.contents) return LedgerSnapshot(layout_, std::nullopt);
  const std::vector<std::uint8_t>& whole = held_.contents->bytes;
  const auto held = static_cast<std::ptrdiff_t>(std::min<std::uint64_t>(whole.size(), ledgerBytes(layout_)));
  return LedgerSnapshot(layout_, FileContents{held_.contents->length, {whole.begin(), whole.begin() + held}, std::nullopt});
}

// Another import may put its file in the path's place between the open and
// the lock: the lock is then on a file that no name reaches, and the file
// now at the path is opened again.
LedgerReplacement::Held LedgerReplacement::openLocked(const std::filesystem::path& path, const std::string& name) {
  for (;;) {
    // Non-blocking, so that opening a FIFO put in the file's place cannot hang.
    Held held{openFile(path.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK), std::nullopt};
    if (!held.fd && errno == ENOENT) return held;
    if (!held.fd) failWithErrno(name, "cannot open record file", errno);
    lockExclusively(held.fd, name);
    if (!isFileAt(held.fd, path.c_str())) continue;
    held.contents = readWhole(held.fd.get(), name, std::numeric_limits<std::uint64_t>::max());
    return held;
  }
}

std::filesystem::path LedgerReplacement::newFilePath() const {
  return path_.string() + ".import-" + std::to_string(::getpid());
}

void LedgerReplacement::replace(std::span<const std::uint8_t> bytes, const std::filesystem::path& backup) {
  if (held_.fd)
    writeCopy(held_.contents->bytes, backup);
  else
    createLocked();
  writeNewFile(bytes);
  const std::filesystem::path from = newFilePath();
  if (calls_.rename(from.c_str(), path_.c_str()) != 0) {
    const int error = errno;
    ::unlink(from.c_str());
    failWithErrno(name_, "cannot put the imported ledger in place, the ledger is as it was", error);
  }
  if (int error = syncDirectoryOf(path_); error != 0)
    failWithErrno(name_, "the imported ledger is in place, but its directory cannot be flushed to disk", error);
}

// A file no program has yet: made empty and locked as a save makes it, so
// that a program that opens it meanwhile waits for the import. One that
// made it first may have saved a month the import never saw.
void LedgerReplacement::createLocked() {
  held_.fd = openFile(path_.c_str(), O_RDWR | O_CREAT | O_EXCL, 0666);
  if (!held_.fd && errno == EEXIST)
    throw ServiceFailure(name_ + ": made by another program during the import; nothing was imported: import again");
  if (!held_.fd) failWithErrno(name_, "cannot create record file", errno);
  lockExclusively(held_.fd, name_);
}

// The new file takes the old one's permissions, and is on the disk before
// its rename.
void LedgerReplacement::writeNewFile(std::span<const std::uint8_t> bytes) {
  const std::filesystem::path path = newFilePath();
  // Any file of the name is left by an import of this process number
  // that was cut off.
  const FileDescriptor fd = openFile(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW, 0666);
  if (!fd) failWithErrno(path.filename().string(), "cannot create the imported ledger", errno);
  struct stat old{};
  int error = ::fstat(held_.fd.get(), &old) == 0 && ::fchmod(fd.get(), old.st_mode & 07777) == 0 ? 0 : errno;
  if (error == 0) error = writeAllAt(calls_, fd.get(), 0, bytes).error;
  if (error == 0 && calls_.fdatasync(fd.get()) != 0) error = errno;
  if (error != 0) {
    ::unlink(path.c_str());
    failWithErrno(name_, "cannot write the imported ledger, the ledger is as it was", error);
  }
}

}  // namespace hb
