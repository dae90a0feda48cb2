#include "commands/import_row.h"

#include <algorithm>

#include "commands/escape.h"
#include "commands/exported_cells.h"
#include "commands/money.h"
#include "commands/record_verdict.h"
#include "commands/wording.h"
#include "console/number_text.h"

namespace hb {
namespace {

// The whole number the cell's digits give, leading zeros and all, up to
// one past the largest record; -1 for a cell that is not all digits.
int digitsValue(std::string_view cell) {
  int n = 0;
  for (const char c : cell) {
    const auto digit = static_cast<unsigned>(static_cast<unsigned char>(c)) - '0';
    if (digit > 9) return -1;
    n = std::min<int>(n * 10 + static_cast<int>(digit), kMaxRecords + 1);
  }
  return n;
}

// The amounts of a row from the first on while their cells are as exported
// (keptCents), each the value stored in the record's field, into amounts;
// how many. A loop of its own, which keeps its place in registers: in most
// rows every amount is kept.
[[gnu::noinline]] std::size_t keptAmounts(const std::string_view* cells, std::span<const std::uint8_t> record,
                                          std::span<const Field> fields, float* amounts) {
  for (std::size_t k = 0; k < fields.size(); ++k) {
    const std::optional<float> kept = keptCents(cells[k], numberIn(record, fields[k]));
    if (!kept) return k;
    amounts[k] = *kept;
  }
  return fields.size();
}

std::string replacedTotal(std::string_view given, float sum) {
  return given.empty() ? "no total: the sum of its amounts, " + amountText(sum) + ", is taken"
                       : "total " + inQuotes(given) + " is replaced by the sum of its amounts, " + amountText(sum);
}

// The same cents as the total worked out; an empty total is replaced.
bool agreesWith(std::string_view given, float total) {
  if (trimmed(given).empty()) return false;
  const auto typed = parseTypedNumber(given);
  return typed && centsOf(*typed) && centsOf(*typed) == centsOf(total);
}

}  // namespace

std::optional<RecordNumber> RowReader::order() {
  const std::string_view cell = trimmed(row_.fields[kRecordColumn]);
  if (cell.empty()) return std::nullopt;
  if (const int n = digitsValue(cell); n >= 1 && n <= kMaxRecords) {
    const auto record = static_cast<RecordNumber>(n);
    if (record <= ledger_.snapshot.records())
      if (const RecordView r = ledger_.snapshot.record(record); !r.free()) {
        stored_ = record;
        view_.emplace(r);
      }
    return record;
  }
  faults_.push_back("record " + inQuotes(cell) + " is not a record number from 1 to 10000 (leave it empty for a new month)");
  return std::nullopt;
}

void RowReader::month(MonthEntry& entry, std::vector<CellNote>& notes) {
  asStored_ = view_.has_value();
  entry.year = year();
  entry.month = monthName();
  entry.amounts.resize(ledger_.kind.categories.size());
  std::size_t k = 0;
  if (const auto& r = stored())
    k = keptAmounts(&row_.fields[kFirstAmountColumn], r->bytes(), ledger_.kind.layout.amounts, entry.amounts.data());
  for (; k < entry.amounts.size(); ++k) entry.amounts[k] = amount(k, notes);
  const float workedOut = monthTotal(ledger_.kind.layout, entry.amounts);
  const std::string_view given = row_.fields.back();
  // The stored total, when its cell is as exported and it has the cents
  // of the total worked out: a total another program added up in another
  // order comes back as it was, as its amounts do.
  entry.total = workedOut;
  if (const auto& r = stored())
    if (const auto total = keptTotal(given, r->total(), workedOut)) {
      entry.total = *total;
      return;
    }
  asStored_ = false;
  if (!agreesWith(given, workedOut)) notes.push_back({row_.line, replacedTotal(given, workedOut), true});
}

float RowReader::year() {
  const std::string_view cell = row_.fields[kYearColumn];
  // The usual cell, a year from 1 to 9999 as exported, told at once: such
  // a year has no fault, and a single holds it.
  if (const auto& r = stored())
    if (const int digits = plainYear(cell); digits != 0 && digits == r->year()) return static_cast<float>(digits);
  asStored_ = false;
  double year = 0;
  if (const auto& r = stored(); r && isExportedYear(cell, r->year()) && asSingle(r->year())) {
    year = r->year();
  } else if (const auto typed = parseTypedDecimal(cell); !typed) {
    faults_.push_back("year " + inQuotes(cell) + " is not a number");
    return 0;
  } else if (*typed == 0) {
    faults_.push_back(trimmed(cell).empty() ? "no year" : "year 0 is a free slot, not a year");
    return 0;
  } else {
    year = *typed;
  }
  // Every year it passes a single holds exactly.
  if (const std::string_view fault = yearFault(year); !fault.empty()) {
    faults_.push_back("year " + inQuotes(cell) + " " + std::string(fault));
    return 0;
  }
  return static_cast<float>(year);
}

MonthName RowReader::monthName() {
  const std::string_view cell = row_.fields[kMonthColumn];
  if (const auto& r = stored())
    if (const MonthName month = r->month(); isExportedMonth(cell, month)) return month;
  asStored_ = false;
  if (auto word = MonthName::fromWord(upperCase(trimmed(cell)))) return *word;
  faults_.push_back(trimmed(cell).empty() ? std::string("no month")
                                          : "month " + inQuotes(cell) + " is no month word, JANUARY to DECEMBER");
  return MonthName::stored("");
}

// As an amount field reads it: empty is 0. A cell left as exported keeps
// the stored value; a typed one that a single cannot hold as typed is
// named in inexact.
// An amount that is no money, as the record files judge it, is a fault
// here, typed or kept.
float RowReader::amount(std::size_t k, std::vector<CellNote>& notes) {
  const std::string_view cell = row_.fields[kFirstAmountColumn + k];
  if (const auto& r = stored())
    if (const auto kept = keptCents(cell, r->amount(k))) return *kept;
  return changedAmount(k, cell, notes);
}

// Out of the loop over the amounts, which then keeps its place in
// registers: most cells are kept.
[[gnu::noinline]] float RowReader::changedAmount(std::size_t k, std::string_view cell,
                                                 std::vector<CellNote>& notes) {
  asStored_ = false;
  if (const auto& r = stored(); r && isExportedAmount(cell, r->amount(k)))
    if (auto amount = asSingle(r->amount(k))) return isMoney(k, cell, *amount) ? *amount : 0;
  const auto typed = parseTypedNumber(cell);
  if (!typed) {
    faults_.push_back(std::string(ledger_.kind.categories[k]) + " " + inQuotes(cell) + " is not a number");
    return 0;
  }
  // The value typed, not its single, is judged: "100000000000" is no
  // money, though its nearest single is just below the limit.
  const auto decimal = parseTypedDecimal(cell);
  if (!isMoney(k, cell, decimal ? *decimal : *typed)) return 0;
  if (decimal && isInexact(*decimal, *typed))
    notes.push_back({row_.line,
                     std::string(ledger_.kind.categories[k]) + " " + inQuotes(cell) + " is stored as " +
                         amountText(*typed),
                     false});
  return *typed;
}

bool RowReader::isMoney(std::size_t k, std::string_view cell, double value) {
  const std::string_view fault = amountFault(value);
  if (fault.empty()) return true;
  faults_.push_back(std::string(ledger_.kind.categories[k]) + " " + inQuotes(cell) + " is " + std::string(fault));
  return false;
}

}  // namespace hb
