// The sections a year report adds where it is asked for or the books have
// targets: the year against another, over the months both have recorded,
// and each category against its target. Each is a table of cells the text
// and the HTML lay out alike.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "commands/report.h"

namespace hb {

struct SectionCell {
  std::optional<Cents> money;
  std::optional<double> percent;
  bool sign = false;  // a change, shown with its + or -
  std::string word;   // "OVER", "no target"

  // "1,234.50", "+6.6%", "101.3%" or the word; empty for an empty cell.
  std::string text() const;
};

struct SectionTable {
  struct Row {
    std::string label;
    std::vector<SectionCell> cells;
    bool total = false;
    bool over = false;  // over its target
  };
  std::string title;
  std::vector<std::string> columns;  // after the label's
  std::vector<Row> rows;
  std::vector<std::string> notes;  // lines under the table
};

// The income and the expense tables of the comparison, each by category
// and then by month; none without one.
std::vector<SectionTable> comparisonTables(const YearReport& report);

// A table of each ledger that has a target, with every category on a row;
// a ledger without one is a line.
std::vector<SectionTable> targetTables(const YearReport& report);

// One category's totals in each year the books hold, from the earliest.
struct Trend {
  std::string ledger;  // "income"
  std::string category;
  std::vector<Cents> totals;  // one for each year line
};

std::vector<Trend> trendsOf(const std::vector<YearLine>& lines);

// One step a total, from the least to the most of them: eighths of a
// block in a UTF-8 locale, "_.-~=+*#" in ASCII; all alike in the middle.
std::string sparkline(const std::vector<Cents>& totals, bool unicode);

// "JAN to JUN, AUG"; "no month" for none.
std::string monthsText(const std::vector<int>& months);

}  // namespace hb
