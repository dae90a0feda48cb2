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
// block or never end.
FileContents readWhole(int fd, const std::string& name, std::uint64_t limit) {
  FileRead read = readRegularFile(fd, limit);
  if (read.error != 0) failWithErrno(name, "cannot read record file", read.error);
  if (!read.regular) throw ServiceFailure(name + ": cannot read record file: not a regular file");
  // Bytes past the length the read began with came from something that
  // ignores the lock.
  if (read.bytes.size() > read.length) read.bytes.resize(static_cast<std::size_t>(read.length));
  return {read.length, std::move(read.bytes), std::nullopt};
}

// The journal's write settled in the bytes read, as RecordFile settles it in
// the file: a record that holds all its new bytes stays, anything else goes
// back to the journal's bytes and length. A journal written for another
// file changes nothing.
void settleAsTheJournalSays(const std::filesystem::path& path, int fd, std::size_t recordLength,
                            FileContents& contents) {
  const RollbackJournal journal(path, kSystemSaveCalls);
  const std::optional<JournalEntry> entry = journal.find().entry;
  if (!entry) return;  // none, or cut off before its write began
  const std::string name = path.filename().string();
  if (!belongsTo(*entry, fd, recordLength, name)) {
    contents.unfinished = UnfinishedWrite{entry->record(), false, true};
    return;
  }
  const bool whole = holdsAllOf(*entry, fd, name);
  const bool unwritable = ::access(path.c_str(), W_OK) != 0 && (errno == EROFS || errno == EACCES);
  contents.unfinished = UnfinishedWrite{entry->record(), !whole, false, unwritable};
  if (whole) return;
  const auto at = static_cast<std::size_t>(entry->at);
  ReadBytes& bytes = contents.bytes;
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
  StandardErrorWait wait;
  for (;;) {
    // Non-blocking, so that opening a FIFO put in the file's place cannot hang.
    const FileDescriptor fd = openFile(path.c_str(), O_RDONLY | O_NOCTTY | O_NONBLOCK);
    if (!fd && errno == ENOENT) return std::nullopt;
    if (!fd) failWithErrno(name, "cannot open record file", errno);
    readWhole(fd.get(), name, 0);
    takeFileLock(fd.get(), LOCK_SH, name, &wait);
    if (!isFileAt(fd, path.c_str())) continue;
    // The length under the lock: a save may have grown the file meanwhile.
    FileContents contents = readWhole(fd.get(), name, limit);
    settleAsTheJournalSays(path, fd.get(), recordLength, contents);
    return contents;
  }
}

}  // namespace hb
