#include "records/shared_read.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

#include "console/posix.h"
#include "console/service_failure.h"
#include "records/lock_wait.h"
#include "records/rollback_journal.h"

namespace hb {
namespace {

// A directory, a FIFO or a device holds no records; reading one could
// block or never end. The length is the file's under the lock.
std::uint64_t regularLength(int fd, const std::string& name) {
  struct stat st{};
  if (::fstat(fd, &st) != 0) failWithErrno(name, "cannot read record file", errno);
  if (!S_ISREG(st.st_mode)) throw ServiceFailure(name + ": cannot read record file: not a regular file");
  return static_cast<std::uint64_t>(st.st_size);
}

}  // namespace

// An import may rename a new file over the path while this waits for the
// lock: the lock is then on a file no name reaches, whose bytes are no longer
// the ledger's, and the file at the path is opened again.
std::optional<SharedRecordFile> SharedRecordFile::open(const std::filesystem::path& path, std::size_t recordLength) {
  const std::string name = path.filename().string();
  StandardErrorWait wait;
  for (;;) {
    // Non-blocking, so that opening a FIFO put in the file's place cannot hang.
    FileDescriptor fd = openFile(path.c_str(), O_RDONLY | O_NOCTTY | O_NONBLOCK);
    if (!fd && errno == ENOENT) return std::nullopt;
    if (!fd) failWithErrno(name, "cannot open record file", errno);
    regularLength(fd.get(), name);
    takeFileLock(fd.get(), LOCK_SH, name, &wait);
    if (!isFileAt(fd, path.c_str())) continue;
    // The length under the lock: a save may have grown the file meanwhile.
    const std::uint64_t length = regularLength(fd.get(), name);
    SharedRecordFile file(std::move(fd), name, length);
    file.settle(path, recordLength);
    return file;
  }
}

// The journal's write settled as RecordFile settles it in the file: a
// record that holds all its new bytes stays, anything else goes back to
// the journal's bytes and length. A journal written for another file
// changes nothing.
void SharedRecordFile::settle(const std::filesystem::path& path, std::size_t recordLength) {
  const RollbackJournal journal(path, kSystemSaveCalls);
  std::optional<JournalEntry> entry = journal.find().entry;
  if (!entry) return;  // none, or cut off before its write began
  if (!belongsTo(*entry, fd_.get(), recordLength, name_)) {
    unfinished_ = UnfinishedWrite{entry->record(), false, true};
    return;
  }
  const bool whole = holdsAllOf(*entry, fd_.get(), name_);
  const bool unwritable = ::access(path.c_str(), W_OK) != 0 && (errno == EROFS || errno == EACCES);
  unfinished_ = UnfinishedWrite{entry->record(), !whole, false, unwritable};
  if (whole) return;
  formerAt_ = static_cast<std::uint64_t>(entry->at);
  former_ = std::move(entry->former);
  length_ = std::min(raw_, entry->formerSize);
}

// Bytes past the length under the lock came from something that ignores
// the lock, and are not read.
std::size_t SharedRecordFile::read(std::uint64_t offset, std::span<std::uint8_t> into) const {
  const auto want = static_cast<std::size_t>(std::min<std::uint64_t>(into.size(), length_ > offset ? length_ - offset : 0));
  std::size_t done = 0;
  while (done < want) {
    const ssize_t got = retryOnInterrupt(
        [&] { return ::pread(fd_.get(), into.data() + done, want - done, static_cast<off_t>(offset + done)); });
    if (got < 0) failWithErrno(name_, "cannot read record file", errno);
    if (got == 0) break;
    done += static_cast<std::size_t>(got);
  }
  // The former bytes where the range read meets them.
  const std::uint64_t from = std::max(offset, formerAt_), to = std::min(offset + done, formerAt_ + former_.size());
  if (from < to)
    std::copy(former_.begin() + static_cast<std::ptrdiff_t>(from - formerAt_),
              former_.begin() + static_cast<std::ptrdiff_t>(to - formerAt_),
              into.begin() + static_cast<std::ptrdiff_t>(from - offset));
  return done;
}

std::optional<FileContents> readRecordFileShared(const std::filesystem::path& path, std::size_t recordLength,
                                                 std::uint64_t limit) {
  std::optional<SharedRecordFile> file = SharedRecordFile::open(path, recordLength);
  if (!file) return std::nullopt;
  FileContents contents{file->length(), {}, file->unfinished()};
  contents.bytes.resize(static_cast<std::size_t>(std::min(limit, file->length())));
  contents.bytes.resize(file->read(0, contents.bytes));
  return contents;
}

}  // namespace hb
