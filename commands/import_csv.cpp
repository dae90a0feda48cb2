#include "commands/import_csv.h"

#include <algorithm>
#include <cmath>

#include "commands/csv_read.h"
#include "commands/escape.h"
#include "commands/exported_row.h"
#include "commands/import_row.h"
#include "commands/wording.h"
#include "records/ledger_layouts.h"

namespace hb {
namespace {

bool allEmpty(const CsvRow& row) {
  return std::all_of(row.fields.begin(), row.fields.end(), [](std::string_view f) { return f.empty(); });
}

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
    for (;;) {
      readExportedRows(reader);
      if (!reader.next(row)) break;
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
    if (full()) {
      if (lineOfTooMany_ == 0) lineOfTooMany_ = row.line;
      return;
    }
    addMonth(row.line, order, reader.record(), reader.storedMonth());
  }

  // The usual rows, as exported for a record in use and its number's
  // first, read straight from the CSV's bytes (readExportedRow) while they
  // come, with the layout known when compiled; the row after them is left
  // to readMonth, which reads every other.
  void readExportedRows(CsvReader& reader) {
    withLayoutKnown(layout_, [&]<const RecordLayout& Layout>() {
      while (readExported<Layout>(reader)) {
      }
    });
  }

  template <const RecordLayout& Layout>
  bool readExported(CsvReader& reader) {
    if (full()) return false;
    const std::string_view text = reader.ahead(kRoom<Layout>);
    if (text.size() < kRoom<Layout>) return false;
    const ExportedRow row = readExportedRow<Layout>(text.data(), ledger_.snapshot, lastYear_);
    if (row.length == 0 || lineOfRecord_[row.record] != 0) return false;
    const std::size_t line = reader.line();
    reader.passRow(row.length);
    lineOfRecord_[row.record] = line;
    orders_.push_back(row.record);
    out_.months.push_back({line, row.record});
    keepRecord<Layout>(ledger_.snapshot.record(row.record));
    return true;
  }
  template <const RecordLayout& Layout>
  static constexpr std::size_t kRoom = exportedRowRoom(Layout);

  bool full() const { return out_.months.size() == static_cast<std::size_t>(kMaxRecords); }

  void addMonth(std::size_t line, std::optional<RecordNumber> order, std::optional<RecordNumber> record,
                std::optional<std::span<const std::uint8_t>> stored) {
    orders_.push_back(order);
    out_.months.push_back({line, record});
    keepMonth(stored);
  }

  // A month whose values are all those of the record, the usual case: held
  // as it is when it is the record in its place and as setMonth writes it;
  // any other is made as every month is.
  template <const RecordLayout& Layout>
  void keepRecord(const RecordView& record) {
    const std::span<const std::uint8_t> stored = record.bytes();
    if (out_.unchanged) {
      const std::size_t at = out_.unchanged->size();
      const std::span<const std::uint8_t> old = ledger_.snapshot.bytes();
      if (stored.data() == old.data() + at && isAsSet<Layout>(stored.data())) {
        out_.unchanged = old.first(at + Layout.length);
        return;
      }
    }
    keptMonth(record, entry_);
    keepMonth(stored);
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
  ExportedYear lastYear_;  // of the usual row read last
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
