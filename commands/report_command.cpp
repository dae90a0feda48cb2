// homebooks report [YEAR [--compare [OTHER]]] [--format FORMAT]: a year by
// category and month, against another year and the targets, or one line
// for every year with each category's trend, as text, CSV, HTML or JSON.
#include <langinfo.h>
#include <unistd.h>

#include <clocale>
#include <cstdlib>
#include <cstring>
#include <optional>

#include "commands/arguments.h"
#include "commands/command.h"
#include "commands/record_verdict.h"
#include "commands/report_formats.h"
#include "commands/targets.h"
#include "console/exit_status.h"

namespace hb {
namespace {

enum class ReportFormat { Text, Csv, Html, Json };

const std::map<std::string, ReportFormat> kFormats = {{"text", ReportFormat::Text},
                                                      {"csv", ReportFormat::Csv},
                                                      {"html", ReportFormat::Html},
                                                      {"json", ReportFormat::Json}};

// Block characters in a UTF-8 locale; colour only on a terminal, and not
// when NO_COLOR is set to anything. The user's character set is loaded
// here, the only place a command asks for it.
TextStyle styleForStandardOutput() {
  std::setlocale(LC_CTYPE, "");
  const char* noColour = std::getenv("NO_COLOR");
  return {std::strcmp(nl_langinfo(CODESET), "UTF-8") == 0,
          ::isatty(STDOUT_FILENO) == 1 && (noColour == nullptr || *noColour == '\0')};
}

std::string textOfYear(const YearReport& report, ReportFormat format) {
  switch (format) {
    case ReportFormat::Csv: return yearReportCsv(report);
    case ReportFormat::Html: return yearReportHtml(report);
    case ReportFormat::Json: return yearReportJson(report);
    case ReportFormat::Text: break;
  }
  return yearReportText(report, styleForStandardOutput());
}

std::string textOfLines(const std::vector<YearLine>& lines, ReportFormat format) {
  switch (format) {
    case ReportFormat::Csv: return yearLinesCsv(lines);
    case ReportFormat::Html: return yearLinesHtml(lines);
    case ReportFormat::Json: return yearLinesJson(lines);
    case ReportFormat::Text: break;
  }
  return yearLinesText(lines, styleForStandardOutput());
}

// What pass makes of both ledgers, held under their locks while it reads
// them: it writes no results, and its notes wait in memory until the locks
// are let go, so that nothing can hold up a save meanwhile. The notes of
// the records, as many as the books' records, all go out before the text.
template <class Pass>
auto passOverBooks(const std::filesystem::path& books, Output& output, Pass&& pass) {
  const NotesHeld held(output, true);
  Notes notes;
  const Ledger income = readLedger(books, kIncomeLedger, notes, Reading::Held);
  const Ledger expense = readLedger(books, kExpenseLedger, notes, Reading::Held);
  refuseTorn(income);
  refuseTorn(expense);
  output.notes(notes);
  return pass(income, expense);
}

class Report : public Command {
 public:
  void define(CLI::App& command) override {
    command.footer(
        "With YEAR: the income and expense tables (categories by months, and the year),\n"
        "each month's totals and income less expenses, and a chart of the months.\n"
        "Without: one line for each year the books hold. A month recorded more than\n"
        "once is added up and marked *. Averages are over the months with a record.\n"
        "With --compare, each category against the other year over the months both\n"
        "have recorded; with TARGETS.CSV (see homebooks targets), each category against\n"
        "its target. Without YEAR, each category's trend across the years too. Text\n"
        "has colour only on a terminal, and not when NO_COLOR is set. The books are\n"
        "read under their locks, which are let go before a line is written.");
    CLI::Option* year =
        command.add_option("YEAR", year_, "The year as stored (26 is not 2026)")->type_name("")->check(wholeYear());
    compare_ = command.add_option("--compare", other_, "Against OTHER, or without it the year before")
                   ->type_name("[OTHER]")
                   ->expected(0, 1)
                   ->check(wholeYear())
                   ->needs(year);
    command.add_option("--format", format_, "text (default), csv, html or json")
        ->type_name("FORMAT")
        ->check(oneOf(kFormats));
  }

  int run(const std::filesystem::path& books, Output& output) override {
    const ReportFormat format = kFormats.at(format_);
    std::string text;
    if (!year_.empty()) {
      const int year = std::stoi(year_);
      std::optional<double> other;
      if (compare_->count() > 0) other = other_.empty() ? year - 1 : std::stoi(other_);
      YearReport report = passOverBooks(books, output, [&](const Ledger& income, const Ledger& expense) {
        return yearReport(year, income, expense, latestYearFromToday(), output, other);
      });
      if (const std::optional<Targets> targets = readTargets(books)) {
        for (const BadTargetRow& bad : targets->bad) output.noteLater(badRowText(bad) + ": left out");
        report.targets = targetsReport(report, targets->targets);
      }
      if (!report.recordedAtAll()) output.noteLater("nothing is recorded for " + std::to_string(year));
      text = textOfYear(report, format);
    } else {
      const std::vector<YearLine> lines = passOverBooks(books, output, [&](const Ledger& income, const Ledger& expense) {
        return yearLines(income, expense, latestYearFromToday(), output);
      });
      if (lines.empty()) output.noteLater("nothing is recorded");
      text = textOfLines(lines, format);
    }
    output.writeNotes();
    output.write(text);
    return kDone;
  }

 private:
  std::string year_;
  std::string other_;
  CLI::Option* compare_ = nullptr;
  std::string format_ = "text";
};

}  // namespace

std::unique_ptr<Command> makeReport() { return std::make_unique<Report>(); }

}  // namespace hb
