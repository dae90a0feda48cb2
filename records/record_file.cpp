#include "records/record_file.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <bit>
#include <cerrno>
#include <chrono>
#include <cstring>

#include "console/service_failure.h"

namespace hb {

void RecordBuffer::setText(Field f, std::string_view text) {
  auto field = std::span(bytes_).subspan(f.offset, f.width);
  std::fill(field.begin(), field.end(), ' ');
  std::copy_n(text.begin(), std::min(text.size(), f.width), field.begin());
}

std::string RecordBuffer::text(Field f) const { return textIn(bytes_, f); }

void RecordBuffer::setNumber(Field f, float value) {
  auto field = std::span(bytes_).subspan(f.offset, f.width);
  std::fill(field.begin(), field.end(), ' ');
  toEightBytes(static_cast<double>(value), field.first<8>());
}

double RecordBuffer::number(Field f) const { return numberIn(bytes_, f); }

std::string textIn(std::span<const std::uint8_t> record, Field f) {
  auto field = record.subspan(f.offset, f.width);
  return std::string(field.begin(), field.end());
}

void toEightBytes(double value, std::span<std::uint8_t, 8> out) {
  auto bits = std::bit_cast<std::uint64_t>(value);
  for (int i = 0; i < 8; ++i) out[static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(bits >> (8 * i));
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
FileDescriptor RecordFile::openOrCreate(const std::filesystem::path& path) {
  FileDescriptor fd = openFile(path.c_str(), O_RDWR);
  if (!fd && errno == ENOENT) {
    fd = openFile(path.c_str(), O_RDWR | O_CREAT | O_EXCL, 0666);
    if (fd) {
      if (int error = syncDirectoryOf(path); error != 0) failWithErrno(name_, "cannot create record file", error);
      return fd;
    }
    if (errno == EEXIST) fd = openFile(path.c_str(), O_RDWR);
  }
  if (!fd) failWithErrno(name_, "cannot open record file", errno);
  return fd;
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
  std::size_t done = 0;
  while (done < out.size()) {
    ssize_t got = retryOnInterrupt(
        [&] { return ::pread(fd_.get(), out.data() + done, out.size() - done, at + static_cast<off_t>(done)); });
    if (got < 0) failWithErrno(name_, "cannot read record " + std::to_string(recordAt(at)), errno);
    if (got == 0) break;  // past the end
    done += static_cast<std::size_t>(got);
  }
  return done;
}

void RecordFile::write(RecordNumber n, const RecordBuffer& buffer) {
  if (n < 1 || n > kMaxRecords)
    throw ServiceFailure(name_ + ": record number " + std::to_string(n) + " is outside 1 to 10000");
  const std::uint64_t before = size();
  const off_t at = static_cast<off_t>(n - 1) * static_cast<off_t>(recordLength_);
  // What the write replaces, so that a write that fails half way can be
  // undone rather than leave a torn record that later reads as a month.
  RecordBuffer former(recordLength_);
  if (static_cast<std::uint64_t>(at) < before) read(n, former);
  if (int error = journal_.keep(JournalEntry::forWrite(at, before, former.bytes(), buffer.bytes())); error != 0) {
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
  fd_ = openOrCreate(path_);
  ++opens_;
  refuseTornLength();
}

// With a wait, never blocks in flock, which no signal ends: while the lock
// is held elsewhere the wait pauses, and a pause can end the program.
void RecordFile::takeLock(int kind) {
  if (!wait_) {
    if (retryOnInterrupt([&] { return ::flock(fd_.get(), kind); }) != 0)
      failWithErrno(name_, "cannot lock record file", errno);
    return;
  }
  const auto start = std::chrono::steady_clock::now();
  bool paused = false;
  while (retryOnInterrupt([&] { return ::flock(fd_.get(), kind | LOCK_NB); }) != 0) {
    if (errno != EWOULDBLOCK) failWithErrno(name_, "cannot lock record file", errno);
    using std::chrono::milliseconds;
    wait_->pause(name_, std::chrono::duration_cast<milliseconds>(std::chrono::steady_clock::now() - start));
    paused = true;
  }
  if (paused) wait_->over();
}

void RecordFile::unlock() { ::flock(fd_.get(), LOCK_UN); }

// A journal that is there belongs to a write that did not finish, since
// every other write removes its journal before the lock is let go: the
// program was killed in it, the machine lost power, or its undo failed. A
// whole record of new bytes is kept and made sure of, anything else goes
// back to the journal's bytes and length; a journal that is not whole was
// cut short before its write began, and leaves the file as it is.
void RecordFile::settleUnfinishedWrite() {
  const JournalFound found = journal_.find();
  if (!found.there) return;
  if (const auto& entry = found.entry) {
    if (!entry->fits(recordLength_, size()))
      throw ServiceFailure(journal_.name() + ": is not the rollback journal of a write into " + name_ +
                           "; the file may be damaged");
    const int error = holdsAllOf(*entry) ? syncToDisk() : putBack(*entry);
    if (error != 0)
      failWithErrno(name_, "cannot undo the unfinished write of record " + std::to_string(entry->record()) +
                               " kept in " + journal_.name(),
                    error);
  }
  if (int error = journal_.remove(); error != 0)
    failWithErrno(journal_.name(), "cannot remove rollback journal", error);
}

bool RecordFile::holdsAllOf(const JournalEntry& entry) const {
  std::vector<std::uint8_t> bytes(entry.written.size());
  return readAt(entry.at, bytes) == bytes.size() && bytes == entry.written;
}

// The journal's bytes put back and the file cut to its former length.
int RecordFile::putBack(const JournalEntry& entry) {
  if (const Written w = writeAllAt(calls_, fd_.get(), entry.at, entry.former); w.error != 0) return w.error;
  if (size() > entry.formerSize && calls_.ftruncate(fd_.get(), static_cast<off_t>(entry.formerSize)) != 0)
    return errno;
  return syncToDisk();
}

std::uint64_t RecordFile::size() const {
  struct stat st{};
  if (::fstat(fd_.get(), &st) != 0) failWithErrno(name_, "cannot read record file size", errno);
  return static_cast<std::uint64_t>(st.st_size);
}

}  // namespace hb
