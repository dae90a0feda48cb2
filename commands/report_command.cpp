// homebooks report [YEAR] [--format FORMAT]: a year by category and month,
// or one line for every year, as text, CSV or HTML.
#include <langinfo.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <optional>

#include "commands/arguments.h"
#include "commands/command.h"
#include "commands/record_verdict.h"
#include "commands/report_formats.h"
#include "console/exit_status.h"

namespace hb::commands {
namespace {

enum class ReportFormat { Text, Csv, Html };

const std::map<std::string, ReportFormat> kFormats = {
    {"text", ReportFormat::Text}, {"csv", ReportFormat::Csv}, {"html", ReportFormat::Html}};

// Block characters in a UTF-8 locale; colour only on a terminal, and not
// when NO_COLOR is set to anything.
TextStyle styleForStandardOutput() {
  const char* noColour = std::getenv("NO_COLOR");
  return {std::strcmp(nl_langinfo(CODESET), "UTF-8") == 0,
          ::isatty(STDOUT_FILENO) == 1 && (noColour == nullptr || *noColour == '\0')};
}

std::string textOfYear(const YearReport& report, ReportFormat format) {
  switch (format) {
    case ReportFormat::Csv: return yearReportCsv(report);
    case ReportFormat::Html: return yearReportHtml(report);
    case ReportFormat::Text: break;
  }
  return yearReportText(report, styleForStandardOutput());
}

std::string textOfLines(const std::vector<YearLine>& lines, ReportFormat format) {
  switch (format) {
    case ReportFormat::Csv: return yearLinesCsv(lines);
    case ReportFormat::Html: return yearLinesHtml(lines);
    case ReportFormat::Text: break;
  }
  return yearLinesText(lines, styleForStandardOutput());
}

class Report : public Command {
 public:
  void define(CLI::App& command) override {
    command.footer(
        "With YEAR: the income and expense tables (categories by months, and the year),\n"
        "each month's totals and income less expenses, and a chart of the months.\n"
        "Without: one line for each year the books hold. A month recorded more than\n"
        "once is added up and marked *. Text has colour only on a terminal, and not\n"
        "when NO_COLOR is set.");
    command.add_option("YEAR", year_, "The year as stored (26 is not 2026)")->type_name("")->check(wholeYear());
    command.add_option("--format", format_, "text (default), csv or html")
        ->type_name("FORMAT")
        ->check(oneOf(kFormats));
  }

  int run(const std::filesystem::path& books, Output& output) override {
    Notes notes;
    const Ledger income = readLedger(books, kIncomeLedger, notes);
    const Ledger expense = readLedger(books, kExpenseLedger, notes);
    refuseTorn(income);
    refuseTorn(expense);
    const ReportFormat format = kFormats.at(format_);
    std::string text;
    if (!year_.empty()) {
      const int year = std::stoi(year_);
      const YearReport report = yearReport(year, income, expense, latestYearFromToday(), notes);
      if (!report.recordedAtAll()) notes.push_back("nothing is recorded for " + std::to_string(year));
      text = textOfYear(report, format);
    } else {
      const std::vector<YearLine> lines = yearLines(income, expense, latestYearFromToday(), notes);
      if (lines.empty()) notes.push_back("nothing is recorded");
      text = textOfLines(lines, format);
    }
    output.notes(notes);
    output.write(text);
    return kDone;
  }

 private:
  std::string year_;
  std::string format_ = "text";
};

}  // namespace

std::unique_ptr<Command> makeReport() { return std::make_unique<Report>(); }

}  // namespace hb::commands
