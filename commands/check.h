// What is wrong or suspicious in the record files, found without changing
// a byte of them.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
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

// TARGETS.CSV as check reads it: how many targets it holds and what is
// wrong with its rows.
struct TargetsChecked {
  std::size_t targets = 0;
  std::vector<Finding> findings;
};

// The targets file of books, and a new one a change cut off left beside
// it; none when there is neither.
std::optional<TargetsChecked> checkTargets(const std::filesystem::path& books);

// One line a finding: "INCOME.REC record 7: what"; then a closing line.
std::string findingsText(const std::vector<const Ledger*>& ledgers, const std::vector<std::vector<Finding>>& findings,
                         const std::optional<TargetsChecked>& targets = std::nullopt);

}  // namespace hb::commands
