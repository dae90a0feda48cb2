// homebooks import LEDGER FILE [--sort] [--dry-run] [--force]: replaces a
// ledger with the months of a CSV as export LEDGER writes it, saying what
// changes.
#include "commands/arguments.h"
#include "commands/command.h"
#include "commands/escape.h"
#include "commands/import_csv.h"
#include "commands/import_summary.h"
#include "commands/local_time.h"
#include "commands/wording.h"
#include "console/exit_status.h"
#include "records/ledger_replace.h"

namespace hb {
namespace {

// Every bad row on standard error, then what became of the import.
int refuseRows(const ImportedLedger& imported, const std::string& csvName, Output& output) {
  for (const BadRow& bad : imported.bad) output.note(csvName + " line " + std::to_string(bad.line) + ": " + bad.what);
  output.note(csvName + ": " + counted(imported.bad.size(), "bad row") + "; nothing was imported");
  return kFoundSomething;
}

class Import : public Command {
 public:
  void define(CLI::App& command) override {
    command.footer(
        "FILE is a CSV as export LEDGER writes it, edited in a spreadsheet: a year\n"
        "mended, a month removed or added. Every row is checked first, and a bad one\n"
        "stops it before anything is written. It says what changes, and keeps the old\n"
        "file beside the new, dated as backup dates its copies. Exit status 1 when\n"
        "FILE is refused.");
    command.add_option("LEDGER", ledger_, "income or expense")->type_name("")->required()->check(ledgerName(""));
    command.add_option("FILE", csv_, "The CSV")->type_name("")->required()->check(existingFile());
    command.add_flag("--sort", sort_, "The months in calendar order, not in record order");
    command.add_flag("--dry-run", dryRun_, "Say what would change, and write nothing");
    command.add_flag("--force", force_, "Even if the ledger has changed since the export");
  }

  // The ledger is held under its exclusive lock from its read to its
  // replacement, so that the summary is of the ledger the import replaces.
  int run(const std::filesystem::path& books, Output& output) override {
    const LedgerKind& kind = *ledgerNamed(ledger_);
    const std::string csvName = printable(csv_);
    const std::string text = readImportFile(csv_);
    LedgerReplacement replacement(books, kind.layout, kImporting);
    const Ledger ledger{kind, replacement.ledger()};
    refuseTorn(ledger);
    ImportedLedger imported = readImport(text, ledger);
    if (!imported.bad.empty()) return refuseRows(imported, csvName, output);
    if (sort_) sortByCalendar(imported);

    const std::string file = std::string(ledger.fileName());
    if (ledger.snapshot.missing())
      output.note(noSuchFile(file, books, "the import makes it"));
    if (!imported.origin)
      output.note(csvName + " names no file it was made from: whether " + file + " has changed since is not checked");
    // A CSV that would change nothing is no change whatever its record
    // column and origin say: the same CSV imported twice, for one.
    const std::vector<MonthEntry> months = entriesOf(imported);
    if (replacement.holds(months)) {
      output.write(file + " holds these months already: nothing was written\n");
      return kDone;
    }
    const std::string summary = importSummary(ledger, imported, csvName);
    const Origin now = originOf(ledger.snapshot);
    if (imported.origin && *imported.origin != now && !force_) {
      output.write(summary);
      output.note(file + " has changed since " + csvName + " was exported from it (" +
                  std::to_string(imported.origin->length) + " bytes then, " + std::to_string(now.length) +
                  " now); nothing was imported: export it again, or import it anyway with --force");
      return kFoundSomething;
    }
    if (dryRun_) {
      output.write(summary + "a dry run: nothing was written\n");
      return kDone;
    }
    const std::optional<std::filesystem::path> backup = replacement.replaceWith(months, localNow());
    output.write(summary + "wrote " + file + ", " + std::to_string(months.size() * kind.layout.length) + " bytes" +
                 (backup ? "; the ledger as it was is " + printable(backup->string()) : "") + "\n");
    return kDone;
  }

 private:
  std::string ledger_;
  std::string csv_;
  bool sort_ = false;
  bool dryRun_ = false;
  bool force_ = false;
};

}  // namespace

std::unique_ptr<Command> makeImport() { return std::make_unique<Import>(); }

}  // namespace hb
