/*
 * Runs the report, export, check, backup and import commands, each as one function that returns
 * the exit status. Those that print ledger data collect notes while reading, build their whole
 * text in memory, then hand over notes and text in that order, so a failure while reading or
 * formatting leaves no partial result. Import parses its CSV against the locked ledger and passes
 * a chain of checks, several of which can end the run, before it replaces the file.
 */
#include "commands/commands.h"

#include <langinfo.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <ctime>

#include "commands/backup.h"
#include "commands/check.h"
#include "commands/export.h"
#include "commands/escape.h"
#include "commands/fingerprint.h"
#include "commands/import_csv.h"
#include "commands/import_summary.h"
#include "commands/report_formats.h"
#include "console/service_failure.h"
#include "records/ledger_replace.h"

namespace hb::commands {
namespace {

// Block characters in a UTF-8 locale; colour only on a terminal, and not
// when NO_COLOR is set to anything.
TextStyle styleForStandardOutput() {
  // An empty NO_COLOR counts as unset. The codeset is that of the locale the process has set; in
  // the plain C locale it is not UTF-8.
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

// Any name but the income ledger's gives the expense ledger, so the name must be validated before
// it gets here.
const LedgerKind& ledgerNamed(const std::string& name) {
  return name == kIncomeLedger.name ? kIncomeLedger : kExpenseLedger;
}

// Only for words whose plural adds an s: 1 gives "1 bad row", 0 gives "0 bad rows".
std::string counted(std::size_t n, const std::string& one) { return std::to_string(n) + " " + one + (n == 1 ? "" : "s"); }

// Every bad row on standard error, then what became of the import.
int refuseRows(const ImportedLedger& imported, const std::string& csvName, Output& output) {
  for (const BadRow& bad : imported.bad) output.note(csvName + " line " + std::to_string(bad.line) + ": " + bad.what);
  output.note(csvName + ": " + counted(imported.bad.size(), "bad row") + "; nothing was imported");
  return kFoundSomething;
}

// The lengths are compared first because std::equal reads bytes.size() bytes from the ledger and
// would run past the end of a shorter one.
bool holdsExactly(const LedgerSnapshot& ledger, const std::vector<std::uint8_t>& bytes) {
  return ledger.fileLength() == bytes.size() && std::equal(bytes.begin(), bytes.end(), ledger.bytes().begin());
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
    // A year with no records is still printed and still ends in kDone; only this note tells it
    // apart.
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
  // Notes go out only now because building the report can add to them.
  output.notes(notes);
  output.write(text);
  return kDone;
}

int runExport(const std::filesystem::path& books, const std::string& ledger, ExportFormat format, Output& output) {
  Notes notes;
  std::vector<Ledger> read;
  read.reserve(2);
  for (const LedgerKind* kind : {&kIncomeLedger, &kExpenseLedger}) {
    // An empty name selects both ledgers, income first.
    if (!ledger.empty() && ledger != kind->name) continue;
    read.push_back(readLedger(books, *kind, notes));
    refuseTorn(read.back());
  }
  // The pointers are taken once read is complete, since a push_back that reallocates would move
  // the ledgers they point to.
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
  // tm_year counts from 1900, and one more year is allowed: in 2026 it is 126, which gives 2027.
  const double latestYear = localNow().tm_year + 1900 + 1;
  // Index 0 is income and index 1 expense, here and in the pointer list given to findingsText; the
  // two orders must stay the same.
  std::vector<std::vector<Finding>> findings = {checkLedger(income, latestYear), checkLedger(expense, latestYear)};
  checkLeftovers(books, income, findings[0]);
  checkLeftovers(books, expense, findings[1]);
  output.notes(notes);
  output.write(findingsText({&income, &expense}, findings));
  // Notes do not affect the status; only findings do.
  return findings[0].empty() && findings[1].empty() ? kDone : kFoundSomething;
}

int runBackup(const std::filesystem::path& books, const std::filesystem::path& directory, Output& output) {
  // One ledger copied is enough for success; only a count of zero is a failure.
  if (backUp(books, directory, localNow(), output) == 0)
    throw ServiceFailure("no record file in " + printable(books.string()) + ": nothing was copied");
  return kDone;
}

// The ledger is held under its exclusive lock from its read to its
// replacement, so that the summary is of the ledger the import replaces.
int runImport(const std::filesystem::path& books, const std::string& ledgerName, const std::filesystem::path& csv,
              ImportOptions options, Output& output) {
  const LedgerKind& kind = ledgerNamed(ledgerName);
  const std::string csvName = printable(csv.string());
  // Read before the lock is taken, so a CSV that cannot be read fails without holding up other
  // users of the ledger.
  const std::string text = readImportFile(csv);
  LedgerReplacement replacement(books, kind.layout);
  const Ledger ledger{kind, replacement.ledger()};
  refuseTorn(ledger);
  const ImportedLedger imported = readImport(text, ledger);
  // One bad row refuses the whole CSV, so a ledger is not replaced by part of its months.
  if (!imported.bad.empty()) return refuseRows(imported, csvName, output);

  const std::string file = std::string(ledger.fileName());
  if (ledger.snapshot.missing())
    output.note(file + ": no such file in " + printable(books.string()) + ": the import makes it");
  if (!imported.origin)
    output.note(csvName + " names no file it was made from: whether " + file + " has changed since is not checked");
  const std::string summary = importSummary(ledger, imported, csvName);
  const Origin now = originOf(ledger.snapshot);
  // This comes before the dry run and the comparison of contents, so a stale CSV ends in
  // kFoundSomething even with dryRun set or with months that match the ledger. A CSV without an
  // origin passes, with only the note above.
  if (imported.origin && *imported.origin != now && !options.force) {
    output.write(summary);
    output.note(file + " has changed since " + csvName + " was exported from it (" + std::to_string(imported.origin->length) +
                " bytes then, " + std::to_string(now.length) +
                " now); nothing was imported: export it again, or import it anyway with --force");
    return kFoundSomething;
  }
  const std::vector<std::uint8_t> bytes = recordFileOf(imported.months, kind.layout);
  // Comparing the finished bytes avoids a rewrite, and a backup copy, that would change nothing.
  if (holdsExactly(ledger.snapshot, bytes)) {
    output.write(summary + file + " holds these months already: nothing was written\n");
    return kDone;
  }
  if (options.dryRun) {
    output.write(summary + "a dry run: nothing was written\n");
    return kDone;
  }
  // lexically_normal tidies the path shown to the user: with books ".", "./x" becomes "x".
  const std::filesystem::path backup =
      replacement.replace(bytes, (books / backupName(kind.layout, localNow())).lexically_normal());
  // Written only after replace has returned, so a replacement that throws is not reported as done.
  // The backup is mentioned only if there was a ledger to keep.
  output.write(summary + "wrote " + file + ", " + std::to_string(bytes.size()) + " bytes" +
               (ledger.snapshot.missing() ? "" : "; the ledger as it was is " + printable(backup.string())) + "\n");
  return kDone;
}

}  // namespace hb::commands
