// The books as the commands read them: each ledger, from the directory of
// its record file, read once whole or held under its lock, and its used
// records one by one.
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
// order; free slots are passed over, and so is nothing else. seen(bytes)
// is given each window of records before its records are.
template <class Each, class Seen>
void forEachUsedRecord(const Ledger& ledger, Each&& each, Seen&& seen) {
  const RecordLayout& layout = ledger.kind.layout;
  forEachWindow(ledger.snapshot, [&](RecordNumber n, std::span<const std::uint8_t> window) {
    seen(window);
    for (std::size_t at = 0; at < window.size(); at += layout.length, ++n) {
      const RecordView record(window.subspan(at, layout.length), layout);
      if (!record.free()) each(n, record);
    }
  });
}

template <class Each>
void forEachUsedRecord(const Ledger& ledger, Each&& each) {
  forEachUsedRecord(ledger, each, [](std::span<const std::uint8_t>) {});
}

// How a command reads a ledger: whole, the lock let go at once, or held
// under its lock, which the command lets go once its passes are done.
enum class Reading { Whole, Held };

// Reads a ledger from the books directory; a missing file is an empty
// ledger, and a note says so.
Ledger readLedger(const std::filesystem::path& books, const LedgerKind& kind, Notes& notes,
                  Reading reading = Reading::Whole);

// A file that is not a whole number of records is refused, as the program
// refuses it: its records cannot be trusted to lie where the layout says.
void refuseTorn(const Ledger& ledger);

}  // namespace hb
