// What is wrong or suspicious in the record files, found without changing
// a byte of them.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "commands/books.h"

namespace hb::commands {

struct Finding {
  std::string record;  // "INCOME.REC record 7"; empty for a finding of the ledger's files, which what names
  std::string what;
};

// The findings of one ledger in record order: each used record's, as
// RecordJudge finds them with latestYear, and what the file's length, its
// free slots and its journal tell.
std::vector<Finding> checkLedger(const Ledger& ledger, double latestYear);

// Files beside the ledger's in books that homebooks left and no longer
// uses (the new file of an import that was cut off, a journal set aside),
// added to findings.
void checkLeftovers(const std::filesystem::path& books, const Ledger& ledger, std::vector<Finding>& findings);

// One line a finding: "INCOME.REC record 7: what"; then a closing line.
std::string findingsText(const std::vector<const Ledger*>& ledgers, const std::vector<std::vector<Finding>>& findings);

}  // namespace hb::commands
