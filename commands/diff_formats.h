// What diff says of two versions of the books, as text, CSV or JSON: the
// months only here, only there, and in both but differing, each amount of
// a month side by side.
#pragma once

#include <string>
#include <vector>

#include "commands/month_diff.h"
#include "commands/other_books.h"

namespace hb {

struct LedgerComparison {
  const Ledger* here;
  const OtherLedger* there;
  std::vector<MonthDifference> differences;
};

// The month's amounts and total, one line each, here beside there, each
// line indented by two blanks; a side without the month shows none.
std::string sideBySide(const LedgerComparison& c, const MonthDifference& d);

// "MARCH 2026 is recorded twice here (records 3 and 4)", one line per side
// that has it more than once; empty when neither has.
std::string twiceText(const LedgerComparison& c, const MonthDifference& d);

std::string diffText(const std::vector<LedgerComparison>& comparisons);
std::string diffCsv(const std::vector<LedgerComparison>& comparisons);
std::string diffJson(const std::vector<LedgerComparison>& comparisons);

}  // namespace hb
