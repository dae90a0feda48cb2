// homebooks import as a user runs it in a shell: a table of CSVs against the
// record file each one makes or the refusal it gets; the books of
// books_fixture.h and two full ledgers exported and imported back; a year
// mended and a month removed, with the summary, the backup, the dry run and
// the check that the file has not changed since the export.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <fstream>
#include <ostream>
#include <string>
#include <thread>
#include <vector>

#include "tests/commands/books_fixture.h"
#include "tests/support/program_run.h"
#include "tests/support/table_test.h"

namespace hb::test {
namespace {

using Bytes = std::vector<std::uint8_t>;

void writeText(const std::filesystem::path& file, const std::string& text) {
  std::ofstream(file, std::ios::binary | std::ios::trunc) << text;
}

std::vector<std::string> filesIn(const std::filesystem::path& dir) {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(dir)) names.push_back(entry.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

// INCOME-YYYYMMDD-HHMMSS.REC, as backup names its copies.
bool isBackupName(const std::string& name) {
  if (name.size() != 26 || !name.starts_with("INCOME-") || !name.ends_with(".REC") || name[15] != '-') return false;
  return std::all_of(name.begin() + 7, name.begin() + 22, [](char c) { return c == '-' || std::isdigit(c); });
}

// The income ledger every case of the table starts from: one month, whose
// month field holds a comma and a quote, as no screen writes it.
const std::vector<StoredMonth> kOneMonth = {{2026, "JU,\"NE", {1, 2, 3}, 6}};
const std::string kHeader = "record,year,month,Salary/wages,Other income,Interest,total\r\n";
// Record 1 as the export writes it.
const std::string kRecordOne = "1,2026,\"JU,\"\"NE\",1.00,2.00,3.00,6.00\r\n";
const std::string kUnchecked =
    "homebooks: in.csv names no file it was made from: whether INCOME.REC has changed since is not checked\n";

struct Imported {
  int status;
  std::string err;
  Bytes file;
  friend bool operator==(const Imported&, const Imported&) = default;
};

void PrintTo(const Imported& i, std::ostream* out) {
  *out << "status " << i.status << ", \"" << i.err << "\", " << i.file.size() << " bytes "
       << ::testing::PrintToString(i.file);
}

Imported importCsv(const std::string& csv) {
  TempDir dir;
  writeBytes(dir.path() / "INCOME.REC", recordFileBytes(kIncomeLayout, kOneMonth));
  writeText(dir.path() / "in.csv", csv);
  const ProgramRun r = runHomebooks({"import", "income", "in.csv"}, {.directory = dir.path()});
  return {r.status, r.err, readBytes(dir.path() / "INCOME.REC")};
}

Imported taken(const std::vector<StoredMonth>& months) {
  return {0, kUnchecked, recordFileBytes(kIncomeLayout, months)};
}

// Every bad row named, then nothing written.
Imported refused(const std::vector<std::string>& rows) {
  std::string err;
  for (const std::string& row : rows) err += "homebooks: in.csv " + row + "\n";
  err += "homebooks: in.csv: " + std::to_string(rows.size()) + (rows.size() == 1 ? " bad row" : " bad rows") +
         "; nothing was imported\n";
  return {1, err, recordFileBytes(kIncomeLayout, kOneMonth)};
}

std::string manyMonths(int count) {
  std::string csv = kHeader;
  for (int n = 0; n < count; ++n) csv += ",2026,MAY,1,0,0,1\r\n";
  return csv;
}

TEST(ImportCsv, EachRowIsTakenAsTheScreensTakeItOrTheCsvIsRefusedWhole) {
  const StoredMonth june = kOneMonth.front();
  expectResultMatches<std::string, Imported>(
      {
          // A spreadsheet's byte order mark and CRLF; a month word in any
          // case; amounts without decimals or with more; a total that is
          // not the amounts' sum is replaced.
          {"\xEF\xBB\xBF" + kHeader + kRecordOne + ",2026,mAy,1200,1200.00,0.125,1\r\n",
           taken({june, {2026, "MAY", {1200, 1200, 0.125}, 2400.125}})},
          // LF, a quoted header in other case, the months put in the order
          // of their record column, the empty one last, no line end at the
          // end; a record number of no month orders as well.
          {"\"Record\",\"YEAR\",month,Salary/wages,Other income,Interest,total\n"
           ",2026,MARCH,5,0,0,5\n9,2025,FEBRUARY,2,0,0,2\n" + kRecordOne.substr(0, kRecordOne.size() - 2),
           taken({june, {2025, "FEBRUARY", {2}, 2}, {2026, "MARCH", {5}, 5}})},
          // Empty amounts are 0, as an Enter in an amount field; a year
          // is taken as it is stored, 26 as 26; a row of empty fields is
          // passed over.
          {kHeader + ",,,,,,\r\n,26,APRIL,,7.5,,\r\n", taken({{26, "APRIL", {0, 7.5}, 7.5}})},
          {kHeader + ",twenty,MAY,1,2,3,6\r\n", refused({"line 2: year \"twenty\" is not a number"})},
          {kHeader + ",0,MAY,1,2,3,6\r\n,,MAY,1,2,3,6\r\n",
           refused({"line 2: year 0 is a free slot, not a year", "line 3: no year"})},
          // A year is a whole number from 1 to 9999, as in a record; one of
          // more digits than a single holds is not taken as its nearest.
          {kHeader + ",99999999,MAY,1,2,3,6\r\n,2026.5,MAY,1,2,3,6\r\n,-5,MAY,1,2,3,6\r\n",
           refused({"line 2: year \"99999999\" is not a year from 1 to 9999",
                    "line 3: year \"2026.5\" is not a whole number",
                    "line 4: year \"-5\" is not a year from 1 to 9999"})},
          // A cell of any length is quoted by its first 40 characters or
          // so, an escape never cut in two.
          {kHeader + "," + std::string(100000, '7') + "x,MAY,1,2,3,6\r\n",
           refused({"line 2: year \"" + std::string(40, '7') + "...\" is not a number"})},
          {kHeader + ",2026,\x01" + std::string(100, 'A') + ",1,2,3,6\r\n",
           refused({"line 2: month \"\\x01" + std::string(36, 'A') + "...\" is no month word, JANUARY to DECEMBER"})},
          {kHeader + ",2026,JUNY,1,2,3,6\r\n",
           refused({"line 2: month \"JUNY\" is no month word, JANUARY to DECEMBER"})},
          // Quoted, a comma is part of its field, which is no number.
          {kHeader + ",2026,MAY,\"1,200.00\",0,0,1200\r\n",
           refused({"line 2: Salary/wages \"1,200.00\" is not a number"})},
          {kHeader + ",2026,MAY,nan,0,0,nan\r\n,2026,MAY,1e39,0,0,1e39\r\n",
           refused({"line 2: Salary/wages \"nan\" is not a number", "line 3: Salary/wages \"1e39\" is not a number"})},
          // An amount is money below a hundred billion in size, as in a
          // record, judged as typed: the nearest single of 1e11 is below it.
          {kHeader + ",2026,MAY,100000000000,0,0,1e11\r\n,2026,MAY,0,-1e11,0,-1e11\r\n",
           refused({"line 2: Salary/wages \"100000000000\" is too large to add up",
                    "line 3: Other income \"-1e11\" is too large to add up"})},
          {kHeader + ",2026,MAY,99999999999.99,0,0,\r\n", taken({{2026, "MAY", {99999997952}, 99999997952}})},
          {kHeader + ",2026,MAY,3e38,3e38,0,6e38\r\n",
           refused({"line 2: Salary/wages \"3e38\" is too large to add up; Other income \"3e38\" is too large to add up"})},
          {kHeader + ",2026,MAY,1,2,6\r\n", refused({"line 2: 6 fields where the header has 7"})},
          // Every bad row is named, a good one between them too passed.
          {kHeader + "x,2026,JUNE,1,2,3,6\r\n" + kRecordOne + "1,2026,MAY,1,2,3,6\r\n,2026,MAY,1,\"2\"3,3,6\r\n",
           refused({"line 2: record \"x\" is not a record number from 1 to 10000 (leave it empty for a new month)",
                    "line 4: record 1 is on line 3 too (leave it empty for a new month)",
                    "line 5: text after the closing quote of field 5"})},
          {kHeader + ",2026,\"MAY,1,2,3,6\r\n", refused({"line 2: field 3 opens a quote that is never closed"})},
          // Each field whose quotes are undone keeps its own bytes.
          {kHeader + ",2026,\"JU\"\"NE\",\"1\"\"2\",\"\"\"3\",0,\r\n",
           refused({"line 2: month \"JU\"NE\" is no month word, JANUARY to DECEMBER; Salary/wages \"1\"2\" is not a "
                    "number; Other income \"\"3\" is not a number"})},
          {manyMonths(10000), taken(std::vector<StoredMonth>(10000, {2026, "MAY", {1}, 1}))},
          {manyMonths(10001), refused({"line 10002: the 10001st month: a ledger holds 10000 at most"})},
          {"record,year,month,Rent/mortgage,total\r\n",
           refused({"line 1: the header is not the income ledger's, which is " + kHeader.substr(0, kHeader.size() - 2)})},
          {"", refused({"line 1: no header: the file is empty"})},
      },
      importCsv);
}

// What the summary says of typed values: every one that a single does not
// hold as the screens would show it typed, and a long total cut short.
TEST(ImportCsv, TheSummaryNamesEveryValueASingleCannotHoldAsTyped) {
  TempDir dir;
  writeText(dir.path() / "in.csv", kHeader +
                                       ",2026,MAY,16777217,1234567.89,0.1,\r\n"
                                       ",2026,JUNE,0.125,99999999999,12.345," + std::string(60, '9') + "\r\n"
                                       ",2026,JULY,100.10,-0.005,16777216,16777316\r\n");
  const ProgramRun r = runHomebooks({"import", "income", "in.csv"}, {.directory = dir.path()});
  EXPECT_EQ(r.status, 0) << r.err;
  const std::size_t first = r.out.find("in.csv line");
  ASSERT_NE(first, std::string::npos) << r.out;
  EXPECT_EQ(r.out.substr(first, r.out.find("INCOME.REC: 3 months") - first),
            "in.csv line 2: Salary/wages \"16777217\" is stored as 16777216.00\n"
            "in.csv line 2: Other income \"1234567.89\" is stored as 1234567.88\n"
            "in.csv line 2: no total: the sum of its amounts, 18011784.00, is taken\n"
            "in.csv line 3: Other income \"99999999999\" is stored as 99999997952.00\n"
            "in.csv line 3: total \"" + std::string(40, '9') + "...\" is replaced by the sum of its amounts, "
            "99999997952.00\n"
            "in.csv line 4: Other income \"-0.005\" is stored as 0.00\n");
}

// A stored amount that is no money is refused left as exported too, so
// that an import never writes a record check calls unsound.
TEST(ImportCsv, AStoredAmountTooLargeToAddUpIsABadRowLeftAsExported) {
  TempDir dir;
  const std::vector<StoredMonth> huge = {{2026, "MAY", {1099511627776.0}, 1099511627776.0}};
  writeBytes(dir.path() / "INCOME.REC", recordFileBytes(kIncomeLayout, huge));
  writeText(dir.path() / "in.csv", kHeader + "1,2026,MAY,1099511627776.00,0.00,0.00,1099511627776.00\r\n");
  const ProgramRun r = runHomebooks({"import", "income", "in.csv"}, {.directory = dir.path()});
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.err,
            "homebooks: in.csv line 2: Salary/wages \"1099511627776.00\" is too large to add up\n"
            "homebooks: in.csv: 1 bad row; nothing was imported\n");
  EXPECT_EQ(readBytes(dir.path() / "INCOME.REC"), recordFileBytes(kIncomeLayout, huge));
}

TEST(ImportCsv, AnotherLedgersCsvIsRefusedWithTheCommandItNeeds) {
  TempDir dir;
  writeFixtureBooks(dir.path());
  const Bytes expense = readBytes(dir.path() / "EXPENSE.REC");
  writeText(dir.path() / "income.csv", runHomebooks({"export", "income"}, {.directory = dir.path()}).out);
  writeText(dir.path() / "both.csv", runHomebooks({"export"}, {.directory = dir.path()}).out);
  const ProgramRun income = runHomebooks({"import", "expense", "income.csv"}, {.directory = dir.path()});
  EXPECT_EQ(income.status, 1);
  EXPECT_EQ(income.err,
            "homebooks: income.csv line 1: the header is the income ledger's: import the file with homebooks import "
            "income\nhomebooks: income.csv: 1 bad row; nothing was imported\n");
  const ProgramRun both = runHomebooks({"import", "expense", "both.csv"}, {.directory = dir.path()});
  EXPECT_EQ(both.status, 1);
  EXPECT_TRUE(both.err.starts_with("homebooks: both.csv line 1: the header is that of both ledgers: import the CSV "
                                   "of one, as homebooks export expense writes it\n"))
      << both.err;
  EXPECT_EQ(readBytes(dir.path() / "EXPENSE.REC"), expense);
}

// The summary of an import that wrote: its lines, the line that says what
// it wrote, and the backup that line names, which holds the old ledger.
struct Written {
  std::string summary;
  std::string backup;
};

Written splitWritten(const ProgramRun& r, const std::filesystem::path& dir) {
  const std::string lead = "wrote INCOME.REC, ";
  const std::size_t at = r.out.rfind(lead);
  if (at == std::string::npos) return {r.out, ""};
  const std::string name = r.out.substr(r.out.rfind(' ') + 1, 26);
  EXPECT_TRUE(isBackupName(name)) << r.out;
  EXPECT_EQ(r.out.substr(at), lead + std::to_string(readBytes(dir / "INCOME.REC").size()) +
                                  " bytes; the ledger as it was is " + name + "\n");
  return {r.out.substr(0, at), name};
}

TEST_F(Books, TheIncomeLedgerExportedAndImportedComesBackWithItsFreeSlotClosed) {
  const Bytes before = readBytes(file("INCOME.REC"));
  writeText(file("income.csv"), run({"export", "income"}).out);
  const ProgramRun r = run({"import", "income", "income.csv"});
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.err, "");
  std::vector<StoredMonth> closed = kFixtureIncome;
  closed.erase(closed.begin() + 4);
  EXPECT_EQ(readBytes(file("INCOME.REC")), recordFileBytes(kIncomeLayout, closed));
  const Written w = splitWritten(r, dir_.path());
  EXPECT_EQ(w.summary,
            "INCOME.REC records 6 to 7 become records 5 to 6\n"
            "INCOME.REC: 6 months from income.csv in place of 6: 0 added, 0 removed, 0 changed, 0 totals replaced\n");
  EXPECT_EQ(readBytes(file(w.backup.c_str())), before);
}

TEST_F(Books, TheExpenseLedgerComesBackOnceItsNanIsMended) {
  const Bytes before = readBytes(file("EXPENSE.REC"));
  const std::string csv = run({"export", "expense"}).out;
  writeText(file("expense.csv"), csv);
  const ProgramRun nan = run({"import", "expense", "expense.csv"});
  EXPECT_EQ(nan.status, 1);
  EXPECT_EQ(nan.err,
            "homebooks: expense.csv line 4: Gas/heating \"nan\" is not a number\n"
            "homebooks: expense.csv: 1 bad row; nothing was imported\n");
  EXPECT_EQ(readBytes(file("EXPENSE.REC")), before);

  std::string mended = csv;
  mended.replace(mended.find(",nan,"), 5, ",60,");
  writeText(file("expense.csv"), mended);
  const ProgramRun r = run({"import", "expense", "expense.csv"});
  EXPECT_EQ(r.status, 0) << r.err;
  // Records 1 and 2 byte for byte, and record 4's month field; the totals
  // are the sums of the amounts.
  std::vector<StoredMonth> expected = kFixtureExpense;
  expected[2].amounts[2] = 60;
  expected[2].total = 1070;
  expected[3].total = 1060;
  EXPECT_EQ(readBytes(file("EXPENSE.REC")), recordFileBytes(kExpenseLayout, expected));
  EXPECT_TRUE(r.out.starts_with(
      "EXPENSE.REC record 3, FEBRUARY 2026: Gas/heating nan becomes 60.00, total nan becomes 1070.00\n"
      "EXPENSE.REC record 4, MAR\\x1B]0;x\\x07 2026: total 1000.00 becomes 1060.00\n"
      "expense.csv line 4: total \"nan\" is replaced by the sum of its amounts, 1070.00\n"
      "expense.csv line 5: total \"1000.00\" is replaced by the sum of its amounts, 1060.00\n"
      "EXPENSE.REC: 4 months from expense.csv in place of 4: 0 added, 0 removed, 2 changed, 2 totals replaced\n"
      "wrote EXPENSE.REC, 788 bytes; the ledger as it was is EXPENSE-"))
      << r.out;
}

// The fixture's year typed as 26 mended, and the second February removed,
// as doc/commands.md shows it.
TEST_F(Books, AYearAndADuplicateMonthAreMendedWithADryRunFirstAndABackupKept) {
  const Bytes before = readBytes(file("INCOME.REC"));
  std::string csv = run({"export", "income"}).out;
  csv.replace(csv.find("7,26,APRIL"), 10, "7,2026,APRIL");
  csv.erase(csv.find("4,2026,FEBRUARY"), csv.find("6,2026,MARCH") - csv.find("4,2026,FEBRUARY"));
  writeText(file("income.csv"), csv);
  const std::string summary =
      "INCOME.REC record 4, FEBRUARY 2026: removed\n"
      "INCOME.REC record 7, APRIL 26: year 26 becomes 2026\n"
      "INCOME.REC records 6 to 7 become records 4 to 5\n"
      "INCOME.REC: 5 months from income.csv in place of 6: 0 added, 1 removed, 1 changed, 0 totals replaced\n";

  const ProgramRun dry = run({"import", "income", "income.csv", "--dry-run"});
  EXPECT_EQ(dry.status, 0);
  EXPECT_EQ(dry.out, summary + "a dry run: nothing was written\n");
  EXPECT_EQ(readBytes(file("INCOME.REC")), before);
  EXPECT_EQ(filesIn(dir_.path()), (std::vector<std::string>{"EXPENSE.REC", "INCOME.REC", "income.csv"}));

  const ProgramRun r = run({"import", "income", "income.csv"});
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.err, "");
  const Written w = splitWritten(r, dir_.path());
  EXPECT_EQ(w.summary, summary);
  std::vector<StoredMonth> mended = {kFixtureIncome[0], kFixtureIncome[1], kFixtureIncome[2], kFixtureIncome[5],
                                     kFixtureIncome[6]};
  mended[4].year = 2026;
  EXPECT_EQ(readBytes(file("INCOME.REC")), recordFileBytes(kIncomeLayout, mended));
  EXPECT_EQ(readBytes(file(w.backup.c_str())), before);
  // and the day's first write kept the ledger as it was in the history too.
  EXPECT_EQ(filesIn(dir_.path()),
            (std::vector<std::string>{"EXPENSE.REC", w.backup, "INCOME.REC", "history", "income.csv"}));
  EXPECT_EQ(filesIn(dir_.path() / "history").size(), 1u);

