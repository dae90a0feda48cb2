// The rollback journal of a record file: INCOME.JNL beside INCOME.REC.
// Before a write changes the record file, the journal takes the bytes the
// write will put over, the file's length and the bytes to be written, and
// reaches the disk; once the write has reached the disk the journal is
// removed. A journal that is still there belongs to a write that never
// finished, which whoever takes the file's lock next settles: a record
// that holds all its new bytes is kept, anything else goes back to what
// the journal kept.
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

// One write of a record file, as the journal keeps it.
struct JournalEntry {
  off_t at = 0;                     // where the write starts in the record file
  std::uint64_t formerSize = 0;     // the file's length before it
  std::vector<std::uint8_t> former; // the bytes it puts over, those within formerSize
  std::vector<std::uint8_t> written;

  // The entry of a write of bytes at at into a file of formerSize bytes,
  // where formerRecord holds what the file had from at on.
  static JournalEntry forWrite(off_t at, std::uint64_t formerSize, std::span<const std::uint8_t> formerRecord,
                               std::span<const std::uint8_t> bytes);

  // Whether this is a write of one record of recordLength bytes within the
  // ledger, into a file now fileLength bytes long and no shorter than it was
  // before: anything else is no journal of this file, and putting it back
  // could write anywhere.
  bool fits(std::size_t recordLength, std::uint64_t fileLength) const;
  // The record the write was of, from 1.
  std::uint64_t record() const { return static_cast<std::uint64_t>(at) / written.size() + 1; }
};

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

 private:
  std::filesystem::path path_;
  std::string name_;
  SaveCalls calls_;
};

}  // namespace hb
