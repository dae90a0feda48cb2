// What is wrong or suspicious in the record files, found without changing
// a byte of them.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string_view>
#include <vector>

#include "commands/books.h"
#include "commands/output.h"

namespace hb {

// The findings written out as they are found, one line each, and counted
// for the closing line.
class FindingLines {
 public:
  explicit FindingLines(Output& output) : output_(output) {}
  // "INCOME.REC record 7: what".
  void add(std::string_view fileName, std::uint64_t record, std::string_view what);
  // A finding of a ledger's files, which what names.
  void add(std::string_view what);
  std::size_t count() const { return count_; }

 private:
  Output& output_;
  std::size_t count_ = 0;
};

// The findings of one ledger in record order: each used record's, as
// RecordJudge finds them with latestYear, and what the file's length, its
// free slots and its journal tell.
void checkLedger(const Ledger& ledger, double latestYear, FindingLines& findings);

// Files beside the ledger's in books that homebooks left and no longer
// uses (the new file of an import that was cut off, a journal set aside).
void checkLeftovers(const std::filesystem::path& books, const Ledger& ledger, FindingLines& findings);

// TARGETS.CSV as check reads it: what is wrong with its rows, and a new one
// a change cut off left beside it, added to findings; how many targets it
// holds, none when there is neither file.
std::optional<std::size_t> checkTargets(const std::filesystem::path& books, FindingLines& findings);

// The closing line: how many findings, in which files of how many records,
// and the targets file's targets when there is one.
void writeChecked(const std::vector<const Ledger*>& ledgers, std::optional<std::size_t> targets, std::size_t findings,
                  Output& output);

}  // namespace hb