  // The same CSV again: its record column and its origin are of the ledger
  // before, but it changes nothing, and that is no refusal.
  const Bytes imported = readBytes(file("INCOME.REC"));
  const ProgramRun again = run({"import", "income", "income.csv"});
  EXPECT_EQ(again.status, 0);
  EXPECT_EQ(again.err, "");
  EXPECT_EQ(again.out, "INCOME.REC holds these months already: nothing was written\n");
  EXPECT_EQ(readBytes(file("INCOME.REC")), imported);
  EXPECT_EQ(filesIn(dir_.path()),
            (std::vector<std::string>{"EXPENSE.REC", w.backup, "INCOME.REC", "history", "income.csv"}));
  EXPECT_EQ(filesIn(dir_.path() / "history").size(), 1u);
}

// A year mended puts a month out of its place; --sort puts the months in
// calendar order, said as records that move, and without it they keep the
// order of the record column.
TEST_F(Books, SortPutsTheMonthsInCalendarOrder) {
  std::string csv = run({"export", "income"}).out;
  csv.replace(csv.find("7,26,APRIL"), 10, "7,2025,APRIL");
  writeText(file("income.csv"), csv);
  const std::string mended = "INCOME.REC record 7, APRIL 26: year 26 becomes 2025\n";
  const ProgramRun asListed = run({"import", "income", "income.csv", "--dry-run"});
  EXPECT_EQ(asListed.out, mended + "INCOME.REC records 6 to 7 become records 5 to 6\n"
                          "INCOME.REC: 6 months from income.csv in place of 6: 0 added, 0 removed, 1 changed, 0 totals replaced\n"
                          "a dry run: nothing was written\n");

  const ProgramRun sorted = run({"import", "income", "income.csv", "--sort"});
  EXPECT_EQ(sorted.status, 0) << sorted.err;
  EXPECT_EQ(splitWritten(sorted, dir_.path()).summary,
            mended +
                "INCOME.REC record 7 becomes record 1\n"
                "INCOME.REC records 1 to 4 become records 2 to 5\n"
                "INCOME.REC: 6 months from income.csv in place of 6: 0 added, 0 removed, 1 changed, 0 totals replaced\n");
  std::vector<StoredMonth> inOrder = {kFixtureIncome[6], kFixtureIncome[0], kFixtureIncome[1],
                                      kFixtureIncome[2], kFixtureIncome[3], kFixtureIncome[5]};
  inOrder[0].year = 2025;
  EXPECT_EQ(readBytes(file("INCOME.REC")), recordFileBytes(kIncomeLayout, inOrder));
}

