// homebooks diff [income|expense] OTHER [--format FORMAT]: the months only
// in this books, only in OTHER, and in both but differing.
#include <map>

#include "commands/arguments.h"
#include "commands/command.h"
#include "commands/diff_formats.h"
#include "commands/other_books.h"
#include "console/exit_status.h"

namespace hb {
namespace {

enum class DiffFormat { Text, Csv, Json };
// Serves both as the list --format is checked against and as the lookup in run, so a new format
// needs an entry here and a case there.
const std::map<std::string, DiffFormat> kFormats = {
    {"text", DiffFormat::Text}, {"csv", DiffFormat::Csv}, {"json", DiffFormat::Json}};

// Parsing fills words_ and format_ through the options bound in define, and run then reads OTHER,
// reads the same kinds of ledger from these books and compares them pair by pair.
class Diff : public Command {
 public:
  void define(CLI::App& command) override {
    command.footer(
        "OTHER is another books directory, or one record file: a conflict copy, a\n"
        "backup, a history copy. A month is the same month when its ledger, year and\n"
        "month word agree. Exit status 0 when they are the same, 1 when they differ.");
    addLedgerAndOther(command, words_, "OTHER", "the other books");
    command.add_option("--format", format_, "text (default), csv or json")->type_name("FORMAT")->check(oneOf(kFormats));
  }

  int run(const std::filesystem::path& books, Output& output) override {
    const std::optional<LedgerAndOther> asked = ledgerAndOther(words_, output);
    if (!asked) return kUsageError;
    const std::optional<std::vector<OtherLedger>> others = readOther(asked->other, asked->ledger, output);
    if (!others) return kUsageError;
    Notes notes;
    std::vector<Ledger> mine;
    // One ledger of the same kind for each in others, in the same order, so index i pairs them
    // below.
    for (const OtherLedger& other : *others) mine.push_back(readLedger(books, other.ledger.kind, notes));
    std::vector<LedgerComparison> comparisons;
    bool same = true;
    for (std::size_t i = 0; i < others->size(); ++i) {
      refuseTorn(mine[i]);
      // Keeps pointers into mine and others, so mine must be complete before this loop: a later
      // push_back could move its ledgers and leave the pointers dangling.
      comparisons.push_back({&mine[i], &(*others)[i], monthDifferences(mine[i], (*others)[i].ledger)});
      same = same && comparisons.back().differences.empty();
    }
    output.notes(notes);
    switch (kFormats.at(format_)) {
      case DiffFormat::Text: output.write(diffText(comparisons)); break;
      case DiffFormat::Csv: output.write(diffCsv(comparisons)); break;
      case DiffFormat::Json: output.write(diffJson(comparisons)); break;
    }
    // The exit status rests on the differences alone, whichever format was written.
    return same ? kDone : kFoundSomething;
  }

 private:
  std::vector<std::string> words_;
  std::string format_ = "text";
};

}  // namespace

std::unique_ptr<Command> makeDiff() { return std::make_unique<Diff>(); }

}  // namespace hb
