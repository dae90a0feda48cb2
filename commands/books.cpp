/*
 * Reads a ledger in the way the command chose, and words the refusal of a file whose length does
 * not fit its layout.
 */
#include "commands/books.h"

#include "commands/wording.h"
#include "console/service_failure.h"

namespace hb {
Ledger readLedger(const std::filesystem::path& books, const LedgerKind& kind, Notes& notes, Reading reading) {
  Ledger ledger{kind, reading == Reading::Held ? LedgerSnapshot::held(books, kind.layout)
                                               : LedgerSnapshot(books, kind.layout)};
  if (ledger.snapshot.missing())
    notes.push_back(noSuchFile(kind.layout.fileName, books, "an empty ledger"));
  return ledger;
}

// Left to the caller to ask for: readLedger lets a torn file through, and check depends on that to
// report the tear as a finding.
void refuseTorn(const Ledger& ledger) {
  const LedgerSnapshot& s = ledger.snapshot;
  if (!s.torn()) return;
  throw ServiceFailure(std::string(ledger.fileName()) + ": " + std::to_string(s.fileLength()) +
                       " bytes is not a whole number of " + std::to_string(s.layout().length) +
                       "-byte records; the file may be damaged (homebooks check says where)");
}

}  // namespace hb
