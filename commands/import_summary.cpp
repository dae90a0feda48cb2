/*
 * Compares the months to be written with the records of the ledger's snapshot and builds the
 * report as one string. Two numberings meet here: a month's record is its place in the old ledger,
 * while its index in months, plus one, is its place in the new one. The passes append their lines
 * to a shared text and add to shared counts, so the closing line of counts is right only after
 * they have all run.
 */
#include "commands/import_summary.h"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <vector>

#include "commands/escape.h"
#include "commands/money.h"
#include "commands/wording.h"

namespace hb {
namespace {

// A number takes the first eight bytes of its field.
constexpr std::size_t kNumberBytes = 8;

// Tells whether the import leaves the stored double as it is, by its bits and not by ==, so that 0
// and -0 differ. A stored 0.1 is not the single 0.1 widened to a double, which is about
// 0.1000000015, and so counts as a change.
bool sameNumber(double stored, float imported) {
  return std::bit_cast<std::uint64_t>(stored) == std::bit_cast<std::uint64_t>(static_cast<double>(imported));
}

std::string change(std::string_view what, const std::string& before, const std::string& after) {
  return std::string(what) + " " + before + " becomes " + after;
}

// What a month changes in its record, in the order of the columns.
std::vector<std::string> changesOf(const Ledger& ledger, const RecordView& was, const MonthEntry& now) {
  // now.amounts needs an entry for each amount of the record, in the order of the ledger's
  // categories, since k indexes all three. An empty result means that no value differs.
  std::vector<std::string> out;
  if (!sameNumber(was.year(), now.year)) out.push_back(change("year", yearText(was.year()), yearText(now.year)));
  if (was.month() != now.month) out.push_back(change("month", monthText(was.month()), monthText(now.month)));
  for (std::size_t k = 0; k < was.amounts(); ++k)
    if (!sameNumber(was.amount(k), now.amounts[k]))
      out.push_back(change(ledger.kind.categories[k], amountText(was.amount(k)), amountText(now.amounts[k])));
  if (!sameNumber(was.total(), now.total)) out.push_back(change("total", amountText(was.total()), amountText(now.total)));
  return out;
}

std::string monthOf(const MonthName& month, double year) { return monthText(month) + " " + yearText(year); }

std::string records(std::uint64_t first, std::uint64_t last) {
  return first == last ? "record " + std::to_string(first)
                       : "records " + std::to_string(first) + " to " + std::to_string(last);
}

class Summary {
 public:
  Summary(const Ledger& ledger, const ImportedLedger& imported, std::string_view csvName)
      : ledger_(ledger), imported_(imported), csvName_(csvName), file_(ledger.fileName()) {}

  std::string text() {
    // removed() also counts the months the ledger had, which countLine() needs. The counts are
    // never reset, so text() is good for one call on a Summary.
    removed();
    changed();
    moved();
    added();
    cellsOfTheCsv();
    pastTheLedger();
    return out_ + countLine();
  }

 private:
  void line(const std::string& text) { out_ += text + "\n"; }

  // Only the bytes that follow the money fields' numbers can differ when
  // every value is the same: the blanks the program writes there, which
  // are looked at where they are rather than the record written again.
  bool blanksAfterItsNumbers(const RecordView& was) const {
    const RecordLayout& layout = ledger_.kind.layout;
    const auto blank = [&](Field f) {
      const auto after = was.bytes().subspan(f.offset + kNumberBytes, f.width - kNumberBytes);
      return std::all_of(after.begin(), after.end(), [](std::uint8_t b) { return b == ' '; });
    };
    return blank(layout.year) && blank(layout.total) && std::all_of(layout.amounts.begin(), layout.amounts.end(), blank);
  }

  void removed() {
    // Record numbers start at 1, so one more place than there are records lets a number index it
    // directly; place 0 stays unused.
    std::vector<bool> kept(static_cast<std::size_t>(ledger_.snapshot.records()) + 1, false);
    for (const ImportedMonth& m : imported_.months)
      if (m.record) kept[*m.record] = true;
    forEachUsedRecord(ledger_, [&](RecordNumber n, const RecordView& r) {
      ++monthsBefore_;
      if (kept[n]) return;
      line(recordName(file_, n) + ", " + monthOf(r.month(), r.year()) + ": removed");
      ++removed_;
    });
  }

