// The rollback journal of a record file: INCOME.JNL beside INCOME.REC.
// Before a write changes the record file, the journal takes the bytes the
// write will put over, the file's length, the bytes to be written and
// what ties it to this one file: the file's inode number and a checksum of
// all the file's bytes outside the record written. It reaches the disk
// before the write begins; once the write has reached the disk the journal
// is removed. A journal that is still there belongs to a write that never
// finished, which whoever takes the file's lock next settles: a record
// that holds all its new bytes is kept, anything else goes back to what
// the journal kept. A journal is settled only into the file it was written
// for: one that does not fit the file as a cut-off write leaves it (a
// backup copied over the file, a file made by hand, a journal copied in
// from another machine) is set aside unapplied.
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "records/save_calls.h"

namespace hb {

// What a write was made against.
struct FileTie {
  std::uint64_t inode = 0;    // the record file's: a copy elsewhere is another file
  std::uint64_t restSum = 0;  // of the file's bytes before the write, outside the record written
};

// One write of a record file, as the journal keeps it.
struct JournalEntry {
  off_t at = 0;                     // where the write starts in the record file
  std::uint64_t formerSize = 0;     // the file's length before it
  std::vector<std::uint8_t> former; // the bytes it puts over, those within formerSize
  std::vector<std::uint8_t> written;
  // None in a journal of the first format, which the program wrote before
  // journals were tied to their file.
  std::optional<FileTie> tie;

  // The entry of a write of bytes at at into a file of formerSize bytes,
  // where formerRecord holds what the file had from at on.
  static JournalEntry forWrite(off_t at, std::uint64_t formerSize, std::span<const std::uint8_t> formerRecord,
                               std::span<const std::uint8_t> bytes, std::optional<FileTie> tie);

  // The record the write was of, from 1.
  std::uint64_t record() const { return static_cast<std::uint64_t>(at) / written.size() + 1; }
};

// The checksum a tie keeps: of the bytes of the file open as fd within
// [0, formerSize) outside the record of recordLength bytes at at. name is
// the file's for a failure.
std::uint64_t restChecksum(int fd, off_t at, std::size_t recordLength, std::uint64_t formerSize,
                           const std::string& name);

// The tie of a write of a record of recordLength bytes at at into the file
// open as fd, made as the file stands before the write.
FileTie tieOf(int fd, off_t at, std::size_t recordLength, const std::string& name);

// Whether entry is the journal of a write cut off in the file open as fd,
// a file of recordLength-byte records: a write of one whole record within
// the ledger; the file's length one the write could leave; each byte of
// the record its former or its new one; and, tied, the same inode and the
// same bytes outside the record. A journal of the first format is taken
// only where settling it changes no byte (the record holds all its new
// bytes, or all its former ones at the former length), since nothing in it
// shows that the rest of the file is the one it was written against.
bool belongsTo(const JournalEntry& entry, int fd, std::size_t recordLength, const std::string& name);

// Whether the record of entry in the file open as fd holds all its new bytes.
bool holdsAllOf(const JournalEntry& entry, int fd, const std::string& name);

// What lies at the journal's name.
struct JournalFound {
  bool there = false;                 // a journal file, whole or not
  std::optional<JournalEntry> entry;  // its entry, when it is whole
};

class RollbackJournal {
 public:
  // The journal of the record file at recordPath; its writes and syncs go
  // through calls, like the record file's own.
  RollbackJournal(const std::filesystem::path& recordPath, const SaveCalls& calls);

  const std::string& name() const { return name_; }

  // Writes the entry and waits until the disk has it and its name; the
  // reason it failed, 0 when it did not.
  int keep(const JournalEntry& entry);
  // The journal that is there. A journal that is not whole was cut short
  // before its write began. One that cannot be read is a ServiceFailure.
  JournalFound find() const;
  // The reason it failed, 0 when it did not (a journal already gone is
  // none).
  int remove() const;
  // Renames a journal that does not belong to the file out of the way, to
  // the first free name of INCOME.JNL.not-this-file-1, -2, ..., and flushes
  // the directory; the name it now has, none (errno set) when it cannot be
  // renamed.
  std::optional<std::string> setAside() const;

 private:
  std::filesystem::path path_;
  std::string name_;
  SaveCalls calls_;
};

// The prefix of the names that journals set aside have: "INCOME.JNL.not-this-file-".
std::string setAsidePrefix(const std::string& journalName);

}  // namespace hb
