// homebooks merge [income|expense] OTHER [--dry-run] [--prefer mine|theirs]:
// takes into this books every month that only OTHER has, and settles the
// months both have with different amounts as --prefer says; without it
// such a conflict stops the merge before anything is written.
#include <map>
#include <optional>

#include "commands/arguments.h"
#include "commands/command.h"
#include "commands/conflict_copies.h"
#include "commands/escape.h"
#include "commands/local_time.h"
#include "commands/month_merge.h"
#include "commands/other_books.h"
#include "console/exit_status.h"
#include "console/service_failure.h"
#include "records/copy_name.h"
#include "records/ledger_history.h"
#include "records/ledger_replace.h"

namespace hb {
namespace {

// The words --prefer takes. Prefer::Neither has no word here: run takes it when prefer_ is empty.
const std::map<std::string, Prefer> kPreferences = {{"mine", Prefer::Mine}, {"theirs", Prefer::Theirs}};

std::string monthList(const std::vector<MonthKey>& keys) {
  std::string out;
  for (const MonthKey& key : keys) out += (out.empty() ? "" : ", ") + monthKeyText(key);
  return out;
}

// One ledger of the merge: held under its exclusive lock from its read to
// its replacement, so that the summary is of the file the merge replaces.
struct LedgerMerge {
  // Members are initialized in the order they are declared, so replacement must stay declared
  // before mine, which is built from the ledger that replacement read.
  LedgerMerge(const std::filesystem::path& books, const OtherLedger& other)
      : replacement(books, other.ledger.kind.layout, kMerging), mine{other.ledger.kind, replacement.ledger()} {}
  LedgerReplacement replacement;
  Ledger mine;
  // Holds a pointer to mine, so it is set only once this struct stands where it will stay: run
  // makes each one on the heap and moves only the pointer to it.
  std::optional<LedgerComparison> comparison;
  MergePlan plan;
};

// Tells in words what planMerge decided, from the plan and the comparison both, so its cases must
// follow planMerge's. The months only OTHER has come first, then the conflicts, then the months
// recorded twice. m.comparison must be set before the call.
std::string planText(const LedgerMerge& m, Prefer prefer) {
  const LedgerComparison& c = *m.comparison;
  const std::string file(m.mine.fileName()), from = c.there->name;
  std::string out;
  if (!m.plan.taken.empty()) out += file + ": taken from " + from + ": " + monthList(m.plan.taken) + "\n";
  for (const MonthDifference& d : c.differences) {
    // A month recorded twice may differ too, but planMerge does not count it as a conflict; the
    // loop below tells of it.
    if (d.where != Where::Differ || recordedTwice(d)) continue;
    out += file + ": " + monthKeyText(d.key) + " is in both with different amounts:\n" + sideBySide(c, d);
    // With Prefer::Neither no line follows the two sides, as run then stops with the count of
    // conflicts.
    if (prefer == Prefer::Mine) out += "  kept as it is here (--prefer mine)\n";
    if (prefer == Prefer::Theirs) out += "  taken from " + from + " (--prefer theirs)\n";
  }
  for (const MonthDifference& d : c.differences) {
    // A month that only this side has is left alone by the merge, however many records it has, so
    // there is nothing to tell.
    if (!recordedTwice(d) || d.where == Where::OnlyHere) continue;
    out += twiceText(c, d);
    // Without --prefer theirs this holds even when this side lacks the month: two records of MARCH
    // 2026 in OTHER and none here add nothing.
    out += prefer == Prefer::Theirs ? "  taken as " + from + " has it (--prefer theirs)\n"
                                    : "  left as it is here, and nothing taken for it\n";
  }
  for (RecordNumber n : m.plan.passedOver)
    out += from + " record " + std::to_string(n) + ": no month of any year: not taken\n";
  if (!m.plan.changes) out += file + ": nothing to take from " + from + "\n";
  return out;
}

// Runs in two passes: each ledger is read, compared and planned first, and only when no unsettled
// conflict stands in any of them is the first one written.
class Merge : public Command {
 public:
  void define(CLI::App& command) override {
    command.footer(
        "OTHER is another books directory or one record file, such as a conflict copy\n"
        "a sync engine made. A month both have with different amounts is a conflict:\n"
        "without --prefer nothing is written and the exit status is 1. Each ledger it\n"
        "changes is written as import writes it, the old file kept beside it. A merged\n"
        "conflict copy is moved into history/, so that it is never merged twice.");
    addLedgerAndOther(command, words_, "OTHER", "the other books");
    command.add_flag("--dry-run", dryRun_, "Say what would be done, and write nothing");
    command.add_option("--prefer", prefer_, "mine or theirs: which side a conflict takes")
        ->type_name("SIDE")
        ->check(oneOf(kPreferences));
  }

