// The report as CSV (RFC 4180): one table of rows named by their table and
// label, the months as columns, then the year, the average, and the target
// and the comparison where there are; every year's line with each
// category's total in its own column.
#include <cstdio>

#include "commands/csv_write.h"
#include "commands/report_formats.h"
#include "commands/report_sections.h"
#include "commands/report_tables.h"
#include "commands/wording.h"

namespace hb {
namespace {

void writeRow(std::string& out, const std::vector<std::string>& cells) {
  CsvLine row(out);
  for (const std::string& cell : cells) row.field(cell);
  row.end();
}

// The columns a report with targets or a comparison has beside its months.
struct Extra {
  const YearReport& report;

  std::vector<std::string> header() const {
    std::vector<std::string> h;
    if (report.targets) h.insert(h.end(), {"TARGET", "PERCENT OF TARGET", "OVER"});
    if (report.comparison)
      h.insert(h.end(), {"COMPARED " + yearText(report.year), "COMPARED " + yearText(report.comparison->other),
                         "DIFFERENCE", "CHANGE PERCENT", "MONTHS COMPARED"});
    return h;
  }
  std::size_t width() const { return header().size(); }

  // A ledger's category row: its target and its comparison.
  std::vector<std::string> ofCategory(const std::string& table, std::size_t k) const {
    std::vector<std::string> cells;
    const bool income = table == "income";
    if (report.targets) {
      const CategoryTarget& t = (income ? report.targets->income : report.targets->expense).categories[k];
      cells.insert(cells.end(), {t.target ? moneyText(*t.target, false) : "", percentText(t.percent()),
                                 t.target ? (t.over() ? "yes" : "no") : ""});
    }
    if (report.comparison) {
      const LedgerComparison& c = income ? report.comparison->income : report.comparison->expense;
      append(cells, c.categories[k], c.months);
    }
    return cells;
  }

  static std::string percentText(const std::optional<double>& p) {
    if (!p) return "";
    char out[32];
    std::snprintf(out, sizeof out, "%.1f", *p);
    return out;
  }

  static void append(std::vector<std::string>& cells, const ComparedSums& s, const std::vector<int>& months) {
    cells.insert(cells.end(), {moneyText(s.sum, false), moneyText(s.other, false), moneyText(s.difference(), false),
                               percentText(s.change()), monthsText(months)});
  }
};

}  // namespace

std::string yearReportCsv(const YearReport& report) {
  const Extra extra{report};
  std::string out;
  std::vector<std::string> header = {"table", "row"};
  for (int m = 0; m < kMonths; ++m) header.emplace_back(monthAbbreviation(m));
  for (const char* name : {"YEAR", "AVERAGE", "MONTHS"}) header.emplace_back(name);
  const std::size_t width = header.size() + extra.width();
  for (std::string& name : extra.header()) header.push_back(std::move(name));
  writeRow(out, header);
  // A year with nothing recorded is its header alone.
  if (!report.recordedAtAll()) return out;
  // Every row has the columns of the widest table: the year's has no average.
  const std::size_t figures = kAverageColumn + 1;
  for (const ReportTable& t : reportTables(report)) {
    const std::string months = t.averagedOver ? std::to_string(*t.averagedOver) : "";
    for (std::size_t r = 0; r < t.rows.size(); ++r) {
      const auto& row = t.rows[r];
      std::vector<std::string> cells = {t.name, row.label};
      for (const auto& cell : row.cells) cells.push_back(cell ? moneyText(*cell, false) : "");
      cells.resize(2 + figures);
      cells.push_back(months);
      if (t.averagedOver && !row.total)
        for (std::string& cell : extra.ofCategory(t.name, r)) cells.push_back(std::move(cell));
      cells.resize(width);
      writeRow(out, cells);
    }
    if (t.records.empty()) continue;
    // How many records each month has: 2 or more were added up.
    std::vector<std::string> counts = {t.name, "records"};
    for (std::size_t c = 0; c <= kYearColumn; ++c) counts.push_back(std::to_string(t.records[c]));
    counts.resize(width);
    writeRow(out, counts);
  }
  // The comparison month by month: a row for each month compared.
  if (report.comparison) {
    const std::size_t compared = 2 + figures + 1 + (report.targets ? 3 : 0);
    const std::pair<const char*, const LedgerComparison*> ledgers[] = {
        {"income compared", &report.comparison->income}, {"expense compared", &report.comparison->expense}};
    for (const auto& [name, c] : ledgers) {
      for (std::size_t i = 0; i <= c->months.size(); ++i) {
        const bool total = i == c->months.size();
        std::vector<std::string> cells = {name, total ? "Total" : std::string(monthAbbreviation(c->months[i]))};
        cells.resize(compared);
        Extra::append(cells, total ? c->total : c->byMonth[i], total ? c->months : std::vector<int>{c->months[i]});
        writeRow(out, cells);
      }
    }
  }
  return out;
}

std::string yearLinesCsv(const std::vector<YearLine>& lines) {
  std::string out;
  std::vector<std::string> header = {"year", "months", "income", "expenses", "income less expenses"};
  const std::vector<Trend> trends = trendsOf(lines);
  for (const Trend& t : trends) header.push_back(t.ledger + ":" + t.category);
  writeRow(out, header);
  for (std::size_t i = 0; i < lines.size(); ++i) {
    const YearLine& l = lines[i];
    std::vector<std::string> row = {yearText(l.year), std::to_string(l.months), moneyText(l.income, false),
                                    moneyText(l.expenses, false), moneyText(l.income - l.expenses, false)};
    for (const Trend& t : trends) row.push_back(moneyText(t.totals[i], false));
    writeRow(out, row);
  }
  return out;
}

}  // namespace hb
