// The small books the command tests read: a few months in two years, a
// month recorded twice, a free slot with a record after it, a year typed as
// 26, a NaN amount, a month field with control bytes and a total that is
// not its amounts' sum.
#pragma once

#include <cmath>
#include <filesystem>
#include <vector>

#include "records/ledger_layouts.h"
#include "tests/support/program_run.h"
#include "tests/support/fixture.h"

namespace hb::test {

// An amount as the program stores it: the single nearest to what was typed.
inline double single(double typed) { return static_cast<float>(typed); }

inline const std::vector<StoredMonth> kFixtureIncome = {
    {2025, "DECEMBER", {3000, 100, 5.25}, 3105.25},
    {2026, "JANUARY", {3200, 150, 0}, 3350},
    {2026, "FEBRUARY", {3200, 0, 12.5}, 3212.5},
    {2026, "FEBRUARY", {0, 400, 0}, 400},  // recorded twice
    {0, "", {}, 0},                        // a free slot
    {2026, "MARCH", {3200, 0, 0}, 3200},   // after it
    {26, "APRIL", {3100, 0, 0}, 3100},     // 2026 typed as 26
};

inline const std::vector<StoredMonth> kFixtureExpense = {
    {2025, "DECEMBER", {900, 80, 60, 30, 40, 25, 300}, 1435},
    {2026, "JANUARY", {900, 85.5, 120, 30, 40, 25, 310.25, single(12.34)}, single(1523.09)},
    {2026, "FEBRUARY", {900, 80, NAN, 30}, NAN},
    {2026, "MAR\x1b]0;x\x07", {900, 70, 90}, 1000},  // no month word; the total is not the sum
};

inline void writeFixtureBooks(const std::filesystem::path& dir) {
  writeBytes(dir / "INCOME.REC", recordFileBytes(kIncomeLayout, kFixtureIncome));
  writeBytes(dir / "EXPENSE.REC", recordFileBytes(kExpenseLayout, kFixtureExpense));
}

// A test on the fixture's books, running homebooks in their directory.
class Books : public ::testing::Test {
 protected:
  Books() { writeFixtureBooks(dir_.path()); }
  ProgramRun run(const std::vector<std::string>& arguments, RunOptions options = {}) {
    options.directory = dir_.path();
    return runHomebooks(arguments, options);
  }
  std::filesystem::path file(const char* name) const { return dir_.path() / name; }

  TempDir dir_;
};

}  // namespace hb::test
