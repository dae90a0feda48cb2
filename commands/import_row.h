// One data row of an imported CSV read against the ledger's record it was
// exported from, if any: each cell left as exported keeps the value stored
// there, each other is read as the screens read a typed value, and what is
// wrong with the row is worded as the import's summary says it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "commands/books.h"
#include "commands/csv_read.h"
#include "commands/import_csv.h"
#include "records/ledger_file.h"

namespace hb {

class RowReader {
 public:
  RowReader(const CsvRow& row, const Ledger& ledger) : row_(row), ledger_(ledger) {}

  // The record column, which orders the months; none when it is empty.
  std::optional<RecordNumber> order();
  // The row's values into entry, and what became of its cells into notes.
  void month(MonthEntry& entry, std::vector<CellNote>& notes);

  // The record the row was exported from, once order() has found it in use.
  std::optional<RecordNumber> record() const { return stored_; }
  // The record's bytes, when month() took every value from it: every cell
  // as exported, a row free of faults.
  std::optional<std::span<const std::uint8_t>> storedMonth() const {
    if (!asStored_ || !faults_.empty()) return std::nullopt;
    return view_->bytes();
  }
  std::vector<std::string>& faults() { return faults_; }

 private:
  // The record, looked up once for all the row's cells.
  const std::optional<RecordView>& stored() const { return view_; }

  float year();
  MonthName monthName();
  float amount(std::size_t k, std::vector<CellNote>& notes);
  float changedAmount(std::size_t k, std::string_view cell, std::vector<CellNote>& notes);
  bool isMoney(std::size_t k, std::string_view cell, double value);

  const CsvRow& row_;
  const Ledger& ledger_;
  std::optional<RecordNumber> stored_;
  std::optional<RecordView> view_;
  std::vector<std::string> faults_;
  bool asStored_ = false;
};

}  // namespace hb