// A save holds the lock while its record is half written; the import
// waits for it, and then finds a ledger its CSV was not made from.
TEST_F(Books, AnImportWaitsForASaveInProgressAndRefusesTheCsvThatMissesItsMonth) {
  writeText(file("income.csv"), run({"export", "income"}).out);
  const Bytes month = recordFileBytes(kIncomeLayout, {{2026, "APRIL", {3200, 0, 0}, 3200}});
  const int fd = ::open(file("INCOME.REC").c_str(), O_WRONLY | O_APPEND);
  ASSERT_GE(fd, 0);
  ASSERT_EQ(::flock(fd, LOCK_EX), 0);
  ASSERT_EQ(::write(fd, month.data(), 20), 20);
  StartedProgram import({"import", "income", "income.csv"}, {.directory = dir_.path()});
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  EXPECT_TRUE(import.running());
  ASSERT_EQ(::write(fd, month.data() + 20, month.size() - 20), static_cast<ssize_t>(month.size() - 20));
  const Bytes saved = readBytes(file("INCOME.REC"));
  ::flock(fd, LOCK_UN);
  ::close(fd);
  const ProgramRun r = import.wait();
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.out.find("INCOME.REC record 8, APRIL 2026: removed\n"), std::string::npos) << r.out;
  EXPECT_TRUE(r.err.ends_with("(399 bytes then, 456 now); nothing was imported: export it again, or import it "
                              "anyway with --force\n"))
      << r.err;
  EXPECT_EQ(readBytes(file("INCOME.REC")), saved);
}

