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

namespace hb::commands {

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
};

struct YearReport {
  double year;
  LedgerYear income;
  LedgerYear expense;

  bool recorded(int month) const { return income.recorded(month) || expense.recorded(month); }
  bool recordedAtAll() const;
};

// The ledgers' months of year. An unsound record (record_verdict.h) is left
// out with a note, a suspicious one of the year included with a note.
YearReport yearReport(double year, const Ledger& income, const Ledger& expense, double latestYear, Notes& notes);

// One year found in the ledgers.
struct YearLine {
  double year;
  int months;  // months with a record in either ledger
  Cents income;
  Cents expenses;
};

// Every year the ledgers hold, from the earliest; an unsound record is left
// out with a note, a suspicious one included with a note.
std::vector<YearLine> yearLines(const Ledger& income, const Ledger& expense, double latestYear, Notes& notes);

}  // namespace hb::commands
