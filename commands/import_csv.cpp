#include "commands/import_csv.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <limits>

#include "commands/csv_read.h"
#include "commands/csv_write.h"
#include "commands/escape.h"
#include "commands/money.h"
#include "commands/record_verdict.h"
#include "commands/wording.h"
#include "console/number_text.h"
#include "console/posix.h"
#include "console/service_failure.h"

namespace hb {
namespace {

// Ten times the CSV of a full expense ledger.
constexpr std::uint64_t kLargestCsv = 16 * 1024 * 1024;

bool allEmpty(const CsvRow& row) {
  return std::all_of(row.fields.begin(), row.fields.end(), [](std::string_view f) { return f.empty(); });
}

// A value the screens could have stored: a finite single, widened.
std::optional<float> asSingle(double value) {
  if (!std::isfinite(value) || std::fabs(value) > std::numeric_limits<float>::max()) return std::nullopt;
  const auto single = static_cast<float>(value);
  if (static_cast<double>(single) != value) return std::nullopt;
  return single;
}

// Whether a cell holds the text the export wrote for a stored value, told
// from the value the cell gives, without writing the text again. For an
// amount: its value times 100 is rounded as centsOf rounds it, so where it
// lies clear of a half cent from the cell's cents, the distance alone tells.
bool isExportedAmount(std::string_view cell, double stored) {
  const std::optional<Cents> cents = moneyCents(cell);
  if (!cents) return !centsOf(stored) && cell == amountText(stored);
  const double off = std::fabs(stored * 100 - static_cast<double>(*cents));
  if (off < 0.49) return true;
  if (!(off <= 0.51)) return false;
  return centsOf(stored) == cents;
}

// A whole year of up to seven digits is written in its digits, as the plain
// number form shows it.
bool isExportedYear(std::string_view cell, double stored) {
  if (stored != std::trunc(stored) || std::fabs(stored) >= 1e7) {
    std::string text;
    appendYear(text, stored);
    return cell == text;
  }
  const bool negative = cell.starts_with('-');
  const std::string_view digits = negative ? cell.substr(1) : cell;
  if (digits.empty() || !std::isdigit(static_cast<unsigned char>(digits.front())) ||
      (digits.front() == '0' && digits.size() > 1))
    return false;
  int year = 0;
  const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), year);
  return error == std::errc() && end == digits.data() + digits.size() && (negative ? -year : year) == stored &&
         !(negative && year == 0);
}

bool isExportedMonth(std::string_view cell, const MonthName& month) {
  const std::string_view word = month.word();
  const bool plain =
      std::all_of(word.begin(), word.end(), [](char c) { return c >= 0x20 && c < 0x7F && c != '\\'; });
  return plain ? cell == word : cell == monthText(month);
}

// What a single holds of a typed value, when it is not what was typed: its
// cents as the screens show them differ, or for a value that has none, its
// digits.
bool isInexact(double typed, float single) {
  const auto typedCents = centsOf(typed), singleCents = centsOf(single);
  if (typedCents && singleCents) return typedCents != singleCents;
  return typed != static_cast<double>(single);
}

// One data row read against the record it was exported from, if any.
class RowReader {
 public:
  RowReader(const CsvRow& row, const Ledger& ledger) : row_(row), ledger_(ledger) {}