// Two imports of CSVs made from the same ledger, waiting for one lock: the
// one that comes second finds the file the first put in place, and is
// refused, rather than replacing the ledger it read before.
TEST_F(Books, OfTwoImportsAtOnceTheSecondFindsTheFirstsLedger) {
  std::string csv = run({"export", "income"}).out;
  writeText(file("one.csv"), csv);
  csv.replace(csv.find("7,26,APRIL"), 10, "7,2026,APRIL");
  writeText(file("two.csv"), csv);
  const int fd = ::open(file("INCOME.REC").c_str(), O_RDONLY);
  ASSERT_GE(fd, 0);
  ASSERT_EQ(::flock(fd, LOCK_EX), 0);
  StartedProgram one({"import", "income", "one.csv"}, {.directory = dir_.path()});
  StartedProgram two({"import", "income", "two.csv"}, {.directory = dir_.path()});
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  EXPECT_TRUE(one.running() && two.running());
  ::flock(fd, LOCK_UN);
  ::close(fd);
  const ProgramRun first = one.wait();
  const ProgramRun second = two.wait();
  std::vector<int> statuses = {first.status, second.status};
  std::sort(statuses.begin(), statuses.end());
  EXPECT_EQ(statuses, (std::vector<int>{0, 1})) << first.err << second.err;
  const ProgramRun& refused = first.status == 1 ? first : second;
  EXPECT_NE(refused.err.find("INCOME.REC has changed since"), std::string::npos) << refused.err;
  std::vector<StoredMonth> months = kFixtureIncome;
  months.erase(months.begin() + 4);
  if (refused.err.find("one.csv") != std::string::npos) months.back().year = 2026;
  EXPECT_EQ(readBytes(file("INCOME.REC")), recordFileBytes(kIncomeLayout, months));
}

