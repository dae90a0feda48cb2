#include "records/shared_read.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

#include "console/posix.h"
#include "console/service_failure.h"
#include "records/rollback_journal.h"

namespace hb {
namespace {

std::uint64_t lengthOf(int fd, const std::string& name) {
  struct stat st{};
  if (::fstat(fd, &st) != 0) failWithErrno(name, "cannot read record file size", errno);
  // A directory, a FIFO or a device holds no records; reading one could
  // block or never end.
  if (!S_ISREG(st.st_mode)) throw ServiceFailure(name + ": cannot read record file: not a regular file");
  return static_cast<std::uint64_t>(st.st_size);
}

}  // namespace

FileContents readWhole(int fd, const std::string& name, std::uint64_t limit) {
  FileContents contents;
  contents.length = lengthOf(fd, name);
  contents.bytes.resize(static_cast<std::size_t>(std::min(contents.length, limit)));
  std::size_t done = 0;
  while (done < contents.bytes.size()) {
    const ssize_t got = retryOnInterrupt([&] {
      return ::pread(fd, contents.bytes.data() + done, contents.bytes.size() - done, static_cast<off_t>(done));
    });
    if (got < 0) failWithErrno(name, "cannot read record file", errno);
    if (got == 0) break;  // cut short by something that ignores the lock
    done += static_cast<std::size_t>(got);
  }
  contents.bytes.resize(done);
  return contents;
}

namespace {

// The journal's write settled in the bytes read, as RecordFile settles it in
// the file: a record that holds all its new bytes stays, anything else goes
// back to the journal's bytes and length.
void settleAsTheJournalSays(const std::filesystem::path& path, std::size_t recordLength, FileContents& contents) {
  const RollbackJournal journal(path, kSystemSaveCalls);
  const std::optional<JournalEntry> entry = journal.find().entry;
  if (!entry) return;  // none, or cut off before its write began
  if (!entry->fits(recordLength, contents.length))
    throw ServiceFailure(journal.name() + ": is not the rollback journal of a write into " + path.filename().string() +
                         "; the file may be damaged");
  const auto at = static_cast<std::size_t>(entry->at);
  std::vector<std::uint8_t>& bytes = contents.bytes;
  const bool whole = bytes.size() >= at + entry->written.size() &&
                     std::equal(entry->written.begin(), entry->written.end(), bytes.begin() + static_cast<std::ptrdiff_t>(at));
  contents.unfinished = UnfinishedWrite{entry->record(), !whole};
  if (whole) return;
  const std::size_t putBack = std::min(entry->former.size(), bytes.size() > at ? bytes.size() - at : 0);
  std::copy_n(entry->former.begin(), putBack, bytes.begin() + static_cast<std::ptrdiff_t>(at));
  contents.length = std::min(contents.length, entry->formerSize);
  if (bytes.size() > contents.length) bytes.resize(static_cast<std::size_t>(contents.length));
}

}  // namespace

// An import may rename a new file over the path while this waits for the
// lock: the lock is then on a file no name reaches, whose bytes are no longer
// the ledger's, and the file at the path is opened again.
std::optional<FileContents> readRecordFileShared(const std::filesystem::path& path, std::size_t recordLength,
                                                 std::uint64_t limit) {
  const std::string name = path.filename().string();
  for (;;) {
    // Non-blocking, so that opening a FIFO put in the file's place cannot hang.
    const FileDescriptor fd = openFile(path.c_str(), O_RDONLY | O_NOCTTY | O_NONBLOCK);
    if (!fd && errno == ENOENT) return std::nullopt;
    if (!fd) failWithErrno(name, "cannot open record file", errno);
    lengthOf(fd.get(), name);
    if (retryOnInterrupt([&] { return ::flock(fd.get(), LOCK_SH); }) != 0)
      failWithErrno(name, "cannot lock record file", errno);
    if (!isFileAt(fd, path.c_str())) continue;
    // The length under the lock: a save may have grown the file meanwhile.
    FileContents contents = readWhole(fd.get(), name, limit);
    settleAsTheJournalSays(path, recordLength, contents);
    return contents;
  }
}

}  // namespace hb
