// The months of a CSV in the form export writes for one ledger, read for
// import against the ledger as it stands: each row checked, its values
// read as the screens read them, its total worked out as the forms work it
// out, and the months put in the order of their record column.
#pragma once

#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "commands/books.h"
#include "commands/ledger_csv.h"
#include "records/ledger_file.h"

namespace hb {

struct ImportedMonth {
  std::size_t line;
  // The ledger's record the row was exported from: its record column,
  // where that record is in use.
  std::optional<RecordNumber> record;
  MonthEntry entry;
  // The total column as the CSV gives it, when it is not the total worked
  // out (an empty one too).
  std::optional<std::string> replacedTotal;
  // The values typed that a single cannot hold as typed, each said as
  // "Salary/wages \"16777217\" is stored as 16777216.00".
  std::vector<std::string> inexact;
};

struct BadRow {
  std::size_t line;
  std::string what;
};

struct ImportedLedger {
  std::vector<ImportedMonth> months;  // in the order of the new ledger
  std::vector<BadRow> bad;            // in line order; any at all and nothing is imported
  std::optional<Origin> origin;       // the file the CSV says it was made from
};

// The text of the CSV file. One larger than the CSV of a full ledger
// could be, or that is not a regular file, is refused unread.
std::string readImportFile(const std::filesystem::path& path);

// Reads the CSV against ledger. A cell left as the export wrote it for the
// row's record keeps the value stored there, bytes and all, so that a month
// field the export escaped and an amount of more than two decimals come
// back as they were.
ImportedLedger readImport(std::string_view csv, const Ledger& ledger);

// Puts the months in calendar order, by year and then month, a year's
// months of no month word last; months of the same year and month keep the
// order they had.
void sortByCalendar(ImportedLedger& imported);

// The months of the new ledger, in its order, for records/ to write.
std::vector<MonthEntry> entriesOf(const ImportedLedger& imported);

}  // namespace hb