TEST(Import, MakesAMissingLedgerFromMonthsKeptElsewhere) {
  TempDir dir;
  writeText(dir.path() / "kept.csv", kHeader + ",2024,JANUARY,2000,0,1.5,\r\n");
  const ProgramRun dry = runHomebooks({"import", "income", "kept.csv", "--dry-run"}, {.directory = dir.path()});
  EXPECT_EQ(dry.status, 0);
  EXPECT_FALSE(std::filesystem::exists(dir.path() / "INCOME.REC"));
  const ProgramRun r = runHomebooks({"import", "income", "kept.csv"}, {.directory = dir.path()});
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.err,
            "homebooks: INCOME.REC: no such file in .: the import makes it\n"
            "homebooks: kept.csv names no file it was made from: whether INCOME.REC has changed since is not checked\n");
  EXPECT_EQ(r.out,
            "INCOME.REC record 1, JANUARY 2024: added from line 2\n"
            "kept.csv line 2: no total: the sum of its amounts, 2001.50, is taken\n"
            "INCOME.REC: 1 month from kept.csv in place of 0: 1 added, 0 removed, 0 changed, 1 total replaced\n"
            "wrote INCOME.REC, 57 bytes\n");
  EXPECT_EQ(readBytes(dir.path() / "INCOME.REC"), recordFileBytes(kIncomeLayout, {{2024, "JANUARY", {2000, 0, 1.5}, 2001.5}}));
}

