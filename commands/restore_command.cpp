// homebooks restore [income|expense] COPY: puts a copy of a ledger back as
// its record file, under the ledger's lock, today's file kept in history/
// first. A journal beside the file is settled only into the file it was
// written for, before the copy goes in: one written for another file is
// set aside, never applied to the restored file.
#include <algorithm>

#include "commands/arguments.h"
#include "commands/command.h"
#include "commands/escape.h"
#include "commands/month_diff.h"
#include "commands/other_books.h"
#include "console/exit_status.h"
#include "records/ledger_history.h"
#include "records/ledger_replace.h"

namespace hb {
namespace {

// The cast makes the numeric order of where part of this function: 0 is counted as gone, 1 as
// back, 2 as changed. Reordering those values would swap the words without any error, and a fourth
// value would count past the end of the array. With counts of 0, 2 and 1 the text is "2 months
// back, 0 gone, 1 changed".
std::string changeText(const Ledger& today, const Ledger& copy) {
  std::size_t counts[3] = {0, 0, 0};
  for (const MonthDifference& d : monthDifferences(today, copy)) ++counts[static_cast<int>(d.where)];
  return counted(counts[1], "month") + " back, " + std::to_string(counts[0]) + " gone, " + std::to_string(counts[2]) +
         " changed";
}

class Restore : public Command {
 public:
  void define(CLI::App& command) override {
    command.footer(
        "COPY is a history copy (a name in history/ will do), a backup, or any record\n"
        "file of the ledger; its name or length tells which ledger, else give income or\n"
        "expense before it. The ledger's file as it is now is kept in history/ first.");
    addLedgerAndOther(command, words_, "COPY", "the copy");
  }

  int run(const std::filesystem::path& books, Output& output) override {
    std::optional<LedgerAndOther> asked = ledgerAndOther(words_, output);
    if (!asked) return kUsageError;
    std::error_code error;
    // A bare name is looked for in history/ only when nothing of that name exists at the path as
    // typed, so a file in the working directory wins. A path with a directory in it is taken as it
    // stands. The error_code forms make a failed lookup count as "not there" instead of throwing.
    if (!std::filesystem::exists(asked->other, error) && !asked->other.has_parent_path() &&
        std::filesystem::exists(books / kHistoryDirectory / asked->other, error))
      asked->other = (books / kHistoryDirectory / asked->other).lexically_normal();
    if (std::filesystem::is_directory(asked->other, error)) {
      output.note(printable(asked->other.string()) + " is a directory: give one record file");
      return kUsageError;
    }
    const std::optional<std::vector<OtherLedger>> copies = readOther(asked->other, asked->ledger, output);
    if (!copies) return kUsageError;
    const OtherLedger& copy = copies->front();
    const LedgerKind& kind = copy.ledger.kind;
    // The kind comes from the copy as it was read, and current is taken from the replacement
    // itself, so the comparison, the counts and the write below all concern the same contents.
    LedgerReplacement replacement(books, kind.layout, kRestoring);
    const Ledger current{kind, replacement.ledger()};
    const std::string file(current.fileName());
    const auto bytes = copy.ledger.snapshot.bytes();
    // A copy of exactly kMaxRecords whole records still passes. The 10000 in the note is plain
    // text and does not follow the constant.
    if (copy.ledger.snapshot.wholeRecords() > static_cast<std::uint64_t>(kMaxRecords)) {
      output.note(copy.name + ": holds records past 10000, which the program never reads; nothing was restored");
      return kFoundSomething;
    }
    const std::string changes = changeText(current, copy.ledger);
    // The lengths are compared first because std::equal is given no end for the second range and
    // would read past a shorter file. A missing file matches no copy, so even an empty copy goes
    // on to be written.
    if (!current.snapshot.missing() && current.snapshot.fileLength() == bytes.size() &&
        std::equal(bytes.begin(), bytes.end(), current.snapshot.bytes().begin())) {
      output.write(file + " is " + copy.name + " already: nothing was written\n");
      return kDone;
    }
    const std::filesystem::path kept = replacement.replaceKeepingHistory(bytes, today());
    // current still describes the file before the replacement, so missing() here tells whether
    // there was an earlier file whose kept path can be named.
    output.write("restored " + file + " from " + copy.name + " (" + counted(bytes.size(), "byte") + "; " + changes +
                 ")" + (current.snapshot.missing() ? "" : "; the file as it was is " + printable(kept.lexically_normal().string())) + "\n");
    return kDone;
  }

 private:
  std::vector<std::string> words_;
};

}  // namespace

std::unique_ptr<Command> makeRestore() { return std::make_unique<Restore>(); }

}  // namespace hb
