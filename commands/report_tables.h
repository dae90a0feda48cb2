// A year report as the tables every format shows: the income table, the
// expense table and the year's table of what came in, went out and was
// left, each with a column for every month and one for the year.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "commands/report.h"
#include "commands/wording.h"

namespace hb {

struct ReportTable {
  struct Row {
    std::string label;
    std::vector<std::optional<Cents>> cells;  // a month with no record is empty
    bool total;
  };
  std::string title;
  std::string name;  // the table's name in CSV
  std::vector<std::string> columns;
  std::vector<bool> marked;    // a month recorded more than once, added up
  std::vector<int> records;    // of each column's months, in a ledger's table
  std::vector<Row> rows;
  // A ledger's table has a column more, each row's average per month over
  // the months with a record, which are these many.
  std::optional<int> averagedOver;
};

// JAN to DEC, then the year; a ledger's table then has the average.
inline constexpr std::size_t kYearColumn = kMonths;
inline constexpr std::size_t kAverageColumn = kMonths + 1;

// "AVERAGE: a month's over 6 months with a record", under a ledger's table.
std::string averageNote(int months);

std::vector<ReportTable> reportTables(const YearReport& report);

// What a mark on a month means, for under a table.
inline constexpr const char* kMarkNote = "* recorded more than once: the month's records are added up";

}  // namespace hb
