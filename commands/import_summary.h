// What an import changes in a ledger, said against the ledger as it was:
// the months removed, the months changed and in what, the records that
// move, the months added, the values a single does not hold as typed, and
// the totals of the CSV that were replaced.
#pragma once

#include <string>
#include <string_view>

#include "commands/books.h"
#include "commands/import_csv.h"

namespace hb {

// One line each, then a line that counts them; csvName names the CSV.
std::string importSummary(const Ledger& ledger, const ImportedLedger& imported, std::string_view csvName);

}  // namespace hb
