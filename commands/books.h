// The books as the commands read them: each ledger read once, whole, from
// the directory of its record file, and its used records one by one.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "commands/wording.h"
#include "records/ledger_layouts.h"
#include "records/ledger_snapshot.h"

namespace hb {

struct Ledger {
  const LedgerKind& kind;
  LedgerSnapshot snapshot;

  std::string_view fileName() const { return kind.layout.fileName; }
};

// Calls each(n, record) for every used record of the ledger, in record
// order; free slots are passed over, and so is nothing else.
template <class Each>
void forEachUsedRecord(const Ledger& ledger, Each&& each) {
  for (RecordNumber n = 1; n <= ledger.snapshot.records(); ++n) {
    const RecordView record = ledger.snapshot.record(n);
    if (!record.free()) each(n, record);
  }
}

// Reads a ledger from the books directory; a missing file is an empty
// ledger, and a note says so.
Ledger readLedger(const std::filesystem::path& books, const LedgerKind& kind, Notes& notes);

// A file that is not a whole number of records is refused, as the program
// refuses it: its records cannot be trusted to lie where the layout says.
void refuseTorn(const Ledger& ledger);

}  // namespace hb