  // The record column, which orders the months; none when it is empty.
  std::optional<RecordNumber> order() {
    const std::string_view cell = trimmed(row_.fields[kRecordColumn]);
    if (cell.empty()) return std::nullopt;
    int n = 0;
    const auto [end, error] = std::from_chars(cell.data(), cell.data() + cell.size(), n);
    if (error == std::errc() && end == cell.data() + cell.size() && n >= 1 && n <= kMaxRecords &&
        std::isdigit(static_cast<unsigned char>(cell.front()))) {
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

  ImportedMonth month() {
    ImportedMonth m{row_.line, stored_, MonthEntry{}, std::nullopt, {}};
    m.entry.year = year();
    m.entry.month = monthName();
    m.entry.amounts.reserve(ledger_.kind.categories.size());
    for (std::size_t k = 0; k < ledger_.kind.categories.size(); ++k) m.entry.amounts.push_back(amount(k, m.inexact));
    m.entry.total = monthTotal(ledger_.kind.layout, m.entry.amounts);
    const std::string_view given = row_.fields.back();
    if (auto total = keptTotal(given, m.entry.total)) m.entry.total = *total;
    else if (!agreesWith(given, m.entry.total)) m.replacedTotal = std::string(given);
    return m;
  }

  std::vector<std::string>& faults() { return faults_; }

 private:
  // The record, looked up once for all the row's cells.
  const std::optional<RecordView>& stored() const { return view_; }

  float year() {
    const std::string_view cell = row_.fields[kYearColumn];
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
    if (const auto& r = stored(); r && isExportedMonth(cell, r->month())) return r->month();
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
  float amount(std::size_t k, std::vector<std::string>& inexact) {
    const std::string_view cell = row_.fields[kFirstAmountColumn + k];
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
      inexact.push_back(std::string(ledger_.kind.categories[k]) + " " + inQuotes(cell) + " is stored as " +
                        amountText(*typed));
    return *typed;
  }

  bool isMoney(std::size_t k, std::string_view cell, double value) {
    const std::string_view fault = amountFault(value);
    if (fault.empty()) return true;
    faults_.push_back(std::string(ledger_.kind.categories[k]) + " " + inQuotes(cell) + " is " + std::string(fault));
    return false;
  }

  // The stored total, when its cell is as exported and it has the cents of
  // the total worked out: a total another program added up in another
  // order comes back as it was, as its amounts do.
  std::optional<float> keptTotal(std::string_view given, float workedOut) const {
    const auto& r = stored();
    if (!r || !isExportedAmount(given, r->total())) return std::nullopt;
    const auto total = asSingle(r->total());
    if (!total) return std::nullopt;
    const std::optional<Cents> cents = centsOf(*total);
    if (!cents || cents != centsOf(workedOut)) return std::nullopt;
    return total;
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
};

std::string joined(const std::vector<std::string>& parts) {
  std::string text;
  for (const std::string& part : parts) {
    if (!text.empty()) text += "; ";
    text += part;
  }
  return text;
}

class ImportReader {
 public:
  explicit ImportReader(const Ledger& ledger) : ledger_(ledger), columns_(csvColumns(ledger.kind).size()) {}

  ImportedLedger read(std::string_view csv) {
    CsvReader reader(csv);
    CsvRow row;
    if (!reader.next(row)) return refused(1, "no header: the file is empty");
    if (std::string fault = headerFault(row, ledger_.kind); !fault.empty()) return refused(1, fault);
    const auto lines = static_cast<std::size_t>(std::count(csv.begin(), csv.end(), '\n'));
    out_.months.reserve(lines);
    orders_.reserve(lines);
    while (reader.next(row)) {
      if (allEmpty(row)) continue;
      if (std::string fault = rowFault(row); !fault.empty()) out_.bad.push_back({row.line, fault});
      else if (trimmed(row.fields.front()).starts_with(kOriginMark)) readOrigin(row);
      else readMonth(row);
    }
    if (out_.months.size() > static_cast<std::size_t>(kMaxRecords))
      out_.bad.push_back({out_.months[kMaxRecords].line, "the 10001st month: a ledger holds 10000 at most"});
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
    ImportedMonth month = reader.month();
    if (!reader.faults().empty()) out_.bad.push_back({row.line, joined(reader.faults())});
    orders_.push_back(order);
    out_.months.push_back(std::move(month));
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
    std::vector<ImportedMonth> sorted;
    sorted.reserve(index.size());
    for (std::size_t i : index) sorted.push_back(std::move(out_.months[i]));
    out_.months = std::move(sorted);
  }

  const Ledger& ledger_;
  const std::size_t columns_;
  ImportedLedger out_;
  std::vector<std::optional<RecordNumber>> orders_;  // the record column of each month, by line
  // The line that gives each record number, 0 for none yet.
  std::vector<std::size_t> lineOfRecord_ = std::vector<std::size_t>(kMaxRecords + 1, 0);
};

}  // namespace

std::string readImportFile(const std::filesystem::path& path) {
  const std::string name = printable(path.string());
  // Non-blocking, so that a FIFO given as the file cannot hang the open.
  const FileDescriptor fd = openFile(path.c_str(), O_RDONLY | O_NOCTTY | O_NONBLOCK);
  if (!fd) failWithErrno(name, "cannot read", errno);
  // One byte past the largest is enough to know the file is too long.
  const FileRead read = readRegularFile(fd.get(), kLargestCsv + 1);
  if (read.error != 0) failWithErrno(name, "cannot read", read.error);
  if (!read.regular) throw ServiceFailure(name + ": cannot read: not a regular file");
  if (read.bytes.size() > kLargestCsv)
    throw ServiceFailure(name + ": " + std::to_string(std::max<std::uint64_t>(read.length, read.bytes.size())) +
                         " bytes is more than the CSV of a full ledger: nothing was imported");
  return std::string(read.bytes.begin(), read.bytes.end());
}

ImportedLedger readImport(std::string_view csv, const Ledger& ledger) { return ImportReader(ledger).read(csv); }

void sortByCalendar(ImportedLedger& imported) {
  auto key = [](const ImportedMonth& m) { return std::pair(m.entry.year, monthIndex(m.entry.month).value_or(kMonths)); };
  std::stable_sort(imported.months.begin(), imported.months.end(),
                   [&](const ImportedMonth& a, const ImportedMonth& b) { return key(a) < key(b); });
}

std::vector<MonthEntry> entriesOf(const ImportedLedger& imported) {
  std::vector<MonthEntry> entries;
  entries.reserve(imported.months.size());
  for (const ImportedMonth& month : imported.months) entries.push_back(month.entry);
  return entries;
}

}  // namespace hb
