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
  std::uint64_t record;  // 0: of the ledger's files, not of one record; what names the file
  std::string what;
};

// The findings of one ledger by record number. A year after latestYear is
// suspicious: the user has typed one that has not come yet.
std::vector<Finding> checkLedger(const Ledger& ledger, double latestYear);

// Files beside the ledger's in books that homebooks left and no longer
// uses (the new file of an import that was cut off, a journal set aside),
// added to findings.
void checkLeftovers(const std::filesystem::path& books, const Ledger& ledger, std::vector<Finding>& findings);

// One line a finding: "INCOME.REC record 7: what"; then a closing line.
std::string findingsText(const std::vector<const Ledger*>& ledgers, const std::vector<std::vector<Finding>>& findings);

}  // namespace hb::commands