  int run(const std::filesystem::path& books, Output& output) override {
    const Prefer prefer = prefer_.empty() ? Prefer::Neither : kPreferences.at(prefer_);
    const std::optional<LedgerAndOther> asked = ledgerAndOther(words_, output);
    if (!asked) return kUsageError;
    other_ = asked->other;
    const std::optional<std::vector<OtherLedger>> others = readOther(other_, asked->ledger, output);
    if (!others) return kUsageError;
    std::vector<std::unique_ptr<LedgerMerge>> merges;
    std::string summary;
    std::size_t conflicts = 0;
    for (const OtherLedger& other : *others) {
      // Passed over before a LedgerMerge is made, so that this side's ledger is not opened for
      // replacement when there is nothing to compare it with.
      if (other.ledger.snapshot.missing()) continue;  // a directory without the ledger gives nothing
      auto m = std::make_unique<LedgerMerge>(books, other);
      refuseTorn(m->mine);
      // Exactly kMaxRecords whole records still pass. The ledger as merged is held to the same
      // limit in planMerge, and both throw before the second pass, so no ledger has been written
      // by then.
      if (m->mine.snapshot.wholeRecords() > static_cast<std::uint64_t>(kMaxRecords))
        throw ServiceFailure(std::string(m->mine.fileName()) + ": holds records past 10000, which a merge would lose; nothing was merged");
      m->comparison = LedgerComparison{&m->mine, &other, monthDifferences(m->mine, other.ledger)};
      m->plan = planMerge(*m->comparison, prefer);
      conflicts += m->plan.conflicts.size();
      summary += planText(*m, prefer);
      // Kept until run returns, so that each replacement lives on from the reading of its ledger
      // to the writing below.
      merges.push_back(std::move(m));
    }
    // Conflicts are counted over all the ledgers: none in one and two in the other leave both
    // unwritten. This comes before the dry run is looked at, so --dry-run with unsettled conflicts
    // gives the same exit status as a real merge.
    if (conflicts > 0 && prefer == Prefer::Neither) {
      output.write(summary + counted(conflicts, "conflict") +
                   ": nothing was written; merge again with --prefer mine or --prefer theirs\n");
      return kFoundSomething;
    }
    // Asked once, before anything is written, so that the dry run and the real merge go by the
    // same answer.
    const bool conflictCopy = isConflictCopyIn(books);
    if (dryRun_) {
      output.write(summary + (conflictCopy ? printable(other_.string()) + " would be moved into history/\n" : "") +
                   "a dry run: nothing was written\n");
      return kDone;
    }
    for (const auto& m : merges) {
      if (!m->plan.changes) continue;
      const std::string file(m->mine.fileName());
      // A ledger that was missing here has no old file, so the summary then names no copy of it.
      const bool missing = m->mine.snapshot.missing();
      const std::filesystem::path copy = m->replacement.replace(
          m->plan.bytes, (books / datedCopyName(m->mine.kind.layout, localNow())).lexically_normal());
      summary += "wrote " + file + ", " + std::to_string(m->plan.bytes.size()) + " bytes" +
                 (missing ? "" : "; the ledger as it was is " + printable(copy.string())) + "\n";
    }
    // Moved only after every replacement is done: when one throws, the conflict copy is still in
    // its place to be merged again. It is moved too when it had nothing to give.
    if (conflictCopy) {
      const std::filesystem::path moved = moveIntoHistory(books, other_);
      summary += printable(other_.string()) + " moved to " + printable(moved.lexically_normal().string()) + ", so that it is never merged twice\n";
    }
    output.write(summary);
    return kDone;
  }

 private:
  // A conflict copy beside the books, which goes into their history once
  // merged; one elsewhere is left where it is.
  bool isConflictCopyIn(const std::filesystem::path& books) const {
    // These calls report through error instead of throwing, and give false when they fail, so a
    // path that cannot be looked at counts as no conflict copy and is not moved.
    std::error_code error;
    // A bare file name has an empty parent path, which equivalent could not find; "." stands for
    // the directory it is in.
    const std::filesystem::path dir = other_.has_parent_path() ? other_.parent_path() : ".";
    return std::filesystem::is_regular_file(other_, error) && conflictCopyOf(other_.filename().string()) &&
           std::filesystem::equivalent(dir, books, error);
  }

  std::vector<std::string> words_;
  // Set by run from words_, before isConflictCopyIn reads it.
  std::filesystem::path other_;
  std::string prefer_;
  bool dryRun_ = false;
};

}  // namespace

std::unique_ptr<Command> makeMerge() { return std::make_unique<Merge>(); }

}  // namespace hb
