#include "commands/import_csv.h"

#include <algorithm>
#include <cmath>

#include "commands/csv_read.h"
#include "commands/csv_write.h"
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

// The year of one to four digits with no zero first, as the export writes
// a year from 1 to 9999; 0 for any other cell.
int yearDigits(std::string_view cell) {
  if (cell.empty() || cell.size() > 4 || cell.front() == '0') return 0;
  const int n = digitsValue(cell);
  return n < 0 ? 0 : n;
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

bool allEmpty(const CsvRow& row) {
  return std::all_of(row.fields.begin(), row.fields.end(), [](std::string_view f) { return f.empty(); });
}

// One data row read against the record it was exported from, if any.
class RowReader {
 public:
  RowReader(const CsvRow& row, const Ledger& ledger) : row_(row), ledger_(ledger) {}

  // The record column, which orders the months; none when it is empty.
  std::optional<RecordNumber> order() {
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

  // The row's values into entry, and what became of its cells into notes.
  void month(MonthEntry& entry, std::vector<CellNote>& notes) {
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

  float year() {
    const std::string_view cell = row_.fields[kYearColumn];
    // The usual cell, a year from 1 to 9999 as exported, told at once: such
    // a year has no fault, and a single holds it.
    if (const auto& r = stored())
      if (const int digits = yearDigits(cell); digits != 0 && digits == r->year()) return static_cast<float>(digits);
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

  MonthName monthName() {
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
  float amount(std::size_t k, std::vector<CellNote>& notes) {
    const std::string_view cell = row_.fields[kFirstAmountColumn + k];
    if (const auto& r = stored())
      if (const auto kept = keptCents(cell, r->amount(k))) return *kept;
    return changedAmount(k, cell, notes);
  }

  // Out of the loop over the amounts, which then keeps its place in
  // registers: most cells are kept.
  [[gnu::noinline]] float changedAmount(std::size_t k, std::string_view cell, std::vector<CellNote>& notes) {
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

  bool isMoney(std::size_t k, std::string_view cell, double value) {
    const std::string_view fault = amountFault(value);
    if (fault.empty()) return true;
    faults_.push_back(std::string(ledger_.kind.categories[k]) + " " + inQuotes(cell) + " is " + std::string(fault));
    return false;
  }

  static std::string replacedTotal(std::string_view given, float sum) {
    return given.empty() ? "no total: the sum of its amounts, " + amountText(sum) + ", is taken"
                         : "total " + inQuotes(given) + " is replaced by the sum of its amounts, " + amountText(sum);
  }

  // The same cents as the total worked out; an empty total is replaced.
  static bool agreesWith(std::string_view given, float total) {
    if (trimmed(given).empty()) return false;
    const auto typed = parseTypedNumber(given);
    return typed && centsOf(*typed) && centsOf(*typed) == centsOf(total);
  }

  const CsvRow& row_;
  const Ledger& ledger_;
  std::optional<RecordNumber> stored_;
  std::optional<RecordView> view_;
  std::vector<std::string> faults_;
  bool asStored_ = false;
};

std::string joined(const std::vector<std::string>& parts) {
  std::string text;
  for (const std::string& part : parts) {
    if (!text.empty()) text += "; ";
    text += part;
  }
  return text;
}

// The new ledger's bytes made, from the old ledger's while they are those.
void makeRecords(ImportedLedger& imported, std::size_t room = 0) {
  if (!imported.unchanged) return;
  imported.records.reserve(std::max(room, imported.unchanged->size()));
  imported.records.assign(imported.unchanged->begin(), imported.unchanged->end());
  imported.unchanged.reset();
}

// Month i of the new ledger becomes month index[i] of the ledger as it was,
// in place: each cycle of the order is followed round with one record and
// one month held aside.
void reorder(ImportedLedger& imported, const RecordLayout& layout, std::vector<std::size_t> index) {
  if (std::is_sorted(index.begin(), index.end())) return;
  makeRecords(imported);
  const std::size_t length = layout.length;
  std::vector<std::uint8_t> aside(length);
  const auto recordAt = [&](std::size_t i) { return imported.records.begin() + static_cast<std::ptrdiff_t>(i * length); };
  for (std::size_t start = 0; start < index.size(); ++start) {
    if (index[start] == start) continue;
    std::copy_n(recordAt(start), length, aside.begin());
    const ImportedMonth month = imported.months[start];
    std::size_t to = start;
    while (index[to] != start) {
      const std::size_t from = index[to];
      std::copy_n(recordAt(from), length, recordAt(to));
      imported.months[to] = imported.months[from];
      index[to] = to;
      to = from;
    }
    std::copy_n(aside.begin(), length, recordAt(to));
    imported.months[to] = month;
    index[to] = to;
  }
}

// A new ledger mostly holds about the months of the old: room for those
// and a quarter more, which costs memory only once it is written; never
// more than a ledger holds.
std::size_t expectedMonths(const Ledger& ledger) {
  const std::size_t before = static_cast<std::size_t>(ledger.snapshot.records());
  return std::min<std::size_t>(kMaxRecords, before + before / 4 + 16);
}

class ImportReader {
 public:
  explicit ImportReader(const Ledger& ledger)
      : ledger_(ledger), layout_(ledger.kind.layout), columns_(csvColumns(ledger.kind).size()),
        record_(layout_.length) {}

  ImportedLedger read(CsvReader& reader) {
    CsvRow row;
    if (!reader.next(row)) return refused(1, "no header: the file is empty");
    if (std::string fault = headerFault(row, ledger_.kind); !fault.empty()) return refused(1, fault);
    const std::size_t expected = expectedMonths(ledger_);
    out_.months.reserve(expected);
    out_.unchanged = ledger_.snapshot.bytes().first(0);
    orders_.reserve(expected);
    while (reader.next(row)) {
      if (allEmpty(row)) continue;
      if (std::string fault = rowFault(row); !fault.empty()) out_.bad.push_back({row.line, fault});
      else if (trimmed(row.fields.front()).starts_with(kOriginMark)) readOrigin(row);
      else readMonth(row);
    }
    if (lineOfTooMany_ != 0) out_.bad.push_back({lineOfTooMany_, "the 10001st month: a ledger holds 10000 at most"});
    std::sort(out_.bad.begin(), out_.bad.end(), [](const BadRow& a, const BadRow& b) { return a.line < b.line; });
    putInOrder();
    return std::move(out_);
  }

 private:
  ImportedLedger refused(std::size_t line, std::string what) {
    out_.bad.push_back({line, std::move(what)});
    return std::move(out_);
  }

  std::string rowFault(const CsvRow& row) const {
    if (!row.fault.empty()) return row.fault;
    if (row.fields.size() == columns_ || trimmed(row.fields.front()).starts_with(kOriginMark)) return "";
    return std::to_string(row.fields.size()) + (row.fields.size() == 1 ? " field" : " fields") + " where the header has " +
           std::to_string(columns_);
  }

  // A spreadsheet may give the row as many fields as the others, empty.
  void readOrigin(const CsvRow& row) {
    const auto origin = readOriginField(trimmed(row.fields.front()));
    const bool alone = std::all_of(row.fields.begin() + 1, row.fields.end(), [](const auto& f) { return f.empty(); });
    if (!origin || !alone)
      out_.bad.push_back({row.line, "a row that begins with # names the file the CSV was made from, as the "
                                    "export writes it, and this one does not"});
    else if (out_.origin)
      out_.bad.push_back({row.line, "a second row that names the file the CSV was made from"});
    else if (origin->fileName != ledger_.fileName())
      out_.bad.push_back({row.line, "made from " + inQuotes(origin->fileName) + ", not " +
                                        std::string(ledger_.fileName())});
    else
      out_.origin = origin;
  }

  // Each month goes into the new ledger's bytes as it is read. Past the
  // 10000th, which refuses the CSV, the rows are only checked.
  void readMonth(const CsvRow& row) {
    RowReader reader(row, ledger_);
    const std::optional<RecordNumber> order = reader.order();
    if (order) {
      std::size_t& first = lineOfRecord_[*order];
      if (first != 0)
        reader.faults().push_back("record " + std::to_string(*order) + " is on line " + std::to_string(first) +
                                  " too (leave it empty for a new month)");
      else
        first = row.line;
    }
    reader.month(entry_, out_.notes);
    if (!reader.faults().empty()) out_.bad.push_back({row.line, joined(reader.faults())});
    if (out_.months.size() == static_cast<std::size_t>(kMaxRecords)) {
      if (lineOfTooMany_ == 0) lineOfTooMany_ = row.line;
      return;
    }
    orders_.push_back(order);
    out_.months.push_back({row.line, reader.record()});
    keepMonth(reader.storedMonth());
  }

  // The month is told against the old ledger's record in its place without
  // making its bytes, and they are made only once one differs. A month
  // whose values are all those of that very record, the usual case, holds
  // its bytes when they are as setMonth writes them.
  void keepMonth(std::optional<std::span<const std::uint8_t>> stored) {
    if (out_.unchanged) {
      const std::span<const std::uint8_t> old = ledger_.snapshot.bytes();
      const std::size_t at = out_.unchanged->size();
      const auto holds = [&](std::span<const std::uint8_t> record) {
        return stored && stored->data() == record.data() ? isAsSet(record, layout_) : holdsMonth(record, layout_, entry_);
      };
      if (at + layout_.length <= old.size() && holds(old.subspan(at, layout_.length))) {
        out_.unchanged = old.first(at + layout_.length);
        return;
      }
      makeRecords(out_, expectedMonths(ledger_) * layout_.length);
    }
    setMonth(record_, layout_, entry_);
    out_.records.insert(out_.records.end(), record_.bytes().begin(), record_.bytes().end());
  }

  // By the record column, those without one after the others in the order
  // of their lines.
  void putInOrder() {
    auto byOrder = [](const auto& a, const auto& b) { return a.value_or(kMaxRecords + 1) < b.value_or(kMaxRecords + 1); };
    if (std::is_sorted(orders_.begin(), orders_.end(), byOrder)) return;
    std::vector<std::size_t> index(out_.months.size());
    for (std::size_t i = 0; i < index.size(); ++i) index[i] = i;
    auto key = [&](std::size_t i) { return orders_[i].value_or(kMaxRecords + 1); };
    std::stable_sort(index.begin(), index.end(), [&](std::size_t a, std::size_t b) { return key(a) < key(b); });
    reorder(out_, layout_, std::move(index));
  }

  const Ledger& ledger_;
  const RecordLayout& layout_;
  const std::size_t columns_;
  ImportedLedger out_;
  std::vector<std::optional<RecordNumber>> orders_;  // the record column of each month, by line
  // The line that gives each record number, 0 for none yet.
  std::vector<std::size_t> lineOfRecord_ = std::vector<std::size_t>(kMaxRecords + 1, 0);
  std::size_t lineOfTooMany_ = 0;  // of the 10001st month
  // Room for one row's month, kept from row to row.
  MonthEntry entry_;
  RecordBuffer record_;
};

}  // namespace

ImportedLedger readImport(CsvReader& csv, const Ledger& ledger) { return ImportReader(ledger).read(csv); }

ImportedLedger readImport(std::string_view csv, const Ledger& ledger) {
  CsvReader reader(csv);
  return readImport(reader, ledger);
}

void sortByCalendar(ImportedLedger& imported, const RecordLayout& layout) {
  std::vector<std::pair<double, std::size_t>> keys;
  keys.reserve(imported.months.size());
  for (std::size_t i = 0; i < imported.months.size(); ++i) {
    const RecordView month = imported.record(i, layout);
    keys.emplace_back(month.year(), monthIndex(month.month()).value_or(kMonths));
  }
  std::vector<std::size_t> index(keys.size());
  for (std::size_t i = 0; i < index.size(); ++i) index[i] = i;
  std::stable_sort(index.begin(), index.end(), [&](std::size_t a, std::size_t b) { return keys[a] < keys[b]; });
  reorder(imported, layout, std::move(index));
}

}  // namespace hb