// Another program that keeps these books may add a month's amounts up in
// another order: an unchanged export of its file comes back as it is.
TEST(Import, AnUnchangedExportKeepsATotalAddedUpInAnotherOrder) {
  const std::vector<float> amounts = {1234.56f, 0.07f, 89.99f, 1000.5f, 0.33f, 17.17f, 3.01f, 250.5f, 0.11f,
                                      99.95f,   7.77f, 1.01f,  33.3f, 0.09f, 5.55f,  12.12f, 0.03f};
  float inOrder = 0;
  for (float a : amounts) inOrder += a;
  ASSERT_NE(inOrder, monthTotal(kExpenseLayout, amounts)) << "the fixture needs another sum order";
  TempDir dir;
  const Bytes file = recordFileBytes(kExpenseLayout, {{2026, "MAY", {amounts.begin(), amounts.end()}, inOrder}});
  writeBytes(dir.path() / "EXPENSE.REC", file);
  writeText(dir.path() / "expense.csv", runHomebooks({"export", "expense"}, {.directory = dir.path()}).out);
  const ProgramRun r = runHomebooks({"import", "expense", "expense.csv"}, {.directory = dir.path()});
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.out, "EXPENSE.REC holds these months already: nothing was written\n");
  EXPECT_EQ(readBytes(dir.path() / "EXPENSE.REC"), file);
  EXPECT_EQ(filesIn(dir.path()), (std::vector<std::string>{"EXPENSE.REC", "expense.csv"}));
}

