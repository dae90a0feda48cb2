// The months of a CSV in the form export writes for one ledger, read for
// import against the ledger as it stands: each row checked, its values
// read as the screens read them, its total worked out as the forms work it
// out, and the months put in the order of their record column.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "commands/books.h"
#include "commands/csv_read.h"
#include "commands/ledger_csv.h"
#include "records/ledger_file.h"
#include "records/ledger_snapshot.h"

namespace hb {

struct ImportedMonth {
  std::size_t line;
  // The ledger's record the row was exported from: its record column,
  // where that record is in use.
  std::optional<RecordNumber> record;
};

// What became of one of the CSV's own cells, said as the summary says it:
// "Salary/wages \"16777217\" is stored as 16777216.00", a value a single
// cannot hold as typed; or a total replaced by the sum of the amounts.
struct CellNote {
  std::size_t line;
  std::string what;
  bool totalReplaced;
};

struct BadRow {
  std::size_t line;
  std::string what;
};

struct ImportedLedger {
  std::vector<ImportedMonth> months;  // in the order of the new ledger
  // While each month makes the bytes of the old ledger's record in its
  // place, as an unchanged export does, the new ledger is those first
  // records of the ledger read against, copied nowhere; from the first
  // month that differs, its bytes are made here.
  std::optional<std::span<const std::uint8_t>> unchanged;
  std::vector<std::uint8_t> records;
  std::vector<CellNote> notes;    // in line order
  std::vector<BadRow> bad;        // in line order; any at all and nothing is imported
  std::optional<Origin> origin;   // the file the CSV says it was made from

  // The new ledger's record file, month i as record i + 1; while the
  // months are unchanged, it holds as long as the ledger read against.
  std::span<const std::uint8_t> recordFile() const { return unchanged ? *unchanged : std::span(records); }
  // Month i (from 0) of the new ledger as its record.
  RecordView record(std::size_t i, const RecordLayout& layout) const {
    return {recordFile().subspan(i * layout.length, layout.length), layout};
  }
};

// Reads the CSV against ledger. A cell left as the export wrote it for the
// row's record keeps the value stored there, bytes and all, so that a month
// field the export escaped and an amount of more than two decimals come
// back as they were.
ImportedLedger readImport(CsvReader& csv, const Ledger& ledger);
ImportedLedger readImport(std::string_view csv, const Ledger& ledger);

// Puts the months in calendar order, by year and then month, a year's
// months of no month word last; months of the same year and month keep the
// order they had.
void sortByCalendar(ImportedLedger& imported, const RecordLayout& layout);

}  // namespace hb
