// homebooks export [LEDGER] [--format FORMAT]: every recorded month of
// both ledgers, or of one, as CSV, JSON or a journal.
#include "commands/arguments.h"
#include "commands/command.h"
#include "commands/export.h"
#include "commands/record_verdict.h"
#include "console/exit_status.h"

namespace hb {
namespace {

enum class ExportFormat { Csv, Json, Journal };

const std::map<std::string, ExportFormat> kFormats = {
    {"csv", ExportFormat::Csv}, {"json", ExportFormat::Json}, {"journal", ExportFormat::Journal}};

// The records past 10000 that check names are in no export either.
void noteRecordsPastTheLast(const Ledger& ledger, Notes& notes) {
  const std::uint64_t whole = ledger.snapshot.wholeRecords();
  if (whole > kMaxRecords)
    notes.push_back(std::string(ledger.fileName()) + ": " + counted(whole - kMaxRecords, "record") +
                    " past record 10000 not exported: the program never reads them");
}

class Export : public Command {
 public:
  void define(CLI::App& command) override {
    command.footer(
        "Both ledgers unless one is named, in record order. A record that can be no\n"
        "month of any year is a comment in the journal, one that looks wrong is a\n"
        "transaction, and each is named on standard error, after the journal written\n"
        "before it. The journal is for hledger and the programs that read its format.\n"
        "To a file (or /dev/null) the books are read under their locks as the export\n"
        "is written; to a pipe or a terminal they are read whole first, so that a\n"
        "reader that stops reading never holds up a save. While the locks are held,\n"
        "notes for a pipe or a terminal wait, and come after the export.");
    command.add_option("LEDGER", ledger_, "income or expense (default: both)")
        ->type_name("")
        ->check(ledgerName(", or nothing for both"));
    command.add_option("--format", format_, "csv (default), json or journal")
        ->type_name("FORMAT")
        ->check(oneOf(kFormats));
  }

  // The ledgers are held under their locks while the export is written
  // only where no reader can hold the writes up, and so the save of the
  // program that waits for a lock.
  int run(const std::filesystem::path& books, Output& output) override {
    const Reading reading = output.neverWaits() ? Reading::Held : Reading::Whole;
    const NotesHeld held(output, reading == Reading::Held);
    Notes notes;
    std::vector<Ledger> read;
    read.reserve(2);
    for (const LedgerKind* kind : {&kIncomeLedger, &kExpenseLedger}) {
      if (!ledger_.empty() && ledgerNamed(ledger_) != kind) continue;
      read.push_back(readLedger(books, *kind, notes, reading));
      refuseTorn(read.back());
      noteRecordsPastTheLast(read.back(), notes);
    }
    std::vector<const Ledger*> ledgers;
    for (const Ledger& l : read) ledgers.push_back(&l);
    output.notes(notes);
    switch (kFormats.at(format_)) {
      case ExportFormat::Csv: exportCsv(ledgers, output); break;
      case ExportFormat::Json: exportJson(ledgers, output); break;
      case ExportFormat::Journal: exportJournal(ledgers, latestYearFromToday(), output); break;
    }
    return kDone;
  }

 private:
  std::string ledger_;  // empty for both
  std::string format_ = "csv";
};

}  // namespace

std::unique_ptr<Command> makeExport() { return std::make_unique<Export>(); }

}  // namespace hb
