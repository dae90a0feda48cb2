// homebooks check: what is wrong or suspicious in the record files and in
// the targets file, one line each; exit status 1 when anything is found.
#include "commands/check.h"
#include "commands/check_sync.h"
#include "commands/command.h"
#include "commands/record_verdict.h"
#include "console/exit_status.h"

namespace hb {
namespace {

class Check : public Command {
 public:
  void define(CLI::App& command) override {
    command.footer(
        "One line each, with the file and the record number, or the line of\n"
        "TARGETS.CSV. It changes nothing.\n"
        "Exit status 0 when nothing is found, 1 when something is. The record files\n"
        "are read under their locks as the findings are written to a file (or\n"
        "/dev/null), and read whole first for a pipe or a terminal, so that a reader\n"
        "that stops reading never holds up a save.");
  }

  // Held under their locks as export holds them: only while no reader can
  // hold the findings up.
  int run(const std::filesystem::path& books, Output& output) override {
    const Reading reading = output.neverWaits() ? Reading::Held : Reading::Whole;
    const NotesHeld held(output, reading == Reading::Held);
    Notes notes;
    const Ledger income = readLedger(books, kIncomeLedger, notes, reading);
    const Ledger expense = readLedger(books, kExpenseLedger, notes, reading);
    const double latestYear = latestYearFromToday();
    output.notes(notes);
    FindingLines findings(output);
    for (const Ledger* ledger : {&income, &expense}) {
      checkLedger(*ledger, latestYear, findings);
      checkLeftovers(books, *ledger, findings);
      checkConflictCopies(books, *ledger, findings);
    }
    checkSyncIgnores(books, findings);
    const std::optional<std::size_t> targets = checkTargets(books, findings);
    writeChecked({&income, &expense}, targets, findings.count(), output);
    return findings.count() == 0 ? kDone : kFoundSomething;
  }
};

}  // namespace

std::unique_ptr<Command> makeCheck() { return std::make_unique<Check>(); }

}  // namespace hb
