// The report's figures: a year's months by category in each ledger, or one
// line for every year the ledgers hold. Amounts are added up in the cents
// the screens show; the texts are made by report_text, report_csv and
// report_html.
#pragma once

#include <array>
#include <optional>
#include <vector>

#include "commands/books.h"
#include "commands/money.h"
#include "commands/wording.h"

namespace hb {

// One ledger's months of one year: every record of a month is added in.
struct LedgerYear {
  const LedgerKind& kind;
  std::array<int, kMonths> records{};             // of each month; more than one marks the month
  std::vector<std::array<Cents, kMonths>> cents;  // by category, then month

  bool recorded(int month) const { return records[static_cast<std::size_t>(month)] > 0; }
  bool recordedTwice(int month) const { return records[static_cast<std::size_t>(month)] > 1; }
  Cents categoryTotal(std::size_t category) const;
  Cents monthTotal(int month) const;
  Cents yearTotal() const;
  // The months with a record: a month with none is no month of 0.
  int monthsRecorded() const;
};

// A month's average of total over months, to the cent, halves away from 0.
Cents monthAverage(Cents total, int months);

// A category's or a month's sums in the two years, over the months compared.
struct ComparedSums {
  Cents sum = 0;
  Cents other = 0;

  Cents difference() const { return sum - other; }
  // The change from the other year in percent; none from 0.
  std::optional<double> change() const;
};

// One ledger's year against another, over the months both have recorded.
struct LedgerComparison {
  std::vector<int> months;               // compared, from January
  std::vector<ComparedSums> categories;  // in the ledger's order
  std::vector<ComparedSums> byMonth;     // one for each month compared
  ComparedSums total;
};

struct Comparison {
  double other;  // the year compared with
  LedgerComparison income;
  LedgerComparison expense;
};

// A category's target over the months its ledger has recorded in the year,
// beside what was spent or came in; none where no month has a target.
struct CategoryTarget {
  std::optional<Cents> target;
  Cents actual = 0;

  bool over() const { return target && actual > *target; }
  // The actual in percent of the target; none of a target of 0.
  std::optional<double> percent() const;
};

struct LedgerTargets {
  int months = 0;
  std::vector<CategoryTarget> categories;  // in the ledger's order

  // The categories with a target added up, their targets and their actuals.
  CategoryTarget withTarget() const;
  // What the categories without one came to.
  Cents withoutTarget() const;
};

struct TargetsReport {
  LedgerTargets income;
  LedgerTargets expense;
};

struct YearReport {
  double year;
  LedgerYear income;
  LedgerYear expense;
  std::optional<Comparison> comparison;  // where another year was asked for
  std::optional<TargetsReport> targets;  // where the books have targets

  bool recorded(int month) const { return income.recorded(month) || expense.recorded(month); }
  bool recordedAtAll() const;
};

// The ledgers' months of year, and against them those of compareWith where
// it is given, read in one pass. An unsound record (record_verdict.h) is
// left out with a note, a suspicious one of either year included with a
// note.
YearReport yearReport(double year, const Ledger& income, const Ledger& expense, double latestYear, Notes& notes,
                      std::optional<double> compareWith = std::nullopt);

// One year found in the ledgers.
struct YearLine {
  double year;
  int months;  // months with a record in either ledger
  Cents income;
  Cents expenses;
  std::vector<Cents> incomeByCategory;    // the year's total of each category
  std::vector<Cents> expensesByCategory;
};

// Every year the ledgers hold, from the earliest; an unsound record is left
// out with a note, a suspicious one included with a note.
std::vector<YearLine> yearLines(const Ledger& income, const Ledger& expense, double latestYear, Notes& notes);

}  // namespace hb
