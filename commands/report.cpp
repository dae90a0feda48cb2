#include "commands/report.h"

#include <algorithm>
#include <map>
#include <numeric>

#include "commands/record_verdict.h"
#include "commands/wording.h"

namespace hb::commands {
namespace {

// The most amounts a record of either ledger holds.
constexpr std::size_t kMostAmounts = std::max(std::size(kIncomeAmounts), std::size(kExpenseAmounts));

// What one record adds to the month it belongs to.
struct RecordFigures {
  int month;
  std::size_t amounts;
  std::array<Cents, kMostAmounts> cents{};  // by category, 0 for an amount left out

  Cents sum() const { return std::accumulate(cents.begin(), cents.begin() + static_cast<std::ptrdiff_t>(amounts), Cents{0}); }
};

// What a sound record adds to its month: every amount is money.
RecordFigures figuresOf(int month, const RecordView& record) {
  RecordFigures figures{month, record.amounts()};
  for (std::size_t k = 0; k < record.amounts(); ++k) figures.cents[k] = *centsOf(record.amount(k));
  return figures;
}

LedgerYear emptyYear(const Ledger& ledger) {
  return {ledger.kind, {}, std::vector<std::array<Cents, kMonths>>(ledger.kind.categories.size())};
}

void addIn(LedgerYear& year, const RecordFigures& figures) {
  const auto m = static_cast<std::size_t>(figures.month);
  ++year.records[m];
  for (std::size_t k = 0; k < figures.amounts; ++k) year.cents[k][m] += figures.cents[k];
}

// Calls add(year, figures) for every sound record of the ledger in record
// order, where includes(year) says the output takes records of its year;
// each record left out or included is noted.
template <class Includes, class Add>
void forEachSoundRecord(const Ledger& ledger, double latestYear, Notes& notes, Includes&& includes, Add&& add) {
  RecordJudge judge(ledger, latestYear);
  forEachUsedRecord(ledger, [&](RecordNumber n, const RecordView& record) {
    // A sound record of a year left out is not judged further: a month
    // recorded twice is found among the records of its own year.
    if (!includes(record.year()) && !isUnsound(record)) return;
    const std::vector<RecordFinding> findings = judge.judge(n, record);
    const bool unsound = isUnsound(findings);
    if (!unsound && !includes(record.year())) return;
    if (std::string note = verdictNote(ledger, n, findings, "left out", "included"); !note.empty())
      notes.push_back(std::move(note));
    if (!unsound) add(record.year(), figuresOf(*monthIndex(record.month()), record));
  });
}

}  // namespace

Cents LedgerYear::categoryTotal(std::size_t category) const {
  return std::accumulate(cents[category].begin(), cents[category].end(), Cents{0});
}

Cents LedgerYear::monthTotal(int month) const {
  Cents sum = 0;
  for (const auto& category : cents) sum += category[static_cast<std::size_t>(month)];
  return sum;
}

Cents LedgerYear::yearTotal() const {
  Cents sum = 0;
  for (std::size_t k = 0; k < cents.size(); ++k) sum += categoryTotal(k);
  return sum;
}

bool YearReport::recordedAtAll() const {
  for (int m = 0; m < kMonths; ++m)
    if (recorded(m)) return true;
  return false;
}

YearReport yearReport(double year, const Ledger& income, const Ledger& expense, double latestYear, Notes& notes) {
  YearReport report{year, emptyYear(income), emptyYear(expense)};
  auto ofTheYear = [year](double recordYear) { return recordYear == year; };
  auto into = [](LedgerYear& ledgerYear) {
    return [&ledgerYear](double, const RecordFigures& figures) { addIn(ledgerYear, figures); };
  };
  forEachSoundRecord(income, latestYear, notes, ofTheYear, into(report.income));
  forEachSoundRecord(expense, latestYear, notes, ofTheYear, into(report.expense));
  return report;
}

std::vector<YearLine> yearLines(const Ledger& income, const Ledger& expense, double latestYear, Notes& notes) {
  struct Found {
    std::array<bool, kMonths> recorded{};
    Cents income = 0, expenses = 0;
  };
  std::map<double, Found> years;
  auto into = [&](Cents Found::*sum) {
    // Records mostly come a year at a time: the year found last is tried first.
    return [&years, sum, last = years.end()](double recordYear, const RecordFigures& f) mutable {
      if (last == years.end() || last->first != recordYear) last = years.try_emplace(recordYear).first;
      last->second.recorded[static_cast<std::size_t>(f.month)] = true;
      last->second.*sum += f.sum();
    };
  };
  auto everyYear = [](double) { return true; };
  forEachSoundRecord(income, latestYear, notes, everyYear, into(&Found::income));
  forEachSoundRecord(expense, latestYear, notes, everyYear, into(&Found::expenses));
  std::vector<YearLine> lines;
  for (const auto& [year, found] : years) {
    const int months = static_cast<int>(std::count(found.recorded.begin(), found.recorded.end(), true));
    lines.push_back({year, months, found.income, found.expenses});
  }
  return lines;
}

}  // namespace hb::commands
