// The books kept on two devices, as a user runs the commands in a shell: diff
// and merge against another books directory or a conflict copy, the history
// kept before the day's first write and put back by restore, the conflict
// copies a sync engine leaves named by check and noted by every command, and
// a Syncthing folder that would let homebooks' passing files travel.
#include <gtest/gtest.h>

#include <algorithm>

#include "commands/conflict_copies.h"
#include "commands/other_books.h"
#include "records/copy_name.h"
#include "records/ledger_history.h"
#include "records/rollback_journal.h"
#include "tests/support/program_run.h"
#include "tests/support/fixture.h"
#include "tests/support/table_test.h"

namespace hb::test {
namespace {

namespace fs = std::filesystem;

// Year, month word, amounts by category and total. kFeb and kFebOther are the same month with
// salaries 100 apart, which is what makes a conflict; the other income months differ from each
// other in the month itself.
const StoredMonth kJan{2026, "JANUARY", {3200, 150, 0}, 3350};
const StoredMonth kFeb{2026, "FEBRUARY", {3200, 0, 12.5}, 3212.5};
const StoredMonth kFebOther{2026, "FEBRUARY", {3100, 0, 12.5}, 3112.5};
const StoredMonth kMar{2026, "MARCH", {3300, 0, 0}, 3300};
const StoredMonth kApr{2026, "APRIL", {3300, 20, 0}, 3320};
const StoredMonth kRent{2026, "JANUARY", {900, 80}, 980};

// The bytes of an income ledger with these records in this order, 57 bytes each. Comparing them
// with a file checks the places of the records as well as their amounts.
std::vector<std::uint8_t> income(const std::vector<StoredMonth>& months) { return recordFileBytes(kIncomeLayout, months); }

// With the error code a missing directory gives an empty list instead of an exception. The names
// are sorted because a directory is iterated in no fixed order.
std::vector<std::string> namesIn(const fs::path& dir) {
  std::vector<std::string> names;
  std::error_code error;
  for (const auto& entry : fs::directory_iterator(dir, error)) names.push_back(entry.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

// The name under which the program keeps a ledger as it was before the day's first write.
std::string todayCopy(const RecordLayout& layout) { return dayCopyName(layout, today()); }

// Two separate directories stand for the two devices. Commands run in here_, so plain file names
// on the command line mean files there, while the other side is given by its full path.
class TwoBooks : public ::testing::Test {
 protected:
  ProgramRun run(const std::vector<std::string>& arguments) {
    RunOptions options;
    options.directory = here_.path();
    return runHomebooks(arguments, options);
  }
  fs::path here(const fs::path& name) const { return here_.path() / name; }
  fs::path there(const fs::path& name) const { return there_.path() / name; }
  std::string thereDir() const { return there_.path().string(); }

  TempDir here_;
  TempDir there_;
};

TEST(ConflictCopyNames, EachEnginesPatternIsALedgersCopyAndNoOtherNameIs) {
  // An empty result stands for no ledger. The refused names come close to the accepted ones: the
  // ledger itself, a backup, an empty stamp, a plain copy, a conflict copy of a journal and one of
  // a file that is no ledger.
  expectResultMatches<std::string, std::string>(
      {
          {"INCOME.sync-conflict-20261225-101010-ABCDEFG.REC", "income"},
          {"EXPENSE.sync-conflict-20261225-101010-ABCDEFG.REC", "expense"},
          {"INCOME (conflicted copy 2026-12-25 101010).REC", "income"},
          {"EXPENSE (Anna's conflicted copy 2026-12-25).REC", "expense"},
          {"INCOME.REC", ""},
          {"INCOME-20261225-101010.REC", ""},  // a backup
          {"INCOME.sync-conflict-.REC", ""},
          {"INCOME (copy 2026-12-25).REC", ""},
          {"INCOME.JNL.sync-conflict-20261225-101010-ABCDEFG", ""},
          {"NOTES.sync-conflict-20261225-101010-ABCDEFG.REC", ""},
      },
      [](const std::string& name) {
        // A null pointer means the name is no conflict copy, and the empty string lets the table
        // express that.
        const LedgerKind* kind = conflictCopyOf(name);
        return kind ? std::string(kind->name) : std::string();
      });
}

TEST(LoneFileLedger, TheNameTellsElseTheLengthElseNothing) {
  // An income record is 57 bytes and an expense record 197. The name goes first: the first file is
  // income although 197 bytes would fit an expense record. Without a telling name the length must
  // divide by just one of the two, so 57 * 197 and 0, which divide by both, and 100, which divides
  // by neither, give nothing.
  expectResultMatches<std::pair<std::string, std::uint64_t>, std::string>(
      {
          {{"INCOME (conflicted copy 2026-12-25 101010).REC", 197}, "income"},
          {{"history/EXPENSE-20261224.REC", 57}, "expense"},
          {{"laptop.rec", 57 * 3}, "income"},
          {{"laptop.rec", 197 * 2}, "expense"},
          {{"laptop.rec", 57 * 197}, ""},
          {{"laptop.rec", 0}, ""},
          {{"laptop.rec", 100}, ""},
          {{"INCOME-EXPENSE.REC", 57}, "income"},  // both names: the length tells
      },
      [](const std::pair<std::string, std::uint64_t>& file) {
        const LedgerKind* kind = ledgerOfFile(file.first, file.second);
        return kind ? std::string(kind->name) : std::string();
      });
}

TEST_F(TwoBooks, DiffListsMonthsOnlyHereOnlyThereAndDifferingWithEachAmountSideBySide) {
  writeBytes(here("INCOME.REC"), income({kJan, kFeb, kMar}));
  writeBytes(there("INCOME.REC"), income({kJan, kFebOther, kApr}));
  const ProgramRun r = run({"diff", "income", thereDir()});
  // As with the diff command of Unix, status 1 says that differences were found and is not a
  // failure.
  EXPECT_EQ(r.status, 1) << r.err;
  // January is equal on both sides and is left out. A star marks the amounts that differ in a
  // month both have. A month on one side gets dashes on the other, not 0.00, which would look like
  // a recorded zero.
  EXPECT_EQ(r.out,
            "INCOME.REC: FEBRUARY 2026 in both, differing\n"
            "                              here         there\n"
            "  Salary/wages             3200.00       3100.00  *\n"
            "  Other income                0.00          0.00\n"
            "  Interest                   12.50         12.50\n"
            "  total                    3212.50       3112.50  *\n"
            "INCOME.REC: MARCH 2026 only here\n"
            "                              here         there\n"
            "  Salary/wages             3300.00             -\n"
            "  Other income                0.00             -\n"
            "  Interest                    0.00             -\n"
            "  total                    3300.00             -\n"
            "INCOME.REC: APRIL 2026 only there\n"
            "                              here         there\n"
            "  Salary/wages                   -       3300.00\n"
            "  Other income                   -         20.00\n"
            "  Interest                       -          0.00\n"
            "  total                          -       3320.00\n"
            "INCOME.REC and " + there("INCOME.REC").string() + ": 1 month only here, 1 only there, 1 in both but differing\n");

  const ProgramRun csv = run({"diff", "income", thereDir(), "--format", "csv"});
  // CSV has a row for each amount, and the side without the month is left empty.
  EXPECT_NE(csv.out.find("income,2026,APRIL,there,Other income,,20.00\r\n"), std::string::npos) << csv.out;
  const ProgramRun json = run({"diff", "income", thereDir(), "--format", "json"});
  EXPECT_NE(json.out.find("{\"year\": 2026, \"month\": \"MARCH\", \"where\": \"here\", \"here\": {\"amounts\": [3300.00, 0.00, "
                          "0.00], \"total\": 3300.00, \"records\": 1}, \"there\": null}"),
            std::string::npos)
      << json.out;
  // Searching backwards from position 0 can match at the start alone, so this tests that the
  // output begins with the text.
  EXPECT_EQ(json.out.rfind("{\"same\": false", 0), 0u);
}

TEST_F(TwoBooks, DiffOfTheSameBooksIsExitZeroAndALoneFileNeedsItsLedgerWhenNothingTellsIt) {
  writeBytes(here("INCOME.REC"), income({kJan, kFeb}));
  writeBytes(there("INCOME.REC"), income({kJan, kFeb}));
  writeBytes(here("EXPENSE.REC"), recordFileBytes(kExpenseLayout, {kRent}));
  writeBytes(there("EXPENSE.REC"), recordFileBytes(kExpenseLayout, {kRent}));
  // Without a ledger's name both are compared, and status 0 needs both to agree.
  const ProgramRun same = run({"diff", thereDir()});
  EXPECT_EQ(same.status, 0) << same.out << same.err;
  EXPECT_NE(same.out.find(": the same months\n"), std::string::npos);

  // 57 * 197 bytes is a whole number of records of either ledger.
  std::vector<StoredMonth> many(197, kJan);
  writeBytes(there("laptop.rec"), income(many));
  const ProgramRun unsure = run({"diff", there("laptop.rec").string()});
  EXPECT_EQ(unsure.status, 64);
  EXPECT_NE(unsure.err.find("give income or expense"), std::string::npos) << unsure.err;
  const ProgramRun told = run({"diff", "income", there("laptop.rec").string()});
  EXPECT_EQ(told.status, 1);
  // The file repeats January 197 times, which is reported as a month recorded twice and not
  // compared as if it were one record.
  EXPECT_NE(told.out.find("recorded twice in"), std::string::npos);
  EXPECT_EQ(run({"merge", there("laptop.rec").string()}).status, 64);
  // With the ledger named, the same file that was refused before is accepted, here as an expense
  // ledger, and the dry run keeps it from changing anything.
  EXPECT_EQ(run({"merge", "expense", there("laptop.rec").string(), "--dry-run"}).status, 0);
}

TEST_F(TwoBooks, MergeTakesTheMonthsOnlyThereIntoTheFirstFreeSlotKeepingTheOldFile) {
  // The record in the middle with year 0 and no month is an empty slot, which a merge fills before
  // it makes the file longer.
  writeBytes(here("INCOME.REC"), income({kJan, {0, "", {}, 0}, kFeb}));
  writeBytes(there("INCOME.REC"), income({kJan, kMar, kApr}));
  const ProgramRun dry = run({"merge", thereDir(), "--dry-run"});
  EXPECT_EQ(dry.status, 0) << dry.err;
  EXPECT_NE(dry.out.find("INCOME.REC: taken from " + there("INCOME.REC").string() + ": MARCH 2026, APRIL 2026\n"),
            std::string::npos)
      << dry.out;
  // A dry run says what would be taken but leaves the ledger's bytes as they were.
  EXPECT_EQ(readBytes(here("INCOME.REC")), income({kJan, {0, "", {}, 0}, kFeb}));

  const ProgramRun r = run({"merge", thereDir()});
  EXPECT_EQ(r.status, 0) << r.err;
  // March goes into the empty second slot and April to the end, so records stand in the order of
  // their slots and not of the calendar. Existing records are not moved. Four records of 57 bytes
  // make the 228 reported.
  EXPECT_EQ(readBytes(here("INCOME.REC")), income({kJan, kMar, kFeb, kApr}));
  EXPECT_NE(r.out.find("wrote INCOME.REC, 228 bytes; the ledger as it was is"), std::string::npos) << r.out;
  // A single copy of the day although one merge took two months: the file is replaced as a whole,
  // not month by month.
  EXPECT_EQ(namesIn(here("history")), std::vector<std::string>{todayCopy(kIncomeLayout)});
  // Nothing left to take: nothing written.
  const ProgramRun again = run({"merge", thereDir()});
  EXPECT_EQ(again.status, 0);
  EXPECT_NE(again.out.find("INCOME.REC: nothing to take from"), std::string::npos) << again.out;
}

TEST_F(TwoBooks, AConflictWritesNothingWithoutPreferAndEitherSideWithIt) {
  writeBytes(here("INCOME.REC"), income({kJan, kFeb}));
  writeBytes(there("INCOME.REC"), income({kJan, kFebOther, kMar}));
  // March is only there and could be taken without any doubt, yet the conflict over February holds
  // it back too. A merge is done whole or not at all, so no half-merged ledger is left.
  const ProgramRun refused = run({"merge", thereDir()});
  EXPECT_EQ(refused.status, 1);
  EXPECT_NE(refused.out.find("FEBRUARY 2026 is in both with different amounts:\n"), std::string::npos) << refused.out;
  EXPECT_NE(refused.out.find("1 conflict: nothing was written; merge again with --prefer mine or --prefer theirs\n"),
            std::string::npos);
  EXPECT_EQ(readBytes(here("INCOME.REC")), income({kJan, kFeb}));
  // The copy for the history belongs to a write, so a refused merge does not even create the
  // directory.
  EXPECT_FALSE(fs::exists(here("history")));

  const ProgramRun mine = run({"merge", thereDir(), "--prefer", "mine"});
  EXPECT_EQ(mine.status, 0) << mine.err;
  // Preferring mine settles only the conflict: February stays as it is here and March still comes
  // over.
  EXPECT_EQ(readBytes(here("INCOME.REC")), income({kJan, kFeb, kMar}));
  const ProgramRun theirs = run({"merge", thereDir(), "--prefer", "theirs"});
  EXPECT_EQ(theirs.status, 0) << theirs.err;
  // This merge starts from the result of the one before, which already has March, so it changes
  // just February, and does so in its own slot.
  EXPECT_EQ(readBytes(here("INCOME.REC")), income({kJan, kFebOther, kMar}));
}

TEST_F(TwoBooks, AMonthRecordedTwiceIsLeftAsThisSideHasItAndNeverGainsAThirdCopy) {
  writeBytes(here("INCOME.REC"), income({kJan, kFeb, kFeb}));
  writeBytes(there("INCOME.REC"), income({kJan, kFebOther, kMar, kMar}));
  // A month recorded twice on either side leaves no single record to compare or take, so it is
  // reported and passed over. That is not a conflict: the merge ends with status 0 even though
  // nothing was written.
  const ProgramRun r = run({"merge", thereDir()});
  EXPECT_EQ(r.status, 0) << r.out << r.err;
  EXPECT_NE(r.out.find("FEBRUARY 2026 is recorded twice here (records 2 and 3)\n  left as it is here, and nothing taken for it\n"),
            std::string::npos)
      << r.out;
  EXPECT_NE(r.out.find("MARCH 2026 is recorded twice in"), std::string::npos);
  EXPECT_EQ(r.out.find("wrote"), std::string::npos);
  EXPECT_EQ(readBytes(here("INCOME.REC")), income({kJan, kFeb, kFeb}));

  const ProgramRun theirs = run({"merge", thereDir(), "--prefer", "theirs"});
  EXPECT_EQ(theirs.status, 0) << theirs.err;
  // Preferring theirs settles it for both months: the two Februaries here give way to the single
  // one there, and March comes over twice, as it stands there. The result is the other side's
  // file, byte for byte.
  EXPECT_EQ(readBytes(here("INCOME.REC")), income({kJan, kFebOther, kMar, kMar}));
}

TEST_F(TwoBooks, AMergedConflictCopyMovesIntoHistoryAndCheckAndEveryCommandSeeItBefore) {
  writeBytes(here("INCOME.REC"), income({kJan, kFeb}));
  const std::string copy = "INCOME.sync-conflict-20261225-101010-ABCDEFG.REC";
  writeBytes(here(copy), income({kJan, kMar}));
  const ProgramRun check = run({"check"});
  EXPECT_EQ(check.status, 1);
  EXPECT_NE(check.out.find(copy + ": a conflict copy of INCOME.REC made by a sync engine, whose months the books do not "
                                  "read: homebooks merge takes them\n"),
            std::string::npos)
      << check.out;
  // check already lists the copy among its findings, so the note that other commands print on the
  // error stream would say the same thing twice.
  EXPECT_EQ(check.err.find("conflict cop"), std::string::npos) << check.err;
  const ProgramRun report = run({"report", "2026"});
  EXPECT_NE(report.err.find("homebooks: 1 conflict copy of a sync engine beside the books (" + copy +
                            "): homebooks merge takes its months, homebooks check says more\n"),
            std::string::npos)
      << report.err;

  // The copy is given by its bare name, which is found because the program runs in the books
  // directory.
  const ProgramRun merged = run({"merge", copy});
  EXPECT_EQ(merged.status, 0) << merged.err;
  EXPECT_EQ(readBytes(here("INCOME.REC")), income({kJan, kFeb, kMar}));
  EXPECT_FALSE(fs::exists(here(copy)));
  // The copy is moved with its bytes intact, so the other device's version can still be looked up
  // or restored after the merge.
  EXPECT_EQ(readBytes(here("history") / copy), income({kJan, kMar}));
  EXPECT_NE(merged.out.find(copy + " moved to history/" + copy + ", so that it is never merged twice\n"), std::string::npos)
      << merged.out;
  // Once the copy lies in history it no longer counts as beside the books, and the note stops.
  EXPECT_EQ(run({"report", "2026"}).err.find("conflict cop"), std::string::npos);
}

TEST_F(TwoBooks, TheDaysFirstWriteKeepsTheFileInHistoryAndOnlyTheLastThirtyStay) {
  writeBytes(here("INCOME.REC"), income({kJan}));
  fs::create_directory(here("history"));
  std::tm day{};
  // std::tm counts years from 1900 and months from 0.
  day.tm_year = 2020 - 1900;
  day.tm_mday = 1;
  // Thirty different days without leaving a month's range: d from 0 to 27 gives 1 to 28 January,
  // and 28 and 29 give 1 and 2 February. The history is then full before the first save below.
  for (int d = 0; d < 30; ++d) {
    day.tm_mon = d / 28;
    day.tm_mday = d % 28 + 1;
    writeBytes(here("history") / dayCopyName(kIncomeLayout, day), income({kJan}));
  }
  // The first save of the day adds a 31st copy, which pushes out the oldest, that of 1 January
  // 2020. The second save, made through a new object as a later run would, finds the day's copy
  // there and must not replace it.
  LedgerFile(here_.path(), kIncomeLayout).add(MonthEntry{2026, *MonthName::fromWord("FEBRUARY"), {3200, 0, 12.5}, 3212.5});
  LedgerFile(here_.path(), kIncomeLayout).add(MonthEntry{2026, *MonthName::fromWord("MARCH"), {3300, 0, 0}, 3300});
  const std::vector<std::string> names = namesIn(here("history"));
  EXPECT_EQ(names.size(), 30u);
  EXPECT_EQ(std::count(names.begin(), names.end(), "INCOME-20200101.REC"), 0);
  // The day's one copy is the file as it was before its first save.
  EXPECT_EQ(readBytes(here("history") / todayCopy(kIncomeLayout)), income({kJan}));
}

// A day copy that cannot be made (history is a file here, as a full disk
// or a read-only directory would do) never costs a save typed in the
// full-screen program; an import, a merge and a restore stop before the
// ledger is touched.
TEST_F(TwoBooks, ADayCopyThatCannotBeMadeCostsNoSaveAndStopsAReplacementBeforeItsWrite) {
  writeBytes(here("INCOME.REC"), income({kJan}));
  // An empty file takes the place of the directory, so no copy can be created below it, whoever
  // runs the test. Taking away permissions would not stop a test run as root.
  writeBytes(here("history"), {});
  // The test calls the ledger directly, as no exception may escape: the save goes through without
  // its copy.
  LedgerFile(here_.path(), kIncomeLayout).add(MonthEntry{2026, *MonthName::fromWord("FEBRUARY"), {3200, 0, 12.5}, 3212.5});
  EXPECT_EQ(readBytes(here("INCOME.REC")), income({kJan, kFeb}));

  writeBytes(there("INCOME.REC"), income({kJan, kFeb, kMar}));
  const ProgramRun merge = run({"merge", thereDir()});
  // A merge replaces the whole file, so without a copy there would be no way back, and it stops
  // with status 2 before the ledger changes.
  EXPECT_EQ(merge.status, 2);
  EXPECT_NE(merge.err.find("INCOME-"), std::string::npos) << merge.err;
  EXPECT_EQ(readBytes(here("INCOME.REC")), income({kJan, kFeb}));
  // Neither a passing file of the stopped merge nor a journal of the earlier save may be left
  // beside the books.
  EXPECT_EQ(namesIn(here_.path()), (std::vector<std::string>{"INCOME.REC", "history"}));
}

TEST_F(TwoBooks, HistoryListsWhatChangedSinceAndRestorePutsACopyBackKeepingTodaysFile) {
  writeBytes(here("INCOME.REC"), income({kJan, kFeb, kMar}));
  fs::create_directory(here("history"));
  writeBytes(here("history/INCOME-20261201.REC"), income({kJan, kFebOther, kApr}));
  const ProgramRun history = run({"history"});
  EXPECT_EQ(history.status, 0) << history.err;
  // The changes are told from the copy towards the file of today: March was added after it and
  // April is gone since.
  EXPECT_EQ(history.out,
            "history/INCOME-20261201.REC (INCOME.REC, 3 records): since then\n"
            "  added: MARCH 2026\n"
            "  removed: APRIL 2026\n"
            "  changed: FEBRUARY 2026\n");

  const ProgramRun restore = run({"restore", "INCOME-20261201.REC"});
  EXPECT_EQ(restore.status, 0) << restore.err;
  EXPECT_EQ(readBytes(here("INCOME.REC")), income({kJan, kFebOther, kApr}));
  // The file being replaced is kept first, so a restore can itself be undone.
  EXPECT_EQ(readBytes(here("history") / todayCopy(kIncomeLayout)), income({kJan, kFeb, kMar}));
  // The counts run the other way than in the listing: April comes back, March goes and February
  // changes.
  EXPECT_NE(restore.out.find("1 month back, 1 gone, 1 changed"), std::string::npos) << restore.out;
  // Restored twice in a day: today's file is kept again, under a number.
  writeBytes(here("INCOME.REC"), income({kJan}));
  EXPECT_EQ(run({"restore", "income", here("history/INCOME-20261201.REC").string()}).status, 0);
  // The copy restored from, the day's copy of the first restore, and the numbered one of the
  // second. A save is content with the day's one copy, but a restore keeps the file again, because
  // what it replaces may have changed since.
  EXPECT_EQ(namesIn(here("history")).size(), 3u);
}

// A journal beside the ledger, of a write cut off before any byte of it
// went out: the file holds the record's former bytes.
void keepJournal(const fs::path& ledger, const std::vector<std::uint8_t>& file, std::optional<FileTie> tie) {
  // The journal is for the second record, which begins at byte 57, so the file passed in must hold
  // at least two records.
  const auto at = static_cast<off_t>(kIncomeLayout.length);
  const std::vector<std::uint8_t> former(file.begin() + at, file.begin() + at + 57), written = income({kApr});
  // A fatal assertion leaves just this function, so the caller wraps the call in
  // ASSERT_NO_FATAL_FAILURE to end its own test as well.
  ASSERT_EQ(RollbackJournal(ledger, kSystemSaveCalls).keep(JournalEntry::forWrite(at, file.size(), former, written, tie)), 0);
}

// Restore copies under the ledger's lock, which settles a journal only into
// the file it was written for: the restored file keeps every byte, whether
// the journal was this file's (settled into it first, then replaced) or
// another's (a journal synced in from another device: set aside).
TEST_F(TwoBooks, RestoreNeverSettlesAJournalIntoTheRestoredFile) {
  // The second record is a February other than the ledger's. A journal settled into the restored
  // file would put the old February back at byte 57, which the comparison of bytes below would
  // show.
  const std::vector<std::uint8_t> copy = income({kJan, kFebOther, kMar, kApr, kJan});
  fs::create_directory(here("history"));
  writeBytes(here("history/INCOME-20261201.REC"), copy);
  for (bool thisFiles : {true, false}) {
    SCOPED_TRACE(thisFiles ? "the file's own journal" : "another file's journal");
    // Both rounds use the same directory, so the journals of the first must be gone before the
    // second starts.
    for (const char* name : {"INCOME.JNL", "INCOME.JNL.not-this-file-1"}) fs::remove(here(name));
    const std::vector<std::uint8_t> file = income({kJan, kFeb});
    writeBytes(here("INCOME.REC"), file);
    std::optional<FileTie> tie;
    if (thisFiles) {
      const FileDescriptor fd(::open(here("INCOME.REC").c_str(), O_RDONLY));
      // The tie has to be taken from the ledger just written, for it is what lets the lock
      // recognise the journal as this file's own.
      tie = tieOf(fd.get(), 57, 57, "INCOME.REC");
    } else {
      // A made-up tie that stands for another device's file, as if its journal had been synced in.
      tie = FileTie{1, 2};
    }
    ASSERT_NO_FATAL_FAILURE(keepJournal(here("INCOME.REC"), file, tie));
    const ProgramRun r = run({"restore", "INCOME-20261201.REC"});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(readBytes(here("INCOME.REC")), copy);
    EXPECT_FALSE(fs::exists(here("INCOME.JNL")));
    // Only another file's journal is set aside under this name. The file's own is settled and
    // removed, so nothing of it remains.
    EXPECT_EQ(fs::exists(here("INCOME.JNL.not-this-file-1")), !thisFiles);
    EXPECT_EQ(run({"check"}).out.find("cut off"), std::string::npos);
  }
}

TEST_F(TwoBooks, CheckSaysWhenASyncthingFolderLacksTheIgnoreLines) {
  writeBytes(here("INCOME.REC"), income({kJan}));
  // Syncthing marks the root of a shared folder with .stfolder, and its presence is what makes
  // check look for the ignore lines.
  fs::create_directory(here(".stfolder"));
  const ProgramRun lacking = run({"check"});
  EXPECT_NE(lacking.out.find(".stignore of this Syncthing folder lacks *.JNL, *.JNL.not-this-file-*, *.REC.import-*, "
                             "TARGETS.CSV.new, /history"),
            std::string::npos)
      << lacking.out;
  // Each call writes .stignore anew, as mode w empties the file first, so the cases do not add up.
  // Closing it before the run makes the lines visible to the program.
  const auto ignoring = [&](const char* lines) {
    std::FILE* f = std::fopen(here(".stignore").c_str(), "w");
    std::fputs(lines, f);
    std::fclose(f);
    return run({"check"});
  };
  // A targets change's new file is as much this device's own as a journal.
  const ProgramRun withoutTargets = ignoring("*.JNL\n*.JNL.not-this-file-*\n*.REC.import-*\n/history\n");
  EXPECT_NE(withoutTargets.out.find(".stignore of this Syncthing folder lacks TARGETS.CSV.new"), std::string::npos)
      << withoutTargets.out;
  // Lines may carry Syncthing's own prefixes, (?d) and (?i), and comments may stand between them;
  // the patterns must still be recognised as present. Status 0 shows that the missing lines were
  // the one thing check had to report.
  const ProgramRun covered =
      ignoring("// homebooks\n(?d)*.JNL\n*.JNL.not-this-file-*\n*.REC.import-*\n(?i)TARGETS.CSV.new\n/history\n");
  EXPECT_EQ(covered.status, 0) << covered.out;
}

}  // namespace
}  // namespace hb::test
