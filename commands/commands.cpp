#include "commands/commands.h"

#include <langinfo.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <ctime>

#include "commands/backup.h"
#include "commands/check.h"
#include "commands/export.h"
#include "commands/escape.h"
#include "commands/report_formats.h"
#include "console/service_failure.h"

namespace hb::commands {
namespace {

// Block characters in a UTF-8 locale; colour only on a terminal, and not
// when NO_COLOR is set to anything.
TextStyle styleForStandardOutput() {
  const char* noColour = std::getenv("NO_COLOR");
  return {std::strcmp(nl_langinfo(CODESET), "UTF-8") == 0,
          ::isatty(STDOUT_FILENO) == 1 && (noColour == nullptr || *noColour == '\0')};
}

std::tm localNow() {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  return local;
}

}  // namespace

int runReport(const std::filesystem::path& books, std::optional<int> year, ReportFormat format, Output& output) {
  Notes notes;
  const Ledger income = readLedger(books, kIncomeLedger, notes);
  const Ledger expense = readLedger(books, kExpenseLedger, notes);
  refuseTorn(income);
  refuseTorn(expense);
  std::string text;
  if (year) {
    const YearReport report = yearReport(*year, income, expense, notes);
    if (!report.recordedAtAll()) notes.push_back("nothing is recorded for " + std::to_string(*year));
    text = format == ReportFormat::Csv    ? yearReportCsv(report)
           : format == ReportFormat::Html ? yearReportHtml(report)
                                          : yearReportText(report, styleForStandardOutput());
  } else {
    const std::vector<YearLine> lines = yearLines(income, expense, notes);
    if (lines.empty()) notes.push_back("nothing is recorded");
    text = format == ReportFormat::Csv    ? yearLinesCsv(lines)
           : format == ReportFormat::Html ? yearLinesHtml(lines)
                                          : yearLinesText(lines, styleForStandardOutput());
  }
  output.notes(notes);
  output.write(text);
  return kDone;
}

int runExport(const std::filesystem::path& books, const std::string& ledger, ExportFormat format, Output& output) {
  Notes notes;
  std::vector<Ledger> read;
  read.reserve(2);
  for (const LedgerKind* kind : {&kIncomeLedger, &kExpenseLedger}) {
    if (!ledger.empty() && ledger != kind->name) continue;
    read.push_back(readLedger(books, *kind, notes));
    refuseTorn(read.back());
  }
  std::vector<const Ledger*> ledgers;
  for (const Ledger& l : read) ledgers.push_back(&l);
  const std::string text = format == ExportFormat::Json      ? exportJson(ledgers)
                           : format == ExportFormat::Journal ? exportJournal(ledgers, notes)
                                                             : exportCsv(ledgers);
  output.notes(notes);
  output.write(text);
  return kDone;
}

int runCheck(const std::filesystem::path& books, Output& output) {
  Notes notes;
  const Ledger income = readLedger(books, kIncomeLedger, notes);
  const Ledger expense = readLedger(books, kExpenseLedger, notes);
  const double latestYear = localNow().tm_year + 1900 + 1;
  const std::vector<std::vector<Finding>> findings = {checkLedger(income, latestYear), checkLedger(expense, latestYear)};
  output.notes(notes);
  output.write(findingsText({&income, &expense}, findings));
  return findings[0].empty() && findings[1].empty() ? kDone : kFoundSomething;
}

int runBackup(const std::filesystem::path& books, const std::filesystem::path& directory, Output& output) {
  if (backUp(books, directory, localNow(), output) == 0)
    throw ServiceFailure("no record file in " + printable(books.string()) + ": nothing was copied");
  return kDone;
}

}  // namespace hb::commands
