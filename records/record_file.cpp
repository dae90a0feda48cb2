#include "records/record_file.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <bit>
#include <cerrno>
#include <cstring>

#include "console/service_failure.h"

namespace hb {

void RecordBuffer::setText(Field f, std::string_view text) {
  auto field = std::span(bytes_).subspan(f.offset, f.width);
  std::fill(field.begin(), field.end(), ' ');
  std::copy_n(text.begin(), std::min(text.size(), f.width), field.begin());
}

std::string RecordBuffer::text(Field f) const { return textIn(bytes_, f); }

// The blanks only after the number, and the two after an amount's in one
// store: an import sets every number of ten thousand records.
void RecordBuffer::setNumber(Field f, float value) {
  auto field = std::span(bytes_).subspan(f.offset, f.width);
  toEightBytes(static_cast<double>(value), field.first<8>());
  const auto after = field.subspan(8);
  if (after.size() == 2) std::memcpy(after.data(), "  ", 2);
  else std::fill(after.begin(), after.end(), ' ');
}

double RecordBuffer::number(Field f) const { return numberIn(bytes_, f); }

std::string textIn(std::span<const std::uint8_t> record, Field f) {
  auto field = record.subspan(f.offset, f.width);
  return std::string(field.begin(), field.end());
}

// One store where the machine is little-endian: an import writes every
// amount of every record it builds.
void toEightBytes(double value, std::span<std::uint8_t, 8> out) {
  auto bits = std::bit_cast<std::uint64_t>(value);
  if constexpr (std::endian::native == std::endian::little) {
    std::memcpy(out.data(), &bits, sizeof bits);
  } else {
    for (int i = 0; i < 8; ++i) out[static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(bits >> (8 * i));
  }
}

// A save holds the exclusive lock for as long as its journal is there, so a
// journal seen under the shared lock was left by a write that never
// finished: the opener takes the exclusive lock and settles it before it
// reads a record, whether it means to write or only to read.
RecordFile::RecordFile(const std::filesystem::path& path, std::size_t recordLength, LockWait* wait,
                       const SaveCalls& calls)
    : path_(path), name_(path.filename().string()), recordLength_(recordLength), wait_(wait), calls_(calls),
      fd_(openOrCreate(path)), journal_(path, calls) {
  takeLock(LOCK_SH);
  try {
    if (journal_.find().there) lock();
    refuseTornLength();
  } catch (...) {
    unlock();
    throw;
  }
  unlock();
}

// Another program may create a missing file first; then it is opened as
// that program made it. A new file's name is flushed to disk with its
// directory, so that the months saved into it cannot be lost with a
// directory entry that never reached the disk.
//
// Opened without waiting, so that a FIFO put in the file's place cannot
// hold the program up before it is refused.
FileDescriptor RecordFile::openOrCreate(const std::filesystem::path& path) {
  writeRefusal_ = 0;
  constexpr int kOpen = O_RDWR | O_NONBLOCK | O_NOCTTY;
  FileDescriptor fd = openFile(path.c_str(), kOpen);
  if (!fd && errno == ENOENT) {
    fd = FileDescriptor(calls_.open(path.c_str(), kOpen | O_CREAT | O_EXCL | O_CLOEXEC, 0666));
    if (fd) {
      if (int error = syncDirectoryOf(calls_, path); error != 0)
        failWithErrno(name_, "cannot create record file", error);
      return fd;
    }
    if (errno == EEXIST) fd = openFile(path.c_str(), kOpen);
  }
  if (!fd && (errno == EROFS || errno == EACCES)) return openForReadingOnly(path, errno);
  if (!fd) failWithErrno(name_, "cannot open record file", errno);
  refuseOddFile(fd.get());
  return fd;
}

// A file on a read-only file system, or one this user may not write, is
// still the books: a look-up reads it, and only a write is refused.
FileDescriptor RecordFile::openForReadingOnly(const std::filesystem::path& path, int refusal) {
  FileDescriptor fd = openFile(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY);
  if (!fd) failWithErrno(name_, "cannot open record file", refusal);
  writeRefusal_ = refusal;
  refuseOddFile(fd.get());
  return fd;
}

// A FIFO or a device holds no records: reading one could block or never
// end, and writing one loses the month.
void RecordFile::refuseOddFile(int fd) const {
  struct stat st{};
  if (::fstat(fd, &st) != 0) failWithErrno(name_, "cannot open record file", errno);
  if (!S_ISREG(st.st_mode)) throw ServiceFailure(name_ + ": cannot open record file: not a regular file");
}

// A length that is not a whole number of records means the file was cut or
// written by something else: reading records from it would lay the fields
// over the wrong bytes, and every save would extend the damage. It is read
// under the lock, once any unfinished write is settled, so that a save in
// progress or cut off is never mistaken for damage.
void RecordFile::refuseTornLength() {
  const std::uint64_t length = size();
  if (length % recordLength_ != 0)
    throw ServiceFailure(name_ + ": " + std::to_string(length) + " bytes is not a whole number of " +
                         std::to_string(recordLength_) + "-byte records; the file may be damaged");
}

void RecordFile::read(RecordNumber n, RecordBuffer& buffer) const {
  if (n < 1) {
    std::fill(buffer.bytes().begin(), buffer.bytes().end(), 0);
    return;
  }
  readRecords(n, buffer.bytes());
}

void RecordFile::readRecords(RecordNumber first, std::span<std::uint8_t> out) const {
  const std::size_t done = readAt(static_cast<off_t>(first - 1) * static_cast<off_t>(recordLength_), out);
  std::fill(out.begin() + static_cast<std::ptrdiff_t>(done), out.end(), 0);
}

std::size_t RecordFile::readAt(off_t at, std::span<std::uint8_t> out) const {
  if (waiting_) {
    const auto start = static_cast<std::uint64_t>(at);
    out = out.first(static_cast<std::size_t>(std::min<std::uint64_t>(
        out.size(), waiting_->formerSize > start ? waiting_->formerSize - start : 0)));
  }
  std::size_t done = 0;
  while (done < out.size()) {
    ssize_t got = retryOnInterrupt(
        [&] { return ::pread(fd_.get(), out.data() + done, out.size() - done, at + static_cast<off_t>(done)); });
    if (got < 0) failWithErrno(name_, "cannot read record " + std::to_string(recordAt(at)), errno);
    if (got == 0) break;  // past the end
    done += static_cast<std::size_t>(got);
  }
  if (waiting_) {
    // The former bytes of the cut-off write in place of whatever it left.
    const auto journalAt = waiting_->at;
    for (std::size_t i = 0; i < waiting_->former.size(); ++i) {
      const off_t byte = journalAt + static_cast<off_t>(i);
      if (byte >= at && byte < at + static_cast<off_t>(done)) out[static_cast<std::size_t>(byte - at)] = waiting_->former[i];
    }
  }
  return done;
}

void RecordFile::write(RecordNumber n, const RecordBuffer& buffer) {
  if (n < 1 || n > kMaxRecords)
    throw ServiceFailure(name_ + ": record number " + std::to_string(n) + " is outside 1 to 10000");
  refuseUnlessWritable();
  const std::uint64_t before = size();
  const off_t at = static_cast<off_t>(n - 1) * static_cast<off_t>(recordLength_);
  // What the write replaces, so that a write that fails half way can be
  // undone rather than leave a torn record that later reads as a month.
  RecordBuffer former(recordLength_);
  if (static_cast<std::uint64_t>(at) < before) read(n, former);
  const FileTie tie = tieOf(fd_.get(), at, recordLength_, name_);
  if (int error = journal_.keep(JournalEntry::forWrite(at, before, former.bytes(), buffer.bytes(), tie)); error != 0) {
    journal_.remove();
    failWithErrno(journal_.name(), "cannot write rollback journal for record " + std::to_string(n), error);
  }
  if (const Written w = writeAllAt(calls_, fd_.get(), at, buffer.bytes()); w.error != 0)
    failWrite(n, "cannot write record " + std::to_string(n), w.error, undoWrite(at, w.bytes, former, before));
  if (int error = syncToDisk(); error != 0)
    failWrite(n, "cannot write record " + std::to_string(n) + " to disk", error,
              undoWrite(at, recordLength_, former, before));
  // The record is on the disk: a journal that stays, should this fail, is
  // settled as a finished write.
  journal_.remove();
}

void RecordFile::refuseUnlessWritable() const {
  if (writeRefusal_ != 0) failWithErrno(name_, "cannot open record file", writeRefusal_);
}

int RecordFile::syncToDisk() { return calls_.fdatasync(fd_.get()) == 0 ? 0 : errno; }

// Puts back the changed bytes from at on: the former bytes of those the
// write put over, the former length where it reached past the end, and then
// waits for the disk. Only what changed is touched, so that an undo is not
// stopped by the very file size limit that stopped the write. It stops at
// the first step that fails, whose reason it gives.
int RecordFile::undoWrite(off_t at, std::size_t changed, const RecordBuffer& former, std::uint64_t formerSize) {
  if (changed == 0) return 0;
  const auto start = static_cast<std::uint64_t>(at);
  if (start < formerSize) {
    const auto kept = static_cast<std::size_t>(std::min<std::uint64_t>(changed, formerSize - start));
    if (const Written w = writeAllAt(calls_, fd_.get(), at, former.bytes().first(kept)); w.error != 0) return w.error;
  }
  if (start + changed > formerSize && calls_.ftruncate(fd_.get(), static_cast<off_t>(formerSize)) != 0) return errno;
  return syncToDisk();
}

// The write's reason, and when the undo failed too, its reason and that the
// record may now hold neither its former nor its new bytes. An undone write
// needs its journal no more; a write not undone keeps it.
void RecordFile::failWrite(RecordNumber n, const std::string& what, int error, int undoError) {
  if (undoError == 0) {
    journal_.remove();
    failWithErrno(name_, what, error);
  }
  throw ServiceFailure(name_ + ": " + what + ": " + std::strerror(error) + "; cannot restore the file: " +
                       std::strerror(undoError) + "; record " + std::to_string(n) + " may be damaged");
}

// The journal beside the path is the new file's: it is settled only once
// the lock is on that file.
void RecordFile::lock() {
  takeLock(LOCK_EX);
  try {
    while (!isFileAt(fd_, path_.c_str())) {
      followReplacement();
      takeLock(LOCK_EX);
    }
    settleUnfinishedWrite();
  } catch (...) {
    unlock();
    throw;
  }
}

void RecordFile::followReplacement() {
  if (isFileAt(fd_, path_.c_str())) return;
  waiting_.reset();
  fd_ = openOrCreate(path_);
  ++opens_;
  refuseTornLength();
}

void RecordFile::takeLock(int kind) { takeFileLock(fd_.get(), kind, name_, wait_); }

void RecordFile::unlock() { ::flock(fd_.get(), LOCK_UN); }

// A journal that is there belongs to a write that did not finish, since
// every other write removes its journal before the lock is let go: the
// program was killed in it, the machine lost power, or its undo failed. A
// whole record of new bytes is kept and made sure of, anything else goes
// back to the journal's bytes and length; a journal that is not whole was
// cut short before its write began, and leaves the file as it is. A
// journal that is not this file's is never applied.
void RecordFile::settleUnfinishedWrite() {
  waiting_.reset();
  const JournalFound found = journal_.find();
  if (!found.there) return;
  if (const auto& entry = found.entry) {
    if (!belongsTo(*entry, fd_.get(), recordLength_, name_)) return setAside();
    if (writeRefusal_ != 0) {
      if (!holdsAllOf(*entry, fd_.get(), name_)) waiting_ = *entry;
      return tell(JournalNotice::Waits);
    }
    const int error = holdsAllOf(*entry, fd_.get(), name_) ? syncToDisk() : putBack(*entry);
    if (error != 0)
      failWithErrno(name_, "cannot undo the unfinished write of record " + std::to_string(entry->record()) +
                               " kept in " + journal_.name(),
                    error);
  }
  if (writeRefusal_ != 0) return;  // cut short before its write: harmless where it is
  if (int error = journal_.remove(); error != 0)
    failWithErrno(journal_.name(), "cannot remove rollback journal", error);
}

// Renamed, not removed: the user may want it, and it says what it is. In a
// directory that cannot be written it stays, and is judged again, and not
// applied again, at every lock.
void RecordFile::setAside() {
  const std::optional<std::string> aside = journal_.setAside();
  tell(JournalNotice::SetAside, aside ? std::string_view(*aside) : std::string_view());
}

void RecordFile::tell(JournalNotice::Kind kind, std::string_view asideAs) {
  if (wait_) wait_->tell({kind, name_, journal_.name(), asideAs});
}

// The journal's bytes put back and the file cut to its former length.
int RecordFile::putBack(const JournalEntry& entry) {
  if (const Written w = writeAllAt(calls_, fd_.get(), entry.at, entry.former); w.error != 0) return w.error;
  if (lengthOnDisk() > entry.formerSize && calls_.ftruncate(fd_.get(), static_cast<off_t>(entry.formerSize)) != 0)
    return errno;
  return syncToDisk();
}

std::uint64_t RecordFile::lengthOnDisk() const {
  struct stat st{};
  if (::fstat(fd_.get(), &st) != 0) failWithErrno(name_, "cannot read record file size", errno);
  return static_cast<std::uint64_t>(st.st_size);
}

std::uint64_t RecordFile::size() const {
  const std::uint64_t length = lengthOnDisk();
  return waiting_ ? std::min(length, waiting_->formerSize) : length;
}

}  // namespace hb
