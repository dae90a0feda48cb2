#include "commands/export.h"

#include <charconv>
#include <cmath>

#include "commands/escape.h"
#include "commands/csv_write.h"
#include "commands/ledger_csv.h"
#include "commands/money.h"
#include "commands/wording.h"

namespace hb::commands {
namespace {

// Room for the text of every record, so that a full ledger's text is not
// copied again and again as it grows.
std::size_t expectedSize(const std::vector<const Ledger*>& ledgers, std::size_t perAmount) {
  std::size_t size = 0;
  for (const Ledger* l : ledgers)
    size += static_cast<std::size_t>(l->snapshot.records()) * (l->kind.categories.size() + 4) * perAmount;
  return size;
}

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

std::string exportCsv(const std::vector<const Ledger*>& ledgers) {
  const bool named = ledgers.size() > 1;
  std::string out;
  out.reserve(expectedSize(ledgers, 12));
  std::vector<const LedgerKind*> kinds;
  for (const Ledger* l : ledgers) kinds.push_back(&l->kind);
  CsvLine header(out);
  for (const std::string& column : csvColumns(kinds)) header.field(column);
  header.end();

  std::size_t before = 0;  // the other ledgers' categories ahead of this one's
  for (std::size_t i = 0; i < ledgers.size(); ++i) {
    const Ledger& ledger = *ledgers[i];
    std::size_t after = 0;
    for (std::size_t j = i + 1; j < ledgers.size(); ++j) after += ledgers[j]->kind.categories.size();
    forEachUsedRecord(ledger, [&](RecordNumber n, const RecordView& r) {
      CsvLine row(out);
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
    CsvLine origin(out);
    origin.field(originField(originOf(ledgers.front()->snapshot)));
    origin.end();
  }
  return out;
}

std::string exportJson(const std::vector<const Ledger*>& ledgers) {
  std::string out = "{";
  out.reserve(expectedSize(ledgers, 30));
  for (std::size_t i = 0; i < ledgers.size(); ++i) {
    const Ledger& ledger = *ledgers[i];
    std::vector<std::string> keys;
    for (std::string_view category : ledger.kind.categories) keys.push_back(jsonString(category) + ": ");
    out += i > 0 ? ",\n  " : "\n  ";
    out += jsonString(ledger.kind.name) + ": [";
    bool first = true;
    forEachUsedRecord(ledger, [&](RecordNumber n, const RecordView& r) {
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
    out += first ? "]" : "\n  ]";
  }
  return out + "\n}\n";
}

}  // namespace hb::commands
