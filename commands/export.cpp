#include "commands/export.h"

#include <charconv>
#include <cmath>

#include "commands/escape.h"
#include "commands/fingerprint.h"
#include "commands/money.h"

namespace hb::commands {
namespace {

constexpr const char* kCsvLineEnd = "\r\n";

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
  if (named) out += "ledger,";
  out += "record,year,month";
  for (const Ledger* l : ledgers)
    for (std::string_view category : l->kind.categories) {
      out += ',';
      appendCsvField(out, category);
    }
  out += ",total";
  out += kCsvLineEnd;

  std::size_t before = 0;  // the other ledgers' categories ahead of this one's
  for (std::size_t i = 0; i < ledgers.size(); ++i) {
    const Ledger& ledger = *ledgers[i];
    std::size_t after = 0;
    for (std::size_t j = i + 1; j < ledgers.size(); ++j) after += ledgers[j]->kind.categories.size();
    forEachUsedRecord(ledger, [&](RecordNumber n, const RecordView& r) {
      if (named) {
        out += ledger.kind.name;
        out += ',';
      }
      appendRecordNumber(out, n);
      out += ',';
      appendYear(out, r.year());
      out += ',';
      appendCsvField(out, monthText(r.month()));
      out.append(before, ',');
      for (std::size_t k = 0; k < r.amounts(); ++k) {
        out += ',';
        appendAmount(out, r.amount(k));
      }
      out.append(after, ',');
      out += ',';
      appendAmount(out, r.total());
      out += kCsvLineEnd;
    });
    before += ledger.kind.categories.size();
  }
  if (!named) {
    appendCsvField(out, originField(originOf(ledgers.front()->snapshot)));
    out += kCsvLineEnd;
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
