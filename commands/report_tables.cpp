/*
 * Turns a year report into three tables: income, expenses, and what is left of the one after the
 * other. cellsOf makes the row cells, 12 months and the year, and leaves a cell empty rather than
 * 0 where nothing is recorded. The vectors of a ledger's table run in parallel by column, so
 * addAverages comes last, once the rows have their year's figure, and extends them together.
 */
#include "commands/report_tables.h"
#include "commands/wording.h"

namespace hb {
namespace {

std::vector<std::string> columnNames() {
  std::vector<std::string> names;
  for (int m = 0; m < kMonths; ++m) names.emplace_back(monthAbbreviation(m));
  names.emplace_back("YEAR");
  return names;
}

// The average column after the year's, where the year has a figure.
void addAverages(ReportTable& table, int months) {
  table.columns.emplace_back("AVERAGE");
  table.marked.push_back(false);
  // No count applies to an average; the 0 keeps records as long as columns.
  table.records.push_back(0);
  table.averagedOver = months;
  for (auto& row : table.rows) {
    // A reference into row.cells, read while the new cell is being made and not after push_back,
    // which may move the cells. An empty year or months of 0 leaves the average empty.
    const auto& year = row.cells[kYearColumn];
    row.cells.push_back(year && months > 0 ? std::optional(monthAverage(*year, months)) : std::nullopt);
  }
}

// A row's cells: each month's figure where the month is recorded, and the
// year's where any month is.
template <class Recorded, class Figure, class YearFigure>
std::vector<std::optional<Cents>> cellsOf(Recorded recorded, Figure figure, YearFigure yearFigure) {
  std::vector<std::optional<Cents>> cells;
  bool any = false;
  for (int m = 0; m < kMonths; ++m) {
    cells.push_back(recorded(m) ? std::optional(figure(m)) : std::nullopt);
    any = any || recorded(m);
  }
  // A recorded month whose figure is 0 still counts, so the year can be 0; it is empty only when
  // no month is recorded.
  cells.push_back(any ? std::optional(yearFigure()) : std::nullopt);
  return cells;
}

ReportTable ledgerTable(const LedgerYear& year, std::string title, std::string name) {
  ReportTable table{std::move(title), std::move(name), columnNames(), {}, {}, {}, {}};
  int all = 0;
  for (int m = 0; m < kMonths; ++m) {
    table.marked.push_back(year.recordedTwice(m));
    table.records.push_back(year.records[static_cast<std::size_t>(m)]);
    all += year.records[static_cast<std::size_t>(m)];
  }
  table.marked.push_back(false);
  table.records.push_back(all);
  auto recorded = [&](int m) { return year.recorded(m); };
  for (std::size_t k = 0; k < year.kind.categories.size(); ++k) {
    table.rows.push_back({std::string(year.kind.categories[k]),
                          cellsOf(recorded, [&](int m) { return year.cents[k][static_cast<std::size_t>(m)]; },
                                  [&] { return year.categoryTotal(k); }),
                          false});
  }
  table.rows.push_back(
      {"Total", cellsOf(recorded, [&](int m) { return year.monthTotal(m); }, [&] { return year.yearTotal(); }), true});
  addAverages(table, year.monthsRecorded());
  return table;
}

ReportTable yearTable(const YearReport& r) {
  // None of the 13 columns is marked. Records and averagedOver stay empty, which is how the JSON
  // and the text know to leave them out for this table.
  ReportTable table{"THE YEAR " + yearText(r.year), "year", columnNames(), std::vector<bool>(kMonths + 1, false), {}, {}, {}};
  auto row = [](const LedgerYear& year, const char* label) {
    return ReportTable::Row{label,
                            cellsOf([&](int m) { return year.recorded(m); }, [&](int m) { return year.monthTotal(m); },
                                    [&] { return year.yearTotal(); }),
                            false};
  };
  table.rows.push_back(row(r.income, "Income"));
  table.rows.push_back(row(r.expense, "Expenses"));
  // Goes by the report's own recorded(m), not by one ledger's. With 500.00 in and 620.00 out the
  // cell is 120.00 below 0.
  table.rows.push_back({"Income less expenses",
                        cellsOf([&](int m) { return r.recorded(m); },
                                [&](int m) { return r.income.monthTotal(m) - r.expense.monthTotal(m); },
                                [&] { return r.income.yearTotal() - r.expense.yearTotal(); }),
                        true});
  return table;
}

}  // namespace

std::string averageNote(int months) {
  if (months == kMonths) return "AVERAGE: a month's, over all 12 months";
  return "AVERAGE: a month's, over " + counted(static_cast<std::uint64_t>(months), "month") + " with a record";
}

std::vector<ReportTable> reportTables(const YearReport& report) {
  const std::string year = yearText(report.year);
  return {ledgerTable(report.income, "INCOME " + year, "income"),
          ledgerTable(report.expense, "EXPENSES " + year, "expense"), yearTable(report)};
}

}  // namespace hb
