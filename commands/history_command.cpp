// homebooks history: the copies in history/, each with what differs from
// today's books: the months added since, removed since, and changed.
#include <algorithm>

#include "commands/command.h"
#include "commands/escape.h"
#include "commands/month_diff.h"
#include "commands/other_books.h"
#include "console/exit_status.h"
#include "records/ledger_history.h"
#include "records/shared_read.h"

namespace hb {
namespace {

// The months of one kind of difference as an indented line, such as "  added: A, B"; an empty
// string when there are none, so copyText joins its three lines without testing each.
std::string listed(const char* what, const std::vector<MonthDifference>& differences, Where where) {
  std::string months;
  for (const MonthDifference& d : differences)
    if (d.where == where) months += (months.empty() ? "" : ", ") + monthKeyText(d.key);
  return months.empty() ? "" : std::string("  ") + what + ": " + months + "\n";
}

// What today's ledger has that the copy had not (added), the copy had that
// today's has not (removed), and both have but differing (changed).
std::string copyText(const std::string& name, const Ledger& today, const Ledger& copy) {
  // The argument order gives the words their sense: today's ledger comes first, so OnlyHere is a
  // month added since the copy, and swapping the two would exchange added and removed.
  const std::vector<MonthDifference> differences = monthDifferences(today, copy);
  std::string out = name + " (" + std::string(today.fileName()) + ", " + counted(copy.snapshot.wholeRecords(), "record") + "): ";
  if (differences.empty()) return out + "the same months as today's\n";
  return out + "since then\n" + listed("added", differences, Where::OnlyHere) +
         listed("removed", differences, Where::OnlyThere) + listed("changed", differences, Where::Differ);
}

class History : public Command {
 public:
  void define(CLI::App& command) override {
    command.footer(
        "Before the first write of each day to a ledger (a save or a correction in the\n"
        "full-screen program, an import, a merge, a restore) the file as it was is kept\n"
        "in history/ in the books directory, as history/INCOME-20261225.REC; the last 30\n"
        "of each ledger are kept. homebooks restore COPY puts one back.");
  }

  int run(const std::filesystem::path& books, Output& output) override {
    Notes notes;
    // Both ledgers are read once, before the loop, so each copy is compared with the same books.
    const Ledger income = readLedger(books, kIncomeLedger, notes), expense = readLedger(books, kExpenseLedger, notes);
    std::vector<std::filesystem::path> copies;
    std::error_code error;
    // With no history directory, the overload taking an error code gives an empty range instead of
    // throwing, which leads to the "no copies" text below.
    for (const auto& entry : std::filesystem::directory_iterator(books / kHistoryDirectory, error))
      if (entry.is_regular_file(error)) copies.push_back(entry.path());
    // Directory order is unspecified; sorted by path, names dated year first put a ledger's copies
    // oldest first.
    std::sort(copies.begin(), copies.end());
    std::string out;
    for (const std::filesystem::path& path : copies) {
      const std::string name = printable((std::filesystem::path(kHistoryDirectory) / path.filename()).string());
      const LedgerKind* kind = ledgerOfFile(path, std::filesystem::file_size(path, error));
      if (kind == nullptr) {
        notes.push_back(name + ": no record file of either ledger, passed over");
        continue;
      }
      // The kind is told by its address, so this relies on ledgerOfFile pointing at the constants
      // themselves, not at a copy.
      const Ledger& today = kind == &kIncomeLedger ? income : expense;
      const Ledger copy{*kind, LedgerSnapshot(kind->layout, readRecordFileShared(path, kind->layout.length,
                                                                                  ledgerBytes(kind->layout)))};
      if (copy.snapshot.torn()) {
        notes.push_back(name + ": not a whole number of records, passed over");
        continue;
      }
      out += copyText(name, today, copy);
    }
    // This tests the files found, not the text made: when every file was passed over, out stays
    // empty and the notes say why.
    if (copies.empty()) out = "no copies in " + printable((books / kHistoryDirectory).string()) + " yet\n";
    output.notes(notes);
    output.write(out);
    return kDone;
  }
};

}  // namespace

std::unique_ptr<Command> makeHistory() { return std::make_unique<History>(); }

}  // namespace hb
