// Books of four years whose averages, comparison, targets and trends are
// worked out by hand in the tests: 2023 to 2025 whole, 2026 from January to
// June with March recorded twice; rent, groceries and eating out, a salary,
// and targets for groceries (over) and eating out (under, June its own).
#pragma once

#include <filesystem>
#include <fstream>
#include <vector>

#include "records/ledger_layouts.h"
#include "tests/commands/books_fixture.h"

namespace hb::test {

inline constexpr std::size_t kRent = 0, kGroceries = 6, kEatingOut = 14;

inline StoredMonth expenseMonth(int year, int month, double rent, double groceries, double eatingOut) {
  std::vector<double> amounts(17, 0);
  amounts[kRent] = single(rent);
  amounts[kGroceries] = single(groceries);
  amounts[kEatingOut] = single(eatingOut);
  static const char* kWords[] = {"JANUARY", "FEBRUARY", "MARCH",     "APRIL",   "MAY",      "JUNE",
                                 "JULY",    "AUGUST",   "SEPTEMBER", "OCTOBER", "NOVEMBER", "DECEMBER"};
  return {static_cast<double>(year), kWords[month], amounts, single(amounts[kRent] + amounts[kGroceries] + amounts[kEatingOut])};
}

inline std::vector<StoredMonth> insightExpense() {
  std::vector<StoredMonth> months;
  const struct { int year; double rent, groceries, eatingOut; } whole[] = {
      {2023, 800, 300, 80}, {2024, 800, 350, 75}, {2025, 850, 380, 70}};
  for (const auto& y : whole)
    for (int m = 0; m < 12; ++m) months.push_back(expenseMonth(y.year, m, y.rent, y.groceries, y.eatingOut));
  const double groceries2026[] = {400, 410.25, 300, 420, 404.84, 400};
  for (int m = 0; m < 6; ++m) months.push_back(expenseMonth(2026, m, 900, groceries2026[m], 50));
  months.push_back(expenseMonth(2026, 2, 0, 95.50, 0));  // March again: 395.50 in all
  return months;
}

inline std::vector<StoredMonth> insightIncome() {
  std::vector<StoredMonth> months;
  const std::pair<int, int> salary[] = {{2023, 2700}, {2024, 2800}, {2025, 2900}, {2026, 3000}};
  static const char* kWords[] = {"JANUARY", "FEBRUARY", "MARCH",     "APRIL",   "MAY",      "JUNE",
                                 "JULY",    "AUGUST",   "SEPTEMBER", "OCTOBER", "NOVEMBER", "DECEMBER"};
  for (const auto& [year, pay] : salary)
    for (int m = 0; m < (year == 2026 ? 6 : 12); ++m)
      months.push_back({static_cast<double>(year), kWords[m], {static_cast<double>(pay), 0, 0}, static_cast<double>(pay)});
  return months;
}

inline constexpr const char* kInsightTargets =
    "ledger,category,amount,month\r\n"
    "expense,Groceries,400,\r\n"
    "expense,Eating out,60,\r\n"
    "expense,Eating out,90,JUN\r\n";

inline void writeInsightBooks(const std::filesystem::path& dir, bool targets = true) {
  writeBytes(dir / "INCOME.REC", recordFileBytes(kIncomeLayout, insightIncome()));
  writeBytes(dir / "EXPENSE.REC", recordFileBytes(kExpenseLayout, insightExpense()));
  if (targets) std::ofstream(dir / "TARGETS.CSV", std::ios::binary) << kInsightTargets;
}

}  // namespace hb::test
