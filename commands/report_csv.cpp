// The report as CSV (RFC 4180): one table of rows named by their table and
// label, the months as columns and the year last.
#include "commands/csv_write.h"
#include "commands/report_formats.h"
#include "commands/report_tables.h"
#include "commands/wording.h"

namespace hb::commands {
namespace {

void writeRow(std::string& out, const std::vector<std::string>& cells) {
  CsvLine row(out);
  for (const std::string& cell : cells) row.field(cell);
  row.end();
}

}  // namespace

std::string yearReportCsv(const YearReport& report) {
  std::string out;
  std::vector<std::string> header = {"table", "row"};
  for (int m = 0; m < kMonths; ++m) header.emplace_back(monthAbbreviation(m));
  header.emplace_back("YEAR");
  writeRow(out, header);
  // A year with nothing recorded is its header alone.
  if (!report.recordedAtAll()) return out;
  for (const ReportTable& t : reportTables(report)) {
    for (const auto& row : t.rows) {
      std::vector<std::string> cells = {t.name, row.label};
      for (const auto& cell : row.cells) cells.push_back(cell ? moneyText(*cell, false) : "");
      writeRow(out, cells);
    }
    if (t.records.empty()) continue;
    // How many records each month has: 2 or more were added up.
    std::vector<std::string> counts = {t.name, "records"};
    for (int n : t.records) counts.push_back(std::to_string(n));
    writeRow(out, counts);
  }
  return out;
}

std::string yearLinesCsv(const std::vector<YearLine>& lines) {
  std::string out;
  writeRow(out, {"year", "months", "income", "expenses", "income less expenses"});
  for (const YearLine& l : lines)
    writeRow(out, {yearText(l.year), std::to_string(l.months), moneyText(l.income, false), moneyText(l.expenses, false),
                   moneyText(l.income - l.expenses, false)});
  return out;
}

}  // namespace hb::commands
