#include "commands/export.h"

#include "commands/escape.h"
#include "commands/money.h"

namespace hb::commands {
namespace {

constexpr const char* kCsvLineEnd = "\r\n";

template <class Each>
void forEachUsedRecord(const Ledger& ledger, Each&& each) {
  for (RecordNumber n = 1; n <= ledger.snapshot.records(); ++n) {
    const RecordView record = ledger.snapshot.record(n);
    if (!record.free()) each(n, record);
  }
}

void addCsvFields(std::string& line, const std::vector<std::string>& fields) {
  for (const std::string& f : fields) {
    if (!line.empty()) line += ',';
    line += csvField(f);
  }
}

std::string jsonNumber(const std::string& text) {
  return text == "nan" || text == "inf" || text == "-inf" ? "null" : text;
}

}  // namespace

std::string exportCsv(const std::vector<const Ledger*>& ledgers) {
  const bool named = ledgers.size() > 1;
  std::string out;
  std::string header;
  if (named) addCsvFields(header, {"ledger"});
  addCsvFields(header, {"record", "year", "month"});
  for (const Ledger* l : ledgers)
    for (std::string_view category : l->kind.categories) addCsvFields(header, {std::string(category)});
  addCsvFields(header, {"total"});
  out += header + kCsvLineEnd;

  std::size_t before = 0;  // the other ledgers' categories ahead of this one's
  for (std::size_t i = 0; i < ledgers.size(); ++i) {
    const Ledger& ledger = *ledgers[i];
    std::size_t after = 0;
    for (std::size_t j = i + 1; j < ledgers.size(); ++j) after += ledgers[j]->kind.categories.size();
    forEachUsedRecord(ledger, [&](RecordNumber n, const RecordView& r) {
      std::string line;
      if (named) addCsvFields(line, {std::string(ledger.kind.name)});
      addCsvFields(line, {std::to_string(n), yearText(r.year()), monthText(r.month())});
      std::string amounts(before, ',');
      for (std::size_t k = 0; k < r.amounts(); ++k) amounts += ',' + amountText(r.amount(k));
      amounts += std::string(after, ',');
      out += line + amounts + ',' + amountText(r.total()) + kCsvLineEnd;
    });
    before += ledger.kind.categories.size();
  }
  return out;
}

std::string exportJson(const std::vector<const Ledger*>& ledgers) {
  std::string out = "{";
  for (std::size_t i = 0; i < ledgers.size(); ++i) {
    const Ledger& ledger = *ledgers[i];
    out += std::string(i > 0 ? "," : "") + "\n  " + jsonString(ledger.kind.name) + ": [";
    bool first = true;
    forEachUsedRecord(ledger, [&](RecordNumber n, const RecordView& r) {
      out += std::string(first ? "" : ",") + "\n    {\"record\": " + std::to_string(n) +
             ", \"year\": " + jsonNumber(yearText(r.year())) + ", \"month\": " + jsonString(monthText(r.month())) +
             ", \"amounts\": {";
      for (std::size_t k = 0; k < r.amounts(); ++k)
        out += std::string(k > 0 ? ", " : "") + jsonString(ledger.kind.categories[k]) + ": " +
               jsonNumber(amountText(r.amount(k)));
      out += "}, \"total\": " + jsonNumber(amountText(r.total())) + "}";
      first = false;
    });
    out += first ? "]" : "\n  ]";
  }
  return out + "\n}\n";
}

}  // namespace hb::commands