  void changed() {
    for (const ImportedMonth& m : imported_.months) {
      if (!m.record) continue;
      const RecordView was = ledger_.snapshot.record(*m.record);
      std::vector<std::string> changes = changesOf(ledger_, was, m.entry);
      // Looked at only when no value differs, so that a record whose blanks alone change is still
      // listed and counted as changed.
      if (changes.empty() && !blanksAfterItsNumbers(was))
        changes.emplace_back("the blanks after its numbers are put back");
      if (changes.empty()) continue;
      std::string text;
      for (const std::string& c : changes) {
        if (!text.empty()) text += ", ";
        text += c;
      }
      // The month is named as the ledger had it, even when its year or month is among the changes.
      line(recordName(file_, *m.record) + ", " + monthOf(was.month(), was.year()) + ": " + text);
      ++changed_;
    }
  }

  // Runs of records that keep their order and move by the same number of
  // places, one line a run.
  void moved() {
    const auto& months = imported_.months;
    std::size_t i = 0;
    while (i < months.size()) {
      const auto now = static_cast<RecordNumber>(i + 1);
      if (!months[i].record || *months[i].record == now) {
        ++i;
        continue;
      }
      const RecordNumber was = *months[i].record;
      // With records 5, 6 and 7 at indexes 2, 3 and 4, now is 3, was is 5 and end stops at 5:
      // count is 3, and the line says that records 5 to 7 become records 3 to 5. A month without a
      // record ends a run, and so does one whose number breaks the sequence.
      std::size_t end = i + 1;
      while (end < months.size() && months[end].record && *months[end].record == was + static_cast<int>(end - i)) ++end;
      const int count = static_cast<int>(end - i);
      line(file_ + " " + records(was, was + count - 1) + (count == 1 ? " becomes " : " become ") +
           records(now, now + count - 1));
      i = end;
    }
  }

  void added() {
    for (std::size_t i = 0; i < imported_.months.size(); ++i) {
      const ImportedMonth& m = imported_.months[i];
      if (m.record) continue;
      line(recordName(file_, i + 1) + ", " + monthOf(m.entry.month, m.entry.year) +
           ": added from line " + std::to_string(m.line));
      ++added_;
    }
  }

  // What became of the CSV's own cells, by line: the values a single does
  // not hold as typed, and the totals replaced.
  void cellsOfTheCsv() {
    std::vector<const ImportedMonth*> byLine;
    for (const ImportedMonth& m : imported_.months)
      if (m.replacedTotal || !m.inexact.empty()) byLine.push_back(&m);
    // The months stand in the order of the new ledger, so pointers to them are sorted by line and
    // the months themselves stay put.
    std::sort(byLine.begin(), byLine.end(), [](const auto* a, const auto* b) { return a->line < b->line; });
    for (const ImportedMonth* m : byLine) {
      const std::string where = std::string(csvName_) + " line " + std::to_string(m->line) + ": ";
      for (const std::string& value : m->inexact) line(where + value);
      if (!m->replacedTotal) continue;
      const std::string sum = amountText(m->entry.total);
      line(where + (m->replacedTotal->empty() ? "no total: the sum of its amounts, " + sum + ", is taken"
                                              : "total " + inQuotes(*m->replacedTotal) + " is replaced by the sum of its amounts, " + sum));
      ++replaced_;
    }
  }

  void pastTheLedger() {
    // With 10003 whole records in the file this says "records 10001 to 10003"; with 10000 or fewer
    // it says nothing.
    const std::uint64_t whole = ledger_.snapshot.wholeRecords();
    const std::uint64_t last = kMaxRecords;
    if (whole > last)
      line(file_ + " " + records(last + 1, whole) + ", past record 10000, which the program never reads: left out");
  }

  std::string countLine() const {
    const std::size_t months = imported_.months.size();
    return file_ + ": " + counted(months, "month", "months") + " from " + std::string(csvName_) + " in place of " +
           std::to_string(monthsBefore_) + ": " + std::to_string(added_) + " added, " + std::to_string(removed_) +
           " removed, " + std::to_string(changed_) + " changed, " + counted(replaced_, "total", "totals") +
           " replaced\n";
  }

  // References and a view, not copies: what they name must outlive the Summary, which
  // importSummary() makes and drops within one call.
  const Ledger& ledger_;
  const ImportedLedger& imported_;
  std::string_view csvName_;
  std::string file_;
  std::string out_;
  std::size_t monthsBefore_ = 0, removed_ = 0, changed_ = 0, added_ = 0, replaced_ = 0;
};

}  // namespace

std::string importSummary(const Ledger& ledger, const ImportedLedger& imported, std::string_view csvName) {
  return Summary(ledger, imported, csvName).text();
}

}  // namespace hb
