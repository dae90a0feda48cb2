// What is wrong or suspicious in the record files, found without changing
// a byte of them.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "commands/books.h"

namespace hb::commands {

struct Finding {
  std::uint64_t record;
  std::string what;
};

// The findings of one ledger by record number. A year after latestYear is
// suspicious: the user has typed one that has not come yet.
std::vector<Finding> checkLedger(const Ledger& ledger, double latestYear);

// One line a finding: "INCOME.REC record 7: what"; then a closing line.
std::string findingsText(const std::vector<const Ledger*>& ledgers, const std::vector<std::vector<Finding>>& findings);

}  // namespace hb::commands
