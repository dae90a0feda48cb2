// The records themselves, for other programs: every recorded month of the
// ledgers in record order, free slots left out, as CSV, as JSON or as a
// plain-text accounting journal, written to output a record at a time.
#pragma once

#include <string>
#include <vector>

#include "commands/books.h"
#include "commands/output.h"

namespace hb {

// A header row, then for each record: the record number, the year, the
// month, the amounts under their category names and the total as stored.
// With both ledgers a first column names the ledger, and each record leaves
// the other ledger's categories empty; with one, a last row names the file
// it was made from and its fingerprint, for import (ledger_csv.h).
void exportCsv(const std::vector<const Ledger*>& ledgers, Output& output);

// An object with an array of records for each ledger; numbers as numbers,
// and one that is not finite as null.
void exportJson(const std::vector<const Ledger*>& ledgers, Output& output);

// The commodity $ and every account declared first, then one transaction a
// recorded month, dated its first day: income taken from income:CATEGORY,
// expenses put to expenses:CATEGORY, balanced against kAssetsAccount. An
// unsound record (record_verdict.h) is written as a comment and noted; a
// suspicious one is a transaction, and noted (each note after the journal
// written before it).
void exportJournal(const std::vector<const Ledger*>& ledgers, double latestYear, Output& output);

inline constexpr const char* kAssetsAccount = "assets:household";

}  // namespace hb