// A record whose every cell is left as exported, but whose bytes another
// writer left other than the program writes them, is written anew.
TEST(Import, AnUnchangedExportPutsBackTheBlanksAfterARecordsNumbers) {
  const std::vector<StoredMonth> months = {{2026, "MAY", {1, 2, 3}, 6}, {2026, "JUNE", {4, 5, 6}, 15}};
  TempDir dir;
  Bytes file = recordFileBytes(kIncomeLayout, months);
  file[kIncomeLayout.length + kIncomeLayout.amounts[1].offset + 9] = 'x';
  writeBytes(dir.path() / "INCOME.REC", file);
  writeText(dir.path() / "income.csv", runHomebooks({"export", "income"}, {.directory = dir.path()}).out);
  const ProgramRun r = runHomebooks({"import", "income", "income.csv"}, {.directory = dir.path()});
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.out.substr(0, r.out.find("wrote")),
            "INCOME.REC record 2, JUNE 2026: the blanks after its numbers are put back\n"
            "INCOME.REC: 2 months from income.csv in place of 2: 0 added, 0 removed, 1 changed, 0 totals replaced\n");
  EXPECT_EQ(readBytes(dir.path() / "INCOME.REC"), recordFileBytes(kIncomeLayout, months));
}

// Record n is month n from January 1900, with amounts of three decimals,
// which the CSV shows with two: every cell left as exported keeps its value.
std::vector<StoredMonth> fullLedger(const RecordLayout& layout) {
  std::vector<StoredMonth> months;
  for (int n = 0; n < kMaxRecords; ++n) {
    std::vector<float> amounts;
    for (std::size_t k = 0; k < layout.amounts.size(); ++k)
      amounts.push_back(static_cast<float>((n * 37 + static_cast<int>(k) * 101) % 100000) / 1000);
    months.push_back({1900.0 + n / 12, std::string(MonthName::fromCode(std::to_string(n % 12 + 1))->word()),
                      {amounts.begin(), amounts.end()}, monthTotal(layout, amounts)});
  }
  return months;
}

