/*
 * Turns the words after a command into ledgers read from other books. ledgerAndOther splits the
 * words into an optional ledger and a path, and readOther takes both and loads each ledger through
 * readFile. Bad usage is noted on the output and comes back as nullopt, while a file with a
 * partial record throws.
 */
#include "commands/other_books.h"

#include <limits>

#include "commands/arguments.h"
#include "commands/csv_read.h"
#include "commands/escape.h"
#include "console/service_failure.h"
#include "records/shared_read.h"

namespace hb {
namespace {

// Looks for the layout's file name without its extension, so INCOME.REC is found in a copy's
// longer name. upperName must already be in upper case, as the search is case-sensitive.
bool namesLedger(const std::string& upperName, const LedgerKind& kind) {
  const std::string_view file = kind.layout.fileName;
  return upperName.find(file.substr(0, file.rfind('.'))) != std::string::npos;
}

OtherLedger readFile(const std::filesystem::path& path, const LedgerKind& kind, std::string name) {
  std::optional<FileContents> contents = readRecordFileShared(path, kind.layout.length, ledgerBytes(kind.layout));
  OtherLedger other{Ledger{kind, LedgerSnapshot(kind.layout, std::move(contents))}, path, std::move(name)};
  const LedgerSnapshot& s = other.ledger.snapshot;
  // The message uses other.name because name was moved from above.
  if (s.torn())
    throw ServiceFailure(other.name + ": " + std::to_string(s.fileLength()) + " bytes is not a whole number of " +
                         std::to_string(kind.layout.length) + "-byte records of " + std::string(kind.layout.fileName));
  return other;
}

}  // namespace

const LedgerKind* ledgerOfFile(const std::filesystem::path& file, std::uint64_t length) {
  const std::string upper = upperCase(file.filename().string());
  const bool income = namesLedger(upper, kIncomeLedger), expense = namesLedger(upper, kExpenseLedger);
  // A name holding both words decides no more than one holding neither, so both cases go on to the
  // length.
  if (income != expense) return income ? &kIncomeLedger : &kExpenseLedger;
  const bool ofIncome = length % kIncomeLayout.length == 0, ofExpense = length % kExpenseLayout.length == 0;
  // 570 bytes is 10 income records and no whole number of expense ones, so income; 11229, which is
  // 57 times 197, fits both and stays undecided.
  if (length > 0 && ofIncome != ofExpense) return ofIncome ? &kIncomeLedger : &kExpenseLedger;
  return nullptr;
}

std::optional<LedgerAndOther> ledgerAndOther(const std::vector<std::string>& words, Output& output) {
  // A lone word is OTHER even when it is income or expense. words must not be empty.
  if (words.size() == 1) return LedgerAndOther{nullptr, words[0]};
  if (const LedgerKind* kind = ledgerNamed(words[0])) return LedgerAndOther{kind, words[1]};
  output.note(printable(words[0]) + " is no ledger: give income or expense, then OTHER");
  return std::nullopt;
}

std::optional<std::vector<OtherLedger>> readOther(const std::filesystem::path& other, const LedgerKind* asked,
                                                 Output& output) {
  std::error_code error;
  std::vector<OtherLedger> ledgers;
  if (std::filesystem::is_directory(other, error)) {
    for (const LedgerKind* kind : {&kIncomeLedger, &kExpenseLedger}) {
      if (asked != nullptr && asked != kind) continue;
      const std::filesystem::path file = other / kind->layout.fileName;
      ledgers.push_back(readFile(file, *kind, printable(file.string())));
    }
    return ledgers;
  }
  const std::string name = printable(other.string());
  if (!std::filesystem::is_regular_file(other, error)) {
    output.note((std::filesystem::exists(other, error) ? "not a directory or a record file: " : "no such file: ") + name);
    return std::nullopt;
  }
  // A ledger asked for wins over what the file's name or length suggests.
  const LedgerKind* kind = asked != nullptr ? asked : ledgerOfFile(other, std::filesystem::file_size(other, error));
  if (kind == nullptr) {
    output.note(name + ": neither its name nor its length tells its ledger: give income or expense before it");
    return std::nullopt;
  }
  ledgers.push_back(readFile(other, *kind, name));
  return ledgers;
}

}  // namespace hb
