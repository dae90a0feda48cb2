// Fixed-length record files numbered from 1, with fields laid over a record
// buffer and numbers stored as 8-byte binary64 values.
#pragma once

#include <bit>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include <sys/types.h>

#include "console/posix.h"
#include "records/lock_wait.h"
#include "records/rollback_journal.h"
#include "records/save_calls.h"

namespace hb {

// Record numbers are 16-bit signed: searches are bounded at 10000 records.
using RecordNumber = std::int16_t;
inline constexpr RecordNumber kMaxRecords = 10000;

// One field of a record: a window of width bytes at offset.
struct Field {
  std::size_t offset;
  std::size_t width;
};

// The bytes of one record, with fields set and read by the rules of the
// files: set copies in from the left and blank-fills, numbers are binary64
// little-endian in the first 8 bytes of their field.
class RecordBuffer {
 public:
  explicit RecordBuffer(std::size_t length) : bytes_(length, 0) {}
  std::span<std::uint8_t> bytes() { return bytes_; }
  std::span<const std::uint8_t> bytes() const { return bytes_; }
  std::size_t length() const { return bytes_.size(); }

  void setText(Field f, std::string_view text);
  std::string text(Field f) const;
  // Single precision widened exactly to binary64; the rest of the field blank.
  void setNumber(Field f, float value);
  double number(Field f) const;

 private:
  std::vector<std::uint8_t> bytes_;
};

// IEEE 754 binary64, little-endian.
void toEightBytes(double value, std::span<std::uint8_t, 8> out);
// Inline, with a plain load where the machine is little-endian: a search
// reads a year for every record it passes.
inline double fromEightBytes(std::span<const std::uint8_t, 8> in) {
  std::uint64_t bits = 0;
  if constexpr (std::endian::native == std::endian::little) {
    std::memcpy(&bits, in.data(), sizeof bits);
  } else {
    for (int i = 7; i >= 0; --i) bits = (bits << 8) | in[static_cast<std::size_t>(i)];
  }
  return std::bit_cast<double>(bits);
}

// A field of a record's bytes wherever they are held, read as a
// RecordBuffer reads it.
inline double numberIn(std::span<const std::uint8_t> record, Field f) {
  return fromEightBytes(record.subspan(f.offset).first<8>());
}
std::string textIn(std::span<const std::uint8_t> record, Field f);

// An open record file. Every write reaches the disk before it returns, so a
// record that the program has moved on from survives a crash, and goes
// through the rollback journal, so that a write that never finishes (the
// program killed in it, a power cut) is undone when the file is next
// locked. A failing open, read or write is a ServiceFailure naming the file
// and the reason.
class RecordFile {
 public:
  // Opens the file for reading and writing; a missing file is created empty.
  // A file that cannot be opened for writing (a read-only file system, no
  // permission) is opened for reading: the records read as ever, and a write
  // is refused as an unwritable file's open is. Anything but a regular file
  // is refused. Under a shared lock, a file whose length is not a whole number of
  // records is refused, once a write another program left unfinished is
  // settled under the exclusive one. While another program holds the lock,
  // wait pauses; without a wait, the lock is waited for in flock, which a
  // program with no signals to answer (the tests) may do. Saves go through
  // calls, which only tests replace.
  RecordFile(const std::filesystem::path& path, std::size_t recordLength, LockWait* wait = nullptr,
             const SaveCalls& calls = kSystemSaveCalls);

  // Record n (from 1) into the buffer; at or past the end all zero bytes.
  void read(RecordNumber n, RecordBuffer& buffer) const;
  // Records from first (from 1) on into out, whose length is a whole number
  // of records, with one system call while the file gives them; what lies at
  // or past the end reads as zero bytes, as it does record by record.
  void readRecords(RecordNumber first, std::span<std::uint8_t> out) const;
  // The buffer as record n, the lock held; a write past the end extends the
  // file. The journal has the record's former bytes on the disk before the
  // record goes out in one call; a write that fails part way, or does not
  // reach the disk, is undone (the file back to its former length and
  // bytes) and reported, and so is an undo that fails in its turn, whose
  // journal is then kept for the next lock to undo the write.
  void write(RecordNumber n, const RecordBuffer& buffer);

  // An exclusive advisory lock, so that two programs saving into one file
  // never take the same free slot. While another program holds it, the
  // file's wait pauses between tries. Once it is taken, a file that an
  // import put at the path meanwhile is followed, and a write left
  // unfinished is settled from its journal: a record that holds all its
  // new bytes is kept, anything else is put back as it was. A journal
  // written for another file is set aside, the file left as it is; in a
  // file that cannot be written, the records read as settling will leave
  // them and the journal waits. Either is told to the file's wait.
  void lock();
  void unlock();

  // An import puts a whole new file at the path, renamed over the one this
  // holds open, which no name then reaches: whatever is written into it is
  // lost. The file at the path is opened in its place, as this was, and
  // refused in the same way when it is not a whole number of records.
  void followReplacement();
  // How many files have been opened at the path: more than one once an
  // import has replaced the first.
  int opens() const { return opens_; }

  // A file opened for reading only refuses a write as its open for writing
  // was refused: a ServiceFailure naming the file and the reason.
  void refuseUnlessWritable() const;

  std::uint64_t size() const;
  const std::string& name() const { return name_; }
  std::size_t recordLength() const { return recordLength_; }

 private:
  FileDescriptor openOrCreate(const std::filesystem::path& path);
  FileDescriptor openForReadingOnly(const std::filesystem::path& path, int refusal);
  void refuseOddFile(int fd) const;
  // Bytes from at into out, up to the end of the file, as a waiting
  // journal will leave them; how many it gave.
  std::size_t readAt(off_t at, std::span<std::uint8_t> out) const;
  long recordAt(off_t at) const { return static_cast<long>(at / static_cast<off_t>(recordLength_)) + 1; }
  // LOCK_SH or LOCK_EX.
  void takeLock(int kind);
  void settleUnfinishedWrite();
  void setAside();
  void tell(JournalNotice::Kind kind, std::string_view asideAs = {});
  void refuseTornLength();
  std::uint64_t lengthOnDisk() const;
  // These return the reason they failed, 0 when they did not.
  int syncToDisk();
  int putBack(const JournalEntry& entry);
  int undoWrite(off_t at, std::size_t changed, const RecordBuffer& former, std::uint64_t formerSize);
  [[noreturn]] void failWrite(RecordNumber n, const std::string& what, int error, int undoError);

  std::filesystem::path path_;
  std::string name_;
  std::size_t recordLength_;
  LockWait* wait_;
  SaveCalls calls_;
  // Why the file could not be opened for writing, 0 when it was.
  int writeRefusal_ = 0;
  FileDescriptor fd_;
  // The unfinished write of a file that cannot be written, whose journal
  // waits: the records read with its former bytes, at its former length.
  std::optional<JournalEntry> waiting_;
  int opens_ = 1;
  RollbackJournal journal_;
};

// Holds the file's lock for a scope.
class RecordLock {
 public:
  explicit RecordLock(RecordFile& file) : file_(file) { file_.lock(); }
  ~RecordLock() { file_.unlock(); }
  RecordLock(const RecordLock&) = delete;
  RecordLock& operator=(const RecordLock&) = delete;

 private:
  RecordFile& file_;
};

}  // namespace hb
