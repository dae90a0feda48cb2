#include "commands/export.h"

#include <charconv>
#include <cmath>

#include "commands/escape.h"
#include "commands/csv_write.h"
#include "commands/ledger_csv.h"
#include "commands/money.h"
#include "commands/wording.h"

namespace hb {
namespace {

void appendRecordNumber(std::string& out, RecordNumber n) {
  char digits[8];
  out.append(digits, std::to_chars(digits, digits + sizeof digits, n).ptr);
}

// JSON has no number for what is not finite.
void appendJsonNumber(std::string& out, double value, void (*append)(std::string&, double)) {
  if (std::isfinite(value)) append(out, value);
  else out += "null";
}

}  // namespace

void exportCsv(const std::vector<const Ledger*>& ledgers, Output& output) {
  const bool named = ledgers.size() > 1;
  std::vector<const LedgerKind*> kinds;
  for (const Ledger* l : ledgers) kinds.push_back(&l->kind);
  CsvLine header(output.text());
  for (const std::string& column : csvColumns(kinds)) header.field(column);
  header.end();

  std::size_t before = 0;  // the other ledgers' categories ahead of this one's
  for (std::size_t i = 0; i < ledgers.size(); ++i) {
    const Ledger& ledger = *ledgers[i];
    std::size_t after = 0;
    for (std::size_t j = i + 1; j < ledgers.size(); ++j) after += ledgers[j]->kind.categories.size();
    forEachUsedRecord(ledger, [&](RecordNumber n, const RecordView& r) {
      CsvLine row(output.text());
      if (named) row.field(ledger.kind.name);
      appendRecordNumber(row.next(), n);
      appendYear(row.next(), r.year());
      row.field(monthText(r.month()));
      row.empty(before);
      for (std::size_t k = 0; k < r.amounts(); ++k) appendAmount(row.next(), r.amount(k));
      row.empty(after);
      appendAmount(row.next(), r.total());
      row.end();
    });
    before += ledger.kind.categories.size();
  }
  if (!named) {
    CsvLine origin(output.text());
    origin.field(originField(originOf(ledgers.front()->snapshot)));
    origin.end();
  }
}

void exportJson(const std::vector<const Ledger*>& ledgers, Output& output) {
  output.write("{");
  for (std::size_t i = 0; i < ledgers.size(); ++i) {
    const Ledger& ledger = *ledgers[i];
    std::vector<std::string> keys;
    for (std::string_view category : ledger.kind.categories) keys.push_back(jsonString(category) + ": ");
    output.write(i > 0 ? ",\n  " : "\n  ");
    output.write(jsonString(ledger.kind.name) + ": [");
    bool first = true;
    forEachUsedRecord(ledger, [&](RecordNumber n, const RecordView& r) {
      std::string& out = output.text();
      out += first ? "\n    {\"record\": " : ",\n    {\"record\": ";
      appendRecordNumber(out, n);
      out += ", \"year\": ";
      appendJsonNumber(out, r.year(), appendYear);
      out += ", \"month\": ";
      appendJsonString(out, monthText(r.month()));
      out += ", \"amounts\": {";
      for (std::size_t k = 0; k < r.amounts(); ++k) {
        if (k > 0) out += ", ";
        out += keys[k];
        appendJsonNumber(out, r.amount(k), appendAmount);
      }
      out += "}, \"total\": ";
      appendJsonNumber(out, r.total(), appendAmount);
      out += '}';
      first = false;
    });
    output.write(first ? "]" : "\n  ]");
  }
  output.write("\n}\n");
}

}  // namespace hb
