#include "commands/report.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <numeric>

#include "commands/escape.h"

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

// The figures of a used record, or none when its month cannot be told; an
// amount that is no money is noted and counts 0.
std::optional<RecordFigures> figuresOf(const Ledger& ledger, RecordNumber n, Notes& notes) {
  const RecordView record = ledger.snapshot.record(n);
  const std::optional<int> month = monthIndex(record.month());
  if (!month) {
    notes.push_back(recordName(ledger, static_cast<std::uint64_t>(n)) + ": month \"" + monthText(record.month()) +
                    "\" is no month word: left out");
    return std::nullopt;
  }
  RecordFigures figures{*month, record.amounts()};
  for (std::size_t k = 0; k < record.amounts(); ++k) {
    if (auto cents = centsOf(record.amount(k))) {
      figures.cents[k] = *cents;
    } else {
      notes.push_back(recordName(ledger, static_cast<std::uint64_t>(n)) + ": amount " + std::to_string(k + 1) + " (" +
                      std::string(ledger.kind.categories[k]) + ") is " + amountText(record.amount(k)) + ": left out");
    }
  }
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

// Calls add(year, figures) for every used record of the ledger whose month
// can be told, in record order.
template <class Add>
void forEachRecord(const Ledger& ledger, Notes& notes, Add&& add) {
  for (RecordNumber n = 1; n <= ledger.snapshot.records(); ++n) {
    const RecordView record = ledger.snapshot.record(n);
    if (record.free()) continue;
    if (std::isnan(record.year())) {
      notes.push_back(recordName(ledger, static_cast<std::uint64_t>(n)) + ": year is not a number: left out");
      continue;
    }
    add(record.year(), [&] { return figuresOf(ledger, n, notes); });
  }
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

YearReport yearReport(double year, const Ledger& income, const Ledger& expense, Notes& notes) {
  YearReport report{year, emptyYear(income), emptyYear(expense)};
  auto into = [&](LedgerYear& ledgerYear) {
    return [&ledgerYear, year](double recordYear, auto figures) {
      if (recordYear != year) return;
      if (auto f = figures()) addIn(ledgerYear, *f);
    };
  };
  forEachRecord(income, notes, into(report.income));
  forEachRecord(expense, notes, into(report.expense));
  return report;
}

std::vector<YearLine> yearLines(const Ledger& income, const Ledger& expense, Notes& notes) {
  struct Found {
    std::array<bool, kMonths> recorded{};
    Cents income = 0, expenses = 0;
  };
  std::map<double, Found> years;
  auto into = [&](Cents Found::*sum) {
    // Records mostly come a year at a time: the year found last is tried first.
    return [&years, sum, last = years.end()](double recordYear, auto figures) mutable {
      auto f = figures();
      if (!f) return;
      if (last == years.end() || last->first != recordYear) last = years.try_emplace(recordYear).first;
      last->second.recorded[static_cast<std::size_t>(f->month)] = true;
      last->second.*sum += f->sum();
    };
  };
  forEachRecord(income, notes, into(&Found::income));
  forEachRecord(expense, notes, into(&Found::expenses));
  std::vector<YearLine> lines;
  for (const auto& [year, found] : years) {
    const int months = static_cast<int>(std::count(found.recorded.begin(), found.recorded.end(), true));
    lines.push_back({year, months, found.income, found.expenses});
  }
  return lines;
}

}  // namespace hb::commands
