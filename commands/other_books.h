// The other books that diff and merge compare this books with, and restore
// puts back: another books directory, or one record file (a conflict copy,
// a backup, a history copy) whose ledger its name tells, else its length.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "commands/books.h"
#include "commands/output.h"

namespace hb {

struct OtherLedger {
  Ledger ledger;
  std::filesystem::path path;  // the file it was read from
  std::string name;            // what the output calls it
};

// A lone file's ledger: INCOME or EXPENSE in its name, else its length (a
// multiple of 57 bytes and not of 197 is income, the other way round
// expense); none where neither tells.
const LedgerKind* ledgerOfFile(const std::filesystem::path& file, std::uint64_t length);

// The words of a command that takes [income|expense] OTHER: the ledger
// asked for (none for both) and OTHER; none, with the usage error said,
// when they are not that.
struct LedgerAndOther {
  const LedgerKind* ledger = nullptr;
  std::filesystem::path other;
};
std::optional<LedgerAndOther> ledgerAndOther(const std::vector<std::string>& words, Output& output);

// The ledgers of other, only the one asked for when one is: a directory's
// files as they stand (a missing one an empty ledger), or the one file.
// None, with the usage error said, when a lone file's ledger cannot be
// told. A file that is not a whole number of records is a ServiceFailure.
std::optional<std::vector<OtherLedger>> readOther(const std::filesystem::path& other, const LedgerKind* asked,
                                                 Output& output);

}  // namespace hb
