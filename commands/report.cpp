/*
 * Adds up the records of the income and expense ledgers into the figures the report shows.
 * yearReport and yearLines each run the income ledger, then the expense ledger, through
 * forEachSoundRecord, which skips free slots, holds back unsound records and hands the rest as
 * RecordFigures to a callback that adds them in. yearReport fills one LedgerYear a ledger, and a
 * second one for a year to compare with; compareLedger needs both complete, so it runs after the
 * two passes. yearLines gathers by year in a map instead. Totals, averages and percentages are
 * worked out from these sums when asked for.
 */
#include "commands/report.h"

#include <algorithm>
#include <map>
#include <numeric>

#include "commands/record_verdict.h"
#include "commands/wording.h"

namespace hb {
namespace {

// The most amounts a record of either ledger holds.
constexpr std::size_t kMostAmounts = std::max(std::size(kIncomeAmounts), std::size(kExpenseAmounts));

// What one record adds to the month it belongs to.
struct RecordFigures {
  // Used directly as an index into the month arrays, so it counts from 0.
  int month;
  std::size_t amounts;
  std::array<Cents, kMostAmounts> cents{};  // by category, 0 for an amount left out

  Cents sum() const { return std::accumulate(cents.begin(), cents.begin() + static_cast<std::ptrdiff_t>(amounts), Cents{0}); }
};

// What a sound record adds to its month: every amount is money.
RecordFigures figuresOf(int month, const RecordView& record) {
  RecordFigures figures{month, record.amounts()};
  // centsOf is dereferenced unchecked, so a record may come here only once it has been judged
  // sound.
  for (std::size_t k = 0; k < record.amounts(); ++k) figures.cents[k] = *centsOf(record.amount(k));
  return figures;
}

// Makes a zeroed row of months for each category of the ledger. addIn indexes these rows without a
// check, so a record may not have more amounts than its ledger has categories.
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
// each record left out or included is noted. The layout is known when
// compiled: every record of the other years is told sound or not, and the
// loop over them keeps to its registers, the judgement out of its way.
template <const RecordLayout& Layout, class Includes, class Add>
void forEachSoundRecordLaidOut(const Ledger& ledger, double latestYear, Output& output, Includes& includes, Add& add) {
  RecordJudge judge(ledger, latestYear);
  auto judged = [&](RecordNumber n, std::span<const std::uint8_t> bytes, double year) __attribute__((noinline)) {
    const RecordView record(bytes, Layout);
    const std::span<const RecordFinding> findings = judge.judge(n, record);
    const bool unsound = isUnsound(findings);
    // The quick test in the loop can send a record of another year here; if the full judgement
    // finds it sound after all, it goes without a note.
    if (!unsound && !includes(year)) return;
    noteVerdict(output, ledger, n, findings, "left out", "included");
    // judge.month() belongs to the record judged last, so it is read only after judge.judge has
    // run on this one.
    if (!unsound) add(year, figuresOf(*judge.month(), record));
  };
  forEachWindow(ledger.snapshot, [&](RecordNumber n, std::span<const std::uint8_t> window) {
    const std::uint8_t* const end = window.data() + window.size();
    // n rises in the loop header, so a free slot passed over still uses up its number. Only the
    // start of a record is checked against the end: a window must hold whole records.
    for (const std::uint8_t* at = window.data(); at < end; at += Layout.length, ++n) {
      const std::span<const std::uint8_t> bytes(at, Layout.length);
      const double year = numberIn(bytes, Layout.year);
      if (year == 0) continue;  // a free slot
      // A sound record of a year left out needs no judgement of what it says.
      if (includes(year) || isUnsound<Layout>(bytes)) judged(n, bytes, year);
    }
  });
}

template <class Includes, class Add>
void forEachSoundRecord(const Ledger& ledger, double latestYear, Output& output, Includes&& includes, Add&& add) {
  withLayoutKnown(ledger.kind.layout, [&]<const RecordLayout& Layout>() {
    // includes and add are passed on as the same objects for the whole ledger, so a callback can
    // keep state from one record to the next.
    forEachSoundRecordLaidOut<Layout>(ledger, latestYear, output, includes, add);
  });
}

LedgerComparison compareLedger(const LedgerYear& year, const LedgerYear& other) {
  LedgerComparison c;
  c.categories.resize(year.cents.size());
  for (int m = 0; m < kMonths; ++m) {
    // A month counts only if both years have it: January to March against a full year compares
    // three months, not three with twelve.
    if (!year.recorded(m) || !other.recorded(m)) continue;
    c.months.push_back(m);
    const auto at = static_cast<std::size_t>(m);
    for (std::size_t k = 0; k < year.cents.size(); ++k) {
      c.categories[k].sum += year.cents[k][at];
      c.categories[k].other += other.cents[k][at];
    }
    // Pushed in step with months, so entry i of byMonth belongs to entry i of months.
    c.byMonth.push_back({year.monthTotal(m), other.monthTotal(m)});
    c.total.sum += year.monthTotal(m);
    c.total.other += other.monthTotal(m);
  }
  return c;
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

int LedgerYear::monthsRecorded() const {
  // A month with several records still counts once, which keeps averages per month and not per
  // record.
  return static_cast<int>(std::count_if(records.begin(), records.end(), [](int n) { return n > 0; }));
}

// Doubling keeps half a cent in whole numbers: 5 over 2 months is (10 + 2) / 4 = 3, and -5 is (-10
// - 2) / 4 = -3. months must not be 0, as it is the divisor.
Cents monthAverage(Cents total, int months) {
  const Cents half = total < 0 ? -months : months;
  return (2 * total + half) / (2 * Cents{months});
}

bool YearReport::recordedAtAll() const {
  for (int m = 0; m < kMonths; ++m)
    if (recorded(m)) return true;
  return false;
}

std::optional<double> ComparedSums::change() const {
  if (other == 0) return std::nullopt;
  // Dividing by the size of other keeps the sign for the direction: from -200 to -100 is +50
  // percent, a rise.
  return static_cast<double>(sum - other) * 100.0 / static_cast<double>(other < 0 ? -other : other);
}

std::optional<double> CategoryTarget::percent() const {
  if (!target || *target == 0) return std::nullopt;
  return static_cast<double>(actual) * 100.0 / static_cast<double>(*target);
}

CategoryTarget LedgerTargets::withTarget() const {
  // The target starts as none and not as 0, so a ledger without a single target can be told from
  // one whose targets add up to 0.
  CategoryTarget sum{std::nullopt, 0};
  for (const CategoryTarget& t : categories) {
    if (!t.target) continue;
    sum.target = sum.target.value_or(0) + *t.target;
    sum.actual += t.actual;
  }
  return sum;
}

Cents LedgerTargets::withoutTarget() const {
  Cents sum = 0;
  for (const CategoryTarget& t : categories)
    if (!t.target) sum += t.actual;
  return sum;
}

YearReport yearReport(double year, const Ledger& income, const Ledger& expense, double latestYear, Output& output,
                      std::optional<double> compareWith) {
  YearReport report{year, emptyYear(income), emptyYear(expense), {}, {}};
  LedgerYear otherIncome = emptyYear(income), otherExpense = emptyYear(expense);
  // An empty compareWith equals no number, so without a comparison only the records of year pass.
  auto ofTheYears = [&](double recordYear) { return recordYear == year || recordYear == compareWith; };
  auto into = [&](LedgerYear& ledgerYear, LedgerYear& otherYear) {
    return [&, year](double recordYear, const RecordFigures& figures) {
      addIn(recordYear == year ? ledgerYear : otherYear, figures);
    };
  };
  forEachSoundRecord(income, latestYear, output, ofTheYears, into(report.income, otherIncome));
  forEachSoundRecord(expense, latestYear, output, ofTheYears, into(report.expense, otherExpense));
  // Both passes have to be over by now, since a month counts as recorded only once its records are
  // in.
  if (compareWith)
    report.comparison = Comparison{*compareWith, compareLedger(report.income, otherIncome),
                                   compareLedger(report.expense, otherExpense)};
  return report;
}

std::vector<YearLine> yearLines(const Ledger& income, const Ledger& expense, double latestYear, Output& output) {
  struct Found {
    // Shared by both ledgers: a month found in each of them is one month in the line.
    std::array<bool, kMonths> recorded{};
    Cents income = 0, expenses = 0;
    std::vector<Cents> incomeByCategory, expensesByCategory;
  };
  // Ordered by year, which puts the lines from the earliest on. Adding a year leaves a map's
  // iterators valid, and the remembered last relies on that.
  std::map<double, Found> years;
  // The member pointers choose which ledger's sums are filled, so one callback serves both; each
  // copy made here remembers its own last year.
  auto into = [&](Cents Found::*sum, std::vector<Cents> Found::*byCategory) {
    // Records mostly come a year at a time: the year found last is tried first.
    return [&years, sum, byCategory, last = years.end()](double recordYear, const RecordFigures& f) mutable {
      if (last == years.end() || last->first != recordYear) last = years.try_emplace(recordYear).first;
      Found& found = last->second;
      found.recorded[static_cast<std::size_t>(f.month)] = true;
      found.*sum += f.sum();
      std::vector<Cents>& categories = found.*byCategory;
      if (categories.size() < f.amounts) categories.resize(f.amounts);
      for (std::size_t k = 0; k < f.amounts; ++k) categories[k] += f.cents[k];
    };
  };
  auto everyYear = [](double) { return true; };
  forEachSoundRecord(income, latestYear, output, everyYear, into(&Found::income, &Found::incomeByCategory));
  forEachSoundRecord(expense, latestYear, output, everyYear, into(&Found::expenses, &Found::expensesByCategory));
  std::vector<YearLine> lines;
  for (auto& [year, found] : years) {
    const int months = static_cast<int>(std::count(found.recorded.begin(), found.recorded.end(), true));
    // A year one ledger has no record of has 0 in each of its categories.
    found.incomeByCategory.resize(income.kind.categories.size());
    found.expensesByCategory.resize(expense.kind.categories.size());
    // The vectors are moved out of the map, which is not read again for this year.
    lines.push_back({year, months, found.income, found.expenses, std::move(found.incomeByCategory),
                     std::move(found.expensesByCategory)});
  }
  return lines;
}

}  // namespace hb
