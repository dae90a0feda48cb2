#include "commands/command_line.h"

#include <CLI/CLI.hpp>

#include <cstdio>
#include <iostream>
#include <map>
#include <string>

#include "commands/commands.h"

namespace hb::commands {
namespace {

constexpr const char* kDescription =
    "homebooks: household bookkeeping in two ledgers of months, income and expenses, kept in the record files "
    "INCOME.REC and EXPENSE.REC. Without a command it is the full-screen program; a command reads the books "
    "(never creating a missing record file) and ends.";

constexpr const char* kExitStatuses =
    "Exit status: 0 done; 1 check found something, or the full-screen program found no terminal it can run on; "
    "2 a record file or the output could not be read or written; 64 a usage error.";

const std::map<std::string, ReportFormat> kReportFormats = {
    {"text", ReportFormat::Text}, {"csv", ReportFormat::Csv}, {"html", ReportFormat::Html}};
const std::map<std::string, ExportFormat> kExportFormats = {
    {"csv", ExportFormat::Csv}, {"json", ExportFormat::Json}, {"journal", ExportFormat::Journal}};

void addBooksOption(CLI::App& app, std::string& books) {
  app.add_option("--books", books, "the directory of INCOME.REC and EXPENSE.REC (default: the current directory)")
      ->type_name("DIR")
      ->check(CLI::ExistingDirectory);
}

struct Arguments {
  std::string books = ".";
  int year = 0;
  ReportFormat reportFormat = ReportFormat::Text;
  std::string ledger;
  ExportFormat exportFormat = ExportFormat::Csv;
  std::string backupDirectory;
};

struct Commands {
  CLI::App* report;
  CLI::App* exportRecords;
  CLI::App* check;
  CLI::App* backup;
  CLI::Option* year;
};

Commands defineCommands(CLI::App& app, Arguments& a) {
  Commands c{};
  c.report = app.add_subcommand("report", "A year's income and expenses by category and month, or every year's totals");
  c.report->footer(
      "With YEAR: the income and expense tables (categories by months, and the year), each month's totals and "
      "income less expenses, and a chart of the months. Without: one line for each year the books hold. A month "
      "recorded more than once is added up and marked *. Text has colour only on a terminal without NO_COLOR.");
  c.year = c.report->add_option("YEAR", a.year, "the year, as stored: 26 and 2026 are two years")
               ->check(CLI::PositiveNumber);
  c.report->add_option("--format", a.reportFormat, "text (default), csv or html")
      ->transform(CLI::CheckedTransformer(kReportFormats, CLI::ignore_case));
  addBooksOption(*c.report, a.books);

  c.exportRecords = app.add_subcommand("export", "Every recorded month as CSV, JSON or an hledger journal");
  c.exportRecords->footer(
      "Both ledgers unless one is named, in record order. A record whose year or month cannot be a date is a "
      "comment in the journal, and named on standard error.");
  c.exportRecords->add_option("LEDGER", a.ledger, "income or expense (default: both)")
      ->check(CLI::IsMember({"income", "expense"}));
  c.exportRecords->add_option("--format", a.exportFormat, "csv (default), json or journal")
      ->transform(CLI::CheckedTransformer(kExportFormats, CLI::ignore_case));
  addBooksOption(*c.exportRecords, a.books);

  c.check = app.add_subcommand("check", "List what is wrong or suspicious in the record files, one line each");
  c.check->footer("It changes nothing. Exit status 0 when nothing is found, 1 when something is.");
  addBooksOption(*c.check, a.books);

  c.backup = app.add_subcommand("backup", "Copy both record files into DIR, with the date and time in their names");
  c.backup->footer(
      "The two record files are the whole books: to restore a copy, copy it back as INCOME.REC or EXPENSE.REC "
      "while homebooks is not running.");
  c.backup->add_option("DIR", a.backupDirectory, "where the copies go")->required()->check(CLI::ExistingDirectory);
  addBooksOption(*c.backup, a.books);
  return c;
}

int runParsed(const Commands& c, const Arguments& a) {
  Output output(stdout, stderr);
  try {
    if (c.report->parsed())
      return runReport(a.books, c.year->count() > 0 ? std::optional(a.year) : std::nullopt, a.reportFormat, output);
    if (c.exportRecords->parsed()) return runExport(a.books, a.ledger, a.exportFormat, output);
    if (c.check->parsed()) return runCheck(a.books, output);
    return runBackup(a.books, a.backupDirectory, output);
  } catch (const std::exception& failure) {
    output.note(failure.what());
    return kServiceFailed;
  }
}

}  // namespace

CommandLineOutcome runCommandLine(int argc, char** argv) {
  CLI::App app(kDescription, "homebooks");
  app.footer(kExitStatuses);
  app.set_version_flag("--version", "homebooks " HOMEBOOKS_VERSION);
  app.require_subcommand(0, 1);
  Arguments arguments;
  addBooksOption(app, arguments.books);
  const Commands commands = defineCommands(app, arguments);
  try {
    app.parse(argc, argv);
  } catch (const CLI::ParseError& e) {
    // Help and the version are printed on standard output and end well.
    if (e.get_exit_code() == static_cast<int>(CLI::ExitCodes::Success)) return {app.exit(e), "."};
    std::cerr << "homebooks: " << e.what() << "\nRun homebooks --help for the commands and their options.\n";
    return {kUsageError, "."};
  }
  if (app.get_subcommands().empty()) return {std::nullopt, arguments.books};
  std::cout.flush();
  return {runParsed(commands, arguments), arguments.books};
}

}  // namespace hb::commands