TEST(FullLedgers, TenThousandMonthsComeBackByteForByteAndMoveUpWhenTheFirstIsRemoved) {
  for (const LedgerKind* kind : {&kIncomeLedger, &kExpenseLedger}) {
    SCOPED_TRACE(kind->name);
    TempDir dir;
    const std::vector<StoredMonth> months = fullLedger(kind->layout);
    const std::filesystem::path ledger = dir.path() / kind->layout.fileName;
    writeBytes(ledger, recordFileBytes(kind->layout, months));
    const std::string csv = runHomebooks({"export", std::string(kind->name)}, {.directory = dir.path()}).out;
    writeText(dir.path() / "all.csv", csv);
    const ProgramRun same = runHomebooks({"import", std::string(kind->name), "all.csv"}, {.directory = dir.path()});
    EXPECT_EQ(same.status, 0);
    EXPECT_TRUE(same.out.ends_with(std::string(kind->layout.fileName) + " holds these months already: nothing was written\n"))
        << same.out;

    std::string withoutFirst = csv;
    const std::size_t first = withoutFirst.find("\r\n") + 2;
    withoutFirst.erase(first, withoutFirst.find("\r\n", first) + 2 - first);
    writeText(dir.path() / "all.csv", withoutFirst);
    const ProgramRun moved = runHomebooks({"import", std::string(kind->name), "all.csv"}, {.directory = dir.path()});
    EXPECT_EQ(moved.status, 0) << moved.err;
    const std::string file(kind->layout.fileName);
    EXPECT_TRUE(moved.out.starts_with(file + " record 1, JANUARY 1900: removed\n" + file +
                                      " records 2 to 10000 become records 1 to 9999\n"))
        << moved.out;
    EXPECT_EQ(readBytes(ledger), recordFileBytes(kind->layout, {months.begin() + 1, months.end()}));
  }
}

// What lies at INCOME.REC and holds no ledger is refused, as check refuses
// it, and left as it is: nothing is backed up or put in its place.
TEST_F(Books, AnImportRefusesWhatIsNoRegularFileAtTheLedgersName) {
  writeText(file("income.csv"), run({"export", "income"}).out);
  struct Case {
    const char* what;
    bool (*make)(const std::filesystem::path& at);
  };
  const Case cases[] = {
      {"a FIFO", [](const std::filesystem::path& at) { return ::mkfifo(at.c_str(), 0600) == 0; }},
      {"a link to /dev/zero",
       [](const std::filesystem::path& at) { return ::symlink("/dev/zero", at.c_str()) == 0; }},
      {"a link to /dev/full",
       [](const std::filesystem::path& at) { return ::symlink("/dev/full", at.c_str()) == 0; }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::filesystem::remove(file("INCOME.REC"));
    ASSERT_TRUE(c.make(file("INCOME.REC")));
    const auto type = std::filesystem::symlink_status(file("INCOME.REC")).type();
    const ProgramRun r = run({"import", "income", "income.csv", "--force"});
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(r.err, "homebooks: INCOME.REC: cannot open record file: not a regular file\n");
    EXPECT_EQ(std::filesystem::symlink_status(file("INCOME.REC")).type(), type);
    for (const auto& entry : std::filesystem::directory_iterator(dir_.path()))
      EXPECT_FALSE(isBackupName(entry.path().filename().string())) << entry.path();
  }
}

// A ledger kept elsewhere behind a link: the import replaces the link's
// target, the link stays, and a save through the link lands in the new file.
TEST_F(Books, AnImportThroughALinkReplacesWhereTheLinkLeads) {
  TempDir elsewhere;
  const std::filesystem::path target = elsewhere.path() / "INCOME.REC";
  std::filesystem::rename(file("INCOME.REC"), target);
  std::filesystem::create_symlink(target, file("INCOME.REC"));
  writeText(file("income.csv"), run({"export", "income"}).out);
  const ProgramRun r = run({"import", "income", "income.csv"});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_TRUE(std::filesystem::is_symlink(file("INCOME.REC")));
  const Bytes imported = readBytes(target);
  EXPECT_EQ(imported.size(), 6 * kIncomeLayout.length) << "the free slot is closed";
  for (const auto* dir : {&dir_, &elsewhere})
    for (const auto& entry : std::filesystem::directory_iterator(dir->path()))
      EXPECT_EQ(entry.path().filename().string().find(".import-"), std::string::npos) << entry.path();

  LedgerFile(dir_.path(), kIncomeLayout).add({2026, *MonthName::fromWord("MAY"), {1, 0, 0}, 1});
  EXPECT_TRUE(std::filesystem::is_symlink(file("INCOME.REC")));
  EXPECT_EQ(readBytes(target).size(), imported.size() + kIncomeLayout.length);
}

}  // namespace
}  // namespace hb::test

