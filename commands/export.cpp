#include "commands/export.h"

#include <algorithm>
#include <charconv>
#include <cmath>

#include "commands/escape.h"
#include "commands/csv_write.h"
#include "commands/ledger_csv.h"
#include "commands/money.h"
#include "commands/record_text.h"
#include "commands/wording.h"

namespace hb {
namespace {

// The most amounts a record of either ledger holds, and the longest name
// of a category.
constexpr std::size_t kMostAmounts = std::max(std::size(kIncomeAmounts), std::size(kExpenseAmounts));
constexpr std::size_t kLongestCategory = [] {
  std::size_t longest = 0;
  for (std::string_view name : kIncomeCategories) longest = std::max(longest, name.size());
  for (std::string_view name : kExpenseCategories) longest = std::max(longest, name.size());
  return longest;
}();

// A month field's text in CSV or JSON, quoted, escaped and with its quotes
// doubled at the most.
constexpr std::size_t kMonthRoom = 2 + 2 * 4 * MonthName::kLength;

// The most a record takes in either format: its names, year, month, every
// amount and the total at their longest, and what lies between them.
constexpr std::size_t kRecordBytes =
    256 + kYearRoom + kMonthRoom + (kMostAmounts + 1) * (kAmountRoom + kLongestCategory + 16);
static_assert(kRecordBytes <= RecordText::kRecordRoom);

// A month word as it is, between the format's quotes where it has them;
// any other month field as monthText has it, quoted by the format's rule.
void putMonth(RecordText& text, const MonthName& month, std::string_view quote,
              std::string (*quoted)(std::string_view)) {
  if (!monthIndex(month)) {
    text.put(quoted(monthText(month)));
    return;
  }
  text.put(quote);
  text.put(month.word());
  text.put(quote);
}

// JSON has no number for what is not finite.
void putJsonNumber(RecordText& text, double value, char* (*write)(char*, double)) {
  if (std::isfinite(value)) text.put(write, value);
  else text.put("null");
}

}  // namespace

void exportCsv(const std::vector<const Ledger*>& ledgers, Output& output) {
  const bool named = ledgers.size() > 1;
  std::vector<const LedgerKind*> kinds;
  for (const Ledger* l : ledgers) kinds.push_back(&l->kind);
  std::string headerLine;
  CsvLine header(headerLine);
  for (const std::string& column : csvColumns(kinds)) header.field(column);
  header.end();
  output.write(headerLine);

  // Of the one ledger's records, taken as they pass: a held ledger is read
  // once.
  Fingerprint fingerprint(ledgers.front()->snapshot.fileLength());
  std::size_t before = 0;  // the other ledgers' categories ahead of this one's
  for (std::size_t i = 0; i < ledgers.size(); ++i) {
    const Ledger& ledger = *ledgers[i];
    std::size_t after = 0;
    for (std::size_t j = i + 1; j < ledgers.size(); ++j) after += ledgers[j]->kind.categories.size();
    // The ledger's name and the empty fields around its categories, as
    // CsvLine writes them.
    const ShortText name(named ? csvField(ledger.kind.name) + "," : "");
    const ShortText emptyBefore(std::string(before, ',')), emptyAfter(std::string(after, ','));
    forEachUsedRecord(ledger, [&](RecordNumber n, const RecordView& r) {
      putRecord(output, [&](RecordText& row) {
        row.put(name);
        row.putNumber(n);
        row.put(',');
        row.put(putYear, r.year());
        row.put(',');
        putMonth(row, r.month(), "", csvField);
        row.put(emptyBefore);
        for (std::size_t k = 0; k < r.amounts(); ++k) {
          row.put(',');
          row.put(putAmount, r.amount(k));
        }
        row.put(emptyAfter);
        row.put(',');
        row.put(putAmount, r.total());
        row.put(kCsvLineEnd);
      });
    }, [&](std::span<const std::uint8_t> window) {
      if (!named) fingerprint.add(window);
    });
    before += ledger.kind.categories.size();
  }
  if (!named) {
    std::string originLine;
    CsvLine origin(originLine);
    origin.field(originField(originOf(ledgers.front()->snapshot, fingerprint)));
    origin.end();
    output.write(originLine);
  }
}

void exportJson(const std::vector<const Ledger*>& ledgers, Output& output) {
  output.write("{");
  for (std::size_t i = 0; i < ledgers.size(); ++i) {
    const Ledger& ledger = *ledgers[i];
    // Each amount's key with what goes before it, made once a ledger: the
    // first after the brace, every other after a comma.
    std::vector<ShortText> keys;
    for (std::string_view category : ledger.kind.categories)
      keys.emplace_back((keys.empty() ? "" : ", ") + jsonString(category) + ": ");
    output.write(i > 0 ? ",\n  " : "\n  ");
    output.write(jsonString(ledger.kind.name) + ": [");
    bool first = true;
    forEachUsedRecord(ledger, [&](RecordNumber n, const RecordView& r) {
      putRecord(output, [&](RecordText& record) {
        record.put(first ? "\n    {\"record\": " : ",\n    {\"record\": ");
        record.putNumber(n);
        record.put(", \"year\": ");
        putJsonNumber(record, r.year(), putYear);
        record.put(", \"month\": ");
        putMonth(record, r.month(), "\"", jsonString);
        record.put(", \"amounts\": {");
        for (std::size_t k = 0; k < r.amounts(); ++k) {
          record.put(keys[k]);
          putJsonNumber(record, r.amount(k), putAmount);
        }
        record.put("}, \"total\": ");
        putJsonNumber(record, r.total(), putAmount);
        record.put('}');
      });
      first = false;
    });
    output.write(first ? "]" : "\n  ]");
  }
  output.write("\n}\n");
}

}  // namespace hb
