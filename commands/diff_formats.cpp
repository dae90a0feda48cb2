/*
 * Renders the comparisons as text, CSV or JSON, each built whole in a string and returned. All
 * three walk the comparisons, then the months of each, then the month's amounts by an index k,
 * where the k one past the last category stands for the total. valueOf and categoryName both
 * follow that convention, so a loop over k has to run up to and including the category count to
 * show the total. The LedgerComparison only points at its ledgers, which must outlive the call.
 */
#include "commands/diff_formats.h"

#include <algorithm>
#include <bit>
#include <cmath>

#include "commands/csv_write.h"
#include "commands/escape.h"
#include "commands/money.h"
#include "commands/wording.h"

namespace hb {
namespace {

constexpr std::size_t kNameWidth = 18;
constexpr std::size_t kAmountWidth = 14;

const char* whereWord(Where w) {
  switch (w) {
    case Where::OnlyHere: return "here";
    case Where::OnlyThere: return "there";
    case Where::Differ: return "differs";
  }
  return "";
}

// Text already at the width or beyond comes back whole, never cut, which also keeps the unsigned
// subtraction below from wrapping. A 5-character amount in a width of 14 gets 9 blanks, in front
// when right is set.
std::string padded(std::string text, std::size_t width, bool right) {
  if (text.size() >= width) return text;
  const std::string blanks(width - text.size(), ' ');
  return right ? blanks + text : text + blanks;
}

// The value of amount k (the total for k past the amounts) of the month's
// first record on a side; none when the side has no record of it.
std::optional<double> valueOf(const Ledger& ledger, const std::vector<RecordNumber>& records, std::size_t k) {
  if (records.empty()) return std::nullopt;
  const RecordView r = ledger.snapshot.record(records.front());
  // With 5 amounts, k = 4 is the last of them and k = 5 the total.
  return k < r.amounts() ? r.amount(k) : r.total();
}

std::string valueText(std::optional<double> value) { return value ? amountText(*value) : "-"; }

std::string categoryName(const Ledger& ledger, std::size_t k) {
  return k < ledger.kind.categories.size() ? std::string(ledger.kind.categories[k]) : "total";
}

// Commas between the numbers and "and" before the last: 3, 4 and 7. The test for i == 0 comes
// first, so a single record gets no separator.
std::string recordList(const std::vector<RecordNumber>& records) {
  std::string out;
  for (std::size_t i = 0; i < records.size(); ++i)
    out += (i == 0 ? "" : i + 1 == records.size() ? " and " : ", ") + std::to_string(records[i]);
  return out;
}

// JSON has no NaN or infinity, so a value that is not finite is written as null, just like a
// missing one.
void appendJsonValue(std::string& out, std::optional<double> value) {
  if (value && std::isfinite(*value)) appendAmount(out, *value);
  else out += "null";
}

// A side without the month is null as a whole, not an object of nulls, so a reader can tell it
// from a recorded amount that is not finite. The amounts are those of the first record; a
// "records" count above 1 tells that there are more.
void appendJsonSide(std::string& out, const Ledger& ledger, const std::vector<RecordNumber>& records) {
  if (records.empty()) {
    out += "null";
    return;
  }
  out += "{\"amounts\": [";
  const std::size_t amounts = ledger.kind.categories.size();
  for (std::size_t k = 0; k < amounts; ++k) {
    if (k > 0) out += ", ";
    appendJsonValue(out, valueOf(ledger, records, k));
  }
  out += "], \"total\": ";
  // Asking for the k just past the categories gives the total.
  appendJsonValue(out, valueOf(ledger, records, amounts));
  out += ", \"records\": " + std::to_string(records.size()) + "}";
}

std::string summaryLine(const LedgerComparison& c) {
  std::size_t counts[3] = {0, 0, 0};
  // The index is the enumerator's value, so the wording below needs OnlyHere, OnlyThere and Differ
  // to be 0, 1 and 2.
  for (const MonthDifference& d : c.differences) ++counts[static_cast<int>(d.where)];
  const std::string pair = std::string(c.here->fileName()) + " and " + c.there->name;
  if (c.differences.empty()) return pair + ": the same months\n";
  return pair + ": " + counted(counts[0], "month") + " only here, " + std::to_string(counts[1]) + " only there, " +
         std::to_string(counts[2]) + " in both but differing\n";
}

}  // namespace

std::string sideBySide(const LedgerComparison& c, const MonthDifference& d) {
  const Ledger& there = c.there->ledger;
  std::string out = "  " + padded("", kNameWidth, false) + padded("here", kAmountWidth, true) +
                    padded("there", kAmountWidth, true) + "\n";
  for (std::size_t k = 0; k <= c.here->kind.categories.size(); ++k) {
    // Record numbers mean something only in their own ledger: d.here goes with c.here, d.there
    // with the other one.
    const std::optional<double> mine = valueOf(*c.here, d.here, k), theirs = valueOf(there, d.there, k);
    // Compares bits, not values, so 0.0 and -0.0 count as different and two NaNs with the same
    // bits as equal. A side without the month gets no mark on its lines.
    const bool differs = mine && theirs && std::bit_cast<std::uint64_t>(*mine) != std::bit_cast<std::uint64_t>(*theirs);
    out += "  " + padded(categoryName(*c.here, k), kNameWidth, false) + padded(valueText(mine), kAmountWidth, true) +
           padded(valueText(theirs), kAmountWidth, true) + (differs ? "  *" : "") + "\n";
  }
  return out;
}

// The table above it shows only each side's first record, so this names the numbers of them all.
std::string twiceText(const LedgerComparison& c, const MonthDifference& d) {
  std::string out;
  const std::string month = monthKeyText(d.key);
  if (d.here.size() > 1) out += month + " is recorded twice here (records " + recordList(d.here) + ")\n";
  if (d.there.size() > 1) out += month + " is recorded twice in " + c.there->name + " (records " + recordList(d.there) + ")\n";
  return out;
}

std::string diffText(const std::vector<LedgerComparison>& comparisons) {
  std::string out;
  for (const LedgerComparison& c : comparisons) {
    for (const MonthDifference& d : c.differences) {
      const char* where = d.where == Where::OnlyHere    ? "only here"
                          : d.where == Where::OnlyThere ? "only there"
                                                        : "in both, differing";
      out += std::string(c.here->fileName()) + ": " + monthKeyText(d.key) + " " + where + "\n";
      out += sideBySide(c, d);
      out += twiceText(c, d);
    }
    // Written for every comparison, so ledgers without a difference still get a line.
    out += summaryLine(c);
  }
  return out;
}

// One row for each amount and one for the total: a month of a ledger with 5 categories takes 6
// rows.
std::string diffCsv(const std::vector<LedgerComparison>& comparisons) {
  std::string out;
  CsvLine header(out);
  for (const char* column : {"ledger", "year", "month", "where", "amount", "here", "there"}) header.field(column);
  header.end();
  for (const LedgerComparison& c : comparisons)
    for (const MonthDifference& d : c.differences)
      for (std::size_t k = 0; k <= c.here->kind.categories.size(); ++k) {
        // A new CsvLine for each row, since end() does not reset first_: one used again would
        // start its next row with a comma.
        CsvLine row(out);
        row.field(c.here->kind.name);
        row.field(yearText(d.key.year));
        // key.month counts from 0 and the code from 1, so 2 becomes "3", which is MARCH. The
        // result is used unchecked, so the key must hold a real month.
        row.field(MonthName::fromCode(std::to_string(d.key.month + 1))->word());
        row.field(whereWord(d.where));
        row.field(categoryName(*c.here, k));
        const std::optional<double> mine = valueOf(*c.here, d.here, k), theirs = valueOf(c.there->ledger, d.there, k);
        // A side without the month leaves the field empty, where the text format shows "-".
        row.field(mine ? amountText(*mine) : "");
        row.field(theirs ? amountText(*theirs) : "");
        row.end();
      }
  return out;
}

std::string diffJson(const std::vector<LedgerComparison>& comparisons) {
  // True for an empty list as well, as it is for the exit status in Diff::run.
  const bool same = std::all_of(comparisons.begin(), comparisons.end(),
                                [](const LedgerComparison& c) { return c.differences.empty(); });
  std::string out = std::string("{\"same\": ") + (same ? "true" : "false") + ", \"ledgers\": [";
  for (std::size_t i = 0; i < comparisons.size(); ++i) {
    const LedgerComparison& c = comparisons[i];
    // The separator goes before each element but the first, so no comma is left after the last.
    out += i == 0 ? "\n  " : ",\n  ";
    out += "{\"ledger\": " + jsonString(c.here->kind.name) + ", \"there\": " + jsonString(c.there->name) + ", \"months\": [";
    for (std::size_t j = 0; j < c.differences.size(); ++j) {
      const MonthDifference& d = c.differences[j];
      out += j == 0 ? "\n    " : ",\n    ";
      out += "{\"year\": " + yearText(d.key.year) + ", \"month\": " +
             jsonString(MonthName::fromCode(std::to_string(d.key.month + 1))->word()) + ", \"where\": " +
             jsonString(whereWord(d.where)) + ", \"here\": ";
      appendJsonSide(out, *c.here, d.here);
      out += ", \"there\": ";
      appendJsonSide(out, c.there->ledger, d.there);
      out += "}";
    }
    // Without months the bracket closes on the same line, as [].
    out += c.differences.empty() ? "]}" : "\n  ]}";
  }
  out += "\n]}\n";
  return out;
}

}  // namespace hb
