// homebooks export, check and backup as a user runs them in a shell, on the
// small books of books_fixture.h: each command's whole output and status,
// the export's CSV read back, the lock of a save in progress waited for, a
// save cut off in its write read as its journal settles it, and bad input
// answered with a message and a status of its own.
#include <gtest/gtest.h>
#include <sys/file.h>
#include <unistd.h>

#include <chrono>
#include <ctime>
#include <algorithm>
#include <cctype>
#include <thread>

#include "commands/command_table.h"
#include "records/rollback_journal.h"
#include "tests/commands/books_fixture.h"
#include "tests/support/csv.h"
#include "tests/support/program_run.h"

namespace hb::test {
namespace {

// The bytes \xNN stands for, as printable() writes them.
std::string unescaped(const std::string& text) {
  std::string out;
  for (std::size_t i = 0; i < text.size(); ++i) {
    // compare() clips at the end of the text, so a lone backslash as the last character is copied
    // and not read past. Both characters have to match: the backslash of any other pair passes
    // through as it stands.
    if (text.compare(i, 2, "\\x") == 0) {
      out += static_cast<char>(std::stoi(text.substr(i + 2, 2), nullptr, 16));
      // Steps over three of the four characters of an escape, and the loop's own ++i takes the
      // fourth. In "\x1B]" the byte 0x1B goes out at i = 0 and the loop goes on at i = 4 with "]".
      i += 3;
    } else {
      out += text[i];
    }
  }
  return out;
}

std::string cents(double amount) {
  // Tested first because printf may write a NaN with a sign, as "-nan", while the export is
  // expected to write plain "nan".
  if (std::isnan(amount)) return "nan";
  char text[64];
  std::snprintf(text, sizeof text, "%.2f", amount);
  return text;
}

TEST_F(Books, ExportAsCsvReadsBackToEveryRecordInUseInRecordOrder) {
  const ProgramRun r = run({"export"});
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.err, "");
  const auto rows = parseCsv(r.out);
  ASSERT_FALSE(rows.empty());
  std::vector<std::string> header = {"ledger", "record", "year", "month"};
  // The header is built from the same category lists as the ledgers, income before expense, so
  // both ledgers share one set of columns and each row leaves the other ledger's columns empty.
  for (const LedgerKind* kind : {&kIncomeLedger, &kExpenseLedger})
    for (std::string_view category : kind->categories) header.emplace_back(category);
  header.emplace_back("total");
  EXPECT_EQ(rows[0], header);

  // Row 0 is the header. This index moves on only for a record in use, while the record number is
  // counted from the slot, so the two drift apart after a free slot: income goes from record 4 to
  // record 6 on neighbouring rows.
  std::size_t row = 1;
  struct Ledger {
    const LedgerKind& kind;
    const std::vector<StoredMonth>& months;
    // Column of the ledger's first amount. Four fixed columns come first, so income starts at 4,
    // and expense at 7, after income's three categories.
    std::size_t firstAmount;
  };
  for (const Ledger& ledger : {Ledger{kIncomeLedger, kFixtureIncome, 4}, Ledger{kExpenseLedger, kFixtureExpense, 7}}) {
    for (std::size_t n = 0; n < ledger.months.size(); ++n) {
      const StoredMonth& m = ledger.months[n];
      if (m.year == 0) continue;  // the free slot is left out
      // An assertion that stops the test, since a missing row would otherwise be indexed past the
      // end of rows. The size check on fields below guards the amount columns in the same way.
      ASSERT_LT(row, rows.size());
      const auto& fields = rows[row++];
      SCOPED_TRACE(std::string(ledger.kind.name) + " record " + std::to_string(n + 1));
      ASSERT_EQ(fields.size(), header.size());
      EXPECT_EQ(fields[0], ledger.kind.name);
      EXPECT_EQ(fields[1], std::to_string(n + 1));
      EXPECT_EQ(fields[2], std::to_string(static_cast<int>(m.year)));
      // The month is compared as raw bytes: the export escapes control bytes, as in the fixture's
      // month with 0x1B and 0x07 in it, and unescaped() undoes that before the comparison.
      EXPECT_EQ(unescaped(fields[3]), m.month);
      for (std::size_t k = 0; k < 20; ++k) {
        // Index of this column within the ledger's own categories. It is unsigned and wraps to a
        // huge value for a column left of the ledger's first, such as k = 0 for expense (4 - 7),
        // so it counts only together with the first test on the next line.
        const std::size_t own = k + 4 - ledger.firstAmount;
        const bool ours = k + 4 >= ledger.firstAmount && own < ledger.kind.categories.size();
        // A column of the other ledger has to be empty, not 0.00. A fixture month may list fewer
        // amounts than its ledger has categories; those it doesn't list are expected as 0.00. For
        // income, k = 3 gives own = 3, which is past its three categories, so the field is empty.
        EXPECT_EQ(fields[4 + k], ours ? cents(own < m.amounts.size() ? m.amounts[own] : 0) : "") << header[4 + k];
      }
      EXPECT_EQ(fields.back(), cents(m.total));
    }
  }
  // Every row has been matched to a record, so the export holds no row for a free slot and none
  // past the last record.
  EXPECT_EQ(row, rows.size());
}

TEST_F(Books, ExportOfOneLedgerAsCsvAndAsJson) {
  const ProgramRun csv = run({"export", "income"});
  EXPECT_EQ(csv.status, 0);
  // Record 5 is the free slot: it has no row, but the numbers after it stay those of the file, and
  // its bytes are in the count of the last line, 7 records of 57 bytes = 399. Year 26 is exported
  // as it is stored, though check has a finding on it.
  EXPECT_EQ(csv.out,
            "record,year,month,Salary/wages,Other income,Interest,total\r\n"
            "1,2025,DECEMBER,3000.00,100.00,5.25,3105.25\r\n"
            "2,2026,JANUARY,3200.00,150.00,0.00,3350.00\r\n"
            "3,2026,FEBRUARY,3200.00,0.00,12.50,3212.50\r\n"
            "4,2026,FEBRUARY,0.00,400.00,0.00,400.00\r\n"
            "6,2026,MARCH,3200.00,0.00,0.00,3200.00\r\n"
            "7,26,APRIL,3100.00,0.00,0.00,3100.00\r\n"
            "# INCOME.REC 399 bytes fingerprint b42625abf4a82baa\r\n");
  const ProgramRun json = run({"export", "income", "--format", "json"});
  EXPECT_EQ(json.status, 0);
  EXPECT_EQ(json.out, R"({
  "income": [
    {"record": 1, "year": 2025, "month": "DECEMBER", "amounts": {"Salary/wages": 3000.00, "Other income": 100.00, "Interest": 5.25}, "total": 3105.25},
    {"record": 2, "year": 2026, "month": "JANUARY", "amounts": {"Salary/wages": 3200.00, "Other income": 150.00, "Interest": 0.00}, "total": 3350.00},
    {"record": 3, "year": 2026, "month": "FEBRUARY", "amounts": {"Salary/wages": 3200.00, "Other income": 0.00, "Interest": 12.50}, "total": 3212.50},
    {"record": 4, "year": 2026, "month": "FEBRUARY", "amounts": {"Salary/wages": 0.00, "Other income": 400.00, "Interest": 0.00}, "total": 400.00},
    {"record": 6, "year": 2026, "month": "MARCH", "amounts": {"Salary/wages": 3200.00, "Other income": 0.00, "Interest": 0.00}, "total": 3200.00},
    {"record": 7, "year": 26, "month": "APRIL", "amounts": {"Salary/wages": 3100.00, "Other income": 0.00, "Interest": 0.00}, "total": 3100.00}
  ]
}
)");
  // What JSON cannot hold as a number is null; a month field's bytes stay
  // escaped in the string.
  const ProgramRun expense = run({"export", "expense", "--format", "json"});
  // Only the amount that is not finite turns to null; its neighbour in the same record keeps its
  // number.
  EXPECT_NE(expense.out.find("\"Gas/heating\": null, \"Water/sewage\": 30.00"), std::string::npos);
  EXPECT_NE(expense.out.find("\"total\": null}"), std::string::npos);
  // The literal stands for two backslashes before each x in the output. JSON reads those as one,
  // so a reader of the file gets the text \x1B, the same escape the CSV carries, and not the
  // control byte itself.
  EXPECT_NE(expense.out.find("\"month\": \"MAR\\\\x1B]0;x\\\\x07\""), std::string::npos);
}

TEST_F(Books, CheckListsEveryFindingAndEndsWithStatusOne) {
  const ProgramRun r = run({"check"});
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.err, "");
  // Findings come by file and then by record, and one record can have several: income has four and
  // expense four, which makes the 8. A repeated month is reported at the later record, naming the
  // earlier one. Expense record 3 has a NaN total, which is reported as such and not also as
  // differing from the sum.
  EXPECT_EQ(r.out,
            "INCOME.REC record 4: FEBRUARY 2026 is recorded twice: also record 3\n"
            "INCOME.REC record 6: in use after the free slot at record 5: the look-up never reaches it\n"
            "INCOME.REC record 7: year 26 is before 1900\n"
            "INCOME.REC record 7: in use after the free slot at record 5: the look-up never reaches it\n"
            "EXPENSE.REC record 3: amount 3 (Gas/heating) is nan, not a finite number\n"
            "EXPENSE.REC record 3: total is nan, not a finite number\n"
            "EXPENSE.REC record 4: month \"MAR\\x1B]0;x\\x07\" is no month word\n"
            "EXPENSE.REC record 4: total 1000.00 differs from the sum of its amounts, 1060.00\n"
            "8 findings in INCOME.REC (7 records) and EXPENSE.REC (4 records)\n");
}

int nextYear() {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  // tm_year counts from 1900. The 1 added on top gives the latest year check accepts: a record one
  // year beyond it gets a finding that names this year as the limit.
  return local.tm_year + 1900 + 1;
}

TEST(Check, FindsWhatTheLengthOfAFileAndItsYearsTell) {
  // The amounts add up to the total, 1 + 2 + 3 = 6, so these books give check nothing to find.
  const std::vector<std::uint8_t> oneMonth = recordFileBytes(kIncomeLayout, {{2026, "MAY", {1, 2, 3}, 6}});
  // Each record is wrong in its year alone. JUNE has no amounts and a total of 0, which agree, so
  // the only finding on it is the year past the limit.
  const std::vector<std::uint8_t> whole = recordFileBytes(
      kIncomeLayout, {{1995.5, "MAY", {1, 2, 3}, 6}, {double(nextYear() + 1), "JUNE", {}, 0}});
  std::vector<std::uint8_t> torn = whole;
  // Two records are 114 bytes, and ten more make 124: a third record that has begun but isn't
  // whole. check reports it as record 3, yet counts only the 2 whole records in its last line.
  torn.resize(torn.size() + 10, 0x20);
  // Free slots all the way, two past the last the program reads.
  const std::vector<std::uint8_t> tooLong((kMaxRecords + 2) * kIncomeLayout.length, 0);
  const std::string after = std::to_string(nextYear());
  const std::string late = std::to_string(nextYear() + 1);
  struct Case {
    const char* what;
    std::vector<std::uint8_t> income;
    int status;
    std::string out;
  };
  const Case cases[] = {
      {"sound books", oneMonth, 0, "nothing found in INCOME.REC (1 record) and EXPENSE.REC (no file)\n"},
      {"odd years and a torn end", torn, 1,
       "INCOME.REC record 1: year 1995.5 is not a whole number\n"
       "INCOME.REC record 2: year " + late + " is after " + after + "\n"
       "INCOME.REC record 3: torn: the file is 124 bytes, not a whole number of 57-byte records; the whole "
       "records end at byte 114\n"
       "3 findings in INCOME.REC (2 records) and EXPENSE.REC (no file)\n"},
      {"records past 10000", tooLong, 1,
       "INCOME.REC record 10001: past record 10000, with 1 more after it: the program never reads them\n"
       "1 finding in INCOME.REC (10002 records) and EXPENSE.REC (no file)\n"},
  };
  // Only INCOME.REC is written in each case. The missing EXPENSE.REC is a note on the error output
  // and not a finding, so the sound books still end with status 0.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TempDir dir;
    writeBytes(dir.path() / "INCOME.REC", c.income);
    const ProgramRun r = runHomebooks({"check"}, {.directory = dir.path()});
    EXPECT_EQ(r.status, c.status);
    EXPECT_EQ(r.out, c.out);
    EXPECT_EQ(r.err, "homebooks: EXPENSE.REC: no such file in .: an empty ledger\n");
    // Looking for a ledger that isn't there must not leave an empty one behind.
    EXPECT_FALSE(std::filesystem::exists(dir.path() / "EXPENSE.REC"));
    EXPECT_EQ(readBytes(dir.path() / "INCOME.REC"), c.income);
  }
}

TEST(Export, SaysWhatItLeavesOutPastRecord10000) {
  // Record 1 and the last of 10002 in use, free slots between.
  std::vector<StoredMonth> months(kMaxRecords + 2, StoredMonth{0, "", {}, 0});
  // MAY is within the limit and JUNE, as record 10002, is past it, so finding the one and not the
  // other in the output shows where the export stops.
  months.front() = {2026, "MAY", {1, 2, 3}, 6};
  months.back() = {2026, "JUNE", {1, 2, 3}, 6};
  TempDir dir;
  writeBytes(dir.path() / "INCOME.REC", recordFileBytes(kIncomeLayout, months));
  for (const char* format : {"csv", "json", "journal"}) {
    SCOPED_TRACE(format);
    const ProgramRun r = runHomebooks({"export", "income", "--format", format}, {.directory = dir.path()});
    EXPECT_EQ(r.status, 0);
    EXPECT_NE(r.out.find("MAY"), std::string::npos);
    EXPECT_EQ(r.out.find("JUNE"), std::string::npos);
    // The count is of slots, free or not: record 10001 is free and 10002 is in use, and both are
    // counted. Leaving them out is told on the error output but does not change the status from 0.
    EXPECT_EQ(r.err, "homebooks: INCOME.REC: 2 records past record 10000 not exported: the program never reads them\n");
  }
}

TEST_F(Books, NoCommandChangesARecordFileOrSendsAControlByteFromOne) {
  const auto income = readBytes(file("INCOME.REC"));
  const auto expense = readBytes(file("EXPENSE.REC"));
  // The commands run one after another on the same books, and the files are compared after the
  // last. Both the report of one year and the report without a year are among them, as are the
  // formats that have to escape the month's control bytes in their own way.
  const std::vector<std::vector<std::string>> commands = {
      {"report", "2026"}, {"report"}, {"report", "2026", "--format", "csv"}, {"report", "2026", "--format", "html"},
      {"export"}, {"export", "--format", "json"}, {"export", "--format", "journal"}, {"check"}};
  for (const auto& command : commands) {
    SCOPED_TRACE(command[0] + (command.size() > 1 ? " " + command.back() : ""));
    const ProgramRun r = run(command);
    // Status 1 is allowed because check ends with it on these books; 2 and above would mean that a
    // command failed and its output proved little.
    EXPECT_LT(r.status, 2) << r.err;
    // Both outputs are searched, as a message can quote a record too. Line ends are let through,
    // other control bytes and 0x7F are not. Where char is signed, a byte above 0x7F is negative
    // and fails as well.
    for (const std::string* text : {&r.out, &r.err})
      for (char c : *text) ASSERT_TRUE(c == '\n' || c == '\r' || (c >= 0x20 && c != 0x7F)) << int(c);
  }
  EXPECT_EQ(readBytes(file("INCOME.REC")), income);
  EXPECT_EQ(readBytes(file("EXPENSE.REC")), expense);
  // The two record files are still the only entries, so no command left a journal, a lock or a
  // temporary file beside them.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir_.path()), {}), 2);
}

TEST_F(Books, BackupCopiesBothFilesByteForByteUnderTheirDateAndTime) {
  TempDir copies;
  const ProgramRun r = run({"backup", copies.path().string()});
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.err, "");
  // NAME-YYYYMMDD-HHMMSS.REC, one stamp for both.
  auto stampOf = [](const std::string& name, const std::string& ledger) {
    // Takes the 15 characters after the ledger's name and its dash. The caller passes only names
    // that begin with both, without which substr() could throw on a short name.
    const std::string stamp = name.substr(ledger.size() + 1, 15);
    // The length is the name plus 20: a dash, 15 characters of stamp and the 4 of ".REC". It is
    // tested before stamp[8] is read, so by then the stamp is known to have all its 15 characters.
    const bool shaped = name.starts_with(ledger + "-") && name.size() == ledger.size() + 20 && name.ends_with(".REC") &&
                        stamp[8] == '-' &&
                        std::all_of(stamp.begin(), stamp.end(), [](char c) { return c == '-' || std::isdigit(c); });
    return shaped ? stamp : std::string();
  };
  std::string expected, firstStamp;
  int copied = 0;
  // A directory is listed in no fixed order, while the command reports income first. Going through
  // the ledgers outside and the directory inside builds the expected lines in the command's order.
  for (const std::string ledger : {"INCOME", "EXPENSE"}) {
    for (const auto& entry : std::filesystem::directory_iterator(copies.path())) {
      const std::string name = entry.path().filename().string();
      if (!name.starts_with(ledger + "-")) continue;
      ++copied;
      const std::string stamp = stampOf(name, ledger);
      EXPECT_FALSE(stamp.empty()) << name;
      // The first stamp found becomes the one the other copy has to match, so copies stamped a
      // second apart would fail.
      if (firstStamp.empty()) firstStamp = stamp;
      EXPECT_EQ(stamp, firstStamp);
      const auto original = readBytes(file((ledger + ".REC").c_str()));
      EXPECT_EQ(readBytes(entry.path()), original);
      expected += "wrote " + entry.path().string() + ", " + std::to_string(original.size()) + " bytes, a copy of " +
                  ledger + ".REC\n";
    }
  }
  EXPECT_EQ(r.out, expected);
  EXPECT_EQ(copied, 2);
  // Together with the count above, this shows that nothing besides the two copies was left in the
  // target directory.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(copies.path()), {}), 2);
}

TEST(Backup, SaysWhatItCouldNotCopy) {
  TempDir books, copies;
  // With neither file there, nothing can be copied and the command fails with 2. Below, with one
  // of them in place, it copies that one and ends with 0, and the missing file is only mentioned.
  ProgramRun none = runHomebooks({"backup", copies.path().string()}, {.directory = books.path()});
  EXPECT_EQ(none.status, 2);
  EXPECT_EQ(none.err,
            "homebooks: INCOME.REC: no such file in .: nothing to copy\n"
            "homebooks: EXPENSE.REC: no such file in .: nothing to copy\n"
            "homebooks: no record file in .: nothing was copied\n");
  writeBytes(books.path() / "EXPENSE.REC", recordFileBytes(kExpenseLayout, kFixtureExpense));
  ProgramRun one = runHomebooks({"backup", copies.path().string()}, {.directory = books.path()});
  EXPECT_EQ(one.status, 0);
  EXPECT_EQ(one.err, "homebooks: INCOME.REC: no such file in .: nothing to copy\n");
  EXPECT_NE(one.out.find("a copy of EXPENSE.REC"), std::string::npos);
}

TEST_F(Books, BadInputIsAnsweredWithAMessageAndAStatusOfItsOwn) {
  TempDir elsewhere;
  const std::filesystem::path aFile = file("INCOME.REC");
  struct Case {
    const char* what;
    std::vector<std::string> arguments;
    // Changes the case's own freshly written books before the command runs on them.
    std::function<void(const std::filesystem::path&)> setUp;
    int status;
    std::string err;
  };
  auto nothing = [](const std::filesystem::path&) {};
  auto tear = [](const std::filesystem::path& d) {
    auto bytes = readBytes(d / "INCOME.REC");
    // Seven bytes off the 399 leave 392, which is 6 whole records of 57 bytes and 50 bytes of the
    // seventh.
    bytes.resize(bytes.size() - 7);
    writeBytes(d / "INCOME.REC", bytes);
  };
  // report and export refuse a torn file altogether with status 2, where check reads it and lists
  // the torn end as a finding.
  const std::string torn = "homebooks: INCOME.REC: 392 bytes is not a whole number of 57-byte records; the file may "
                           "be damaged (homebooks check says where)\n";
  const Case cases[] = {
      {"a file as --books", {"report", "--books", aFile.string()}, nothing, 64,
       "homebooks: --books: not a directory: " + aFile.string()},
      {"no such --books", {"--books", (elsewhere.path() / "none").string(), "check"}, nothing, 64,
       "homebooks: --books: no such directory: " + (elsewhere.path() / "none").string()},
      {"a directory as a record file", {"report"},
       [](const std::filesystem::path& d) {
         // The file has to go first, as a directory can't be created under a name that a file
         // holds.
         std::filesystem::remove(d / "INCOME.REC");
         std::filesystem::create_directory(d / "INCOME.REC");
       },
       2, "homebooks: INCOME.REC: cannot read record file: not a regular file\n"},
      {"a torn file to report", {"report", "2026"}, tear, 2, torn},
      {"a torn file to export", {"export", "income"}, tear, 2, torn},
      {"a year that is no number", {"report", "twenty"}, nothing, 64,
       "homebooks: YEAR: twenty is not a year: give it as a whole number above 0, such as 2026"},
      {"an unknown command", {"print"}, nothing, 64, "homebooks: The following argument was not expected: print"},
      {"a second command", {"check", "export"}, nothing, 64,
       "homebooks: The following argument was not expected: export"},
      {"a command as a command's argument", {"export", "check"}, nothing, 64,
       "homebooks: LEDGER: check is no ledger: give income or expense, or nothing for both"},
      {"an unknown format", {"export", "--format", "xml"}, nothing, 64,
       "homebooks: --format: xml is not one of csv, journal, json"},
      {"no directory to back up into", {"backup"}, nothing, 64, "homebooks: DIR is required"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Each case gets its own directory with whole books, so that a file torn or replaced by one
    // case doesn't reach the next.
    TempDir dir;
    writeFixtureBooks(dir.path());
    c.setUp(dir.path());
    const ProgramRun r = runHomebooks(c.arguments, {.directory = dir.path()});
    EXPECT_EQ(r.status, c.status);
    // Nothing at all may reach the output on an error. For a torn file this means that not even
    // its 6 whole records are exported.
    EXPECT_EQ(r.out, "");
    // A usage error says how to get help after its message.
    EXPECT_EQ(r.err.substr(0, c.err.size()), c.err);
    if (c.status == 64) {
      EXPECT_NE(r.err.find("homebooks --help"), std::string::npos);
    }
  }
}

TEST_F(Books, AFileItCannotReadEndsWithTheSystemsReason) {
  // Opens the directory to every user, so that the one thing refused to the run below is the file
  // itself and the message is about that file.
  std::filesystem::permissions(dir_.path(), std::filesystem::perms::all);
  std::filesystem::permissions(file("INCOME.REC"), std::filesystem::perms::none);
  // Run as an unprivileged user because root can open a file whatever its permission bits say, and
  // the test would then fail when run as root.
  const ProgramRun r = run({"check"}, {.asNobody = true});
  EXPECT_EQ(r.status, 2);
  EXPECT_EQ(r.out, "");
  EXPECT_EQ(r.err, "homebooks: INCOME.REC: cannot open record file: Permission denied\n");
}

TEST(CommandLine, HelpTellsTheCommandsAndTheExitStatusesInEightyColumns) {
  const ProgramRun help = runHomebooks({"--help"});
  EXPECT_EQ(help.status, 0);
  for (const char* text : {"  --books DIR ",
                           "Exit status: 0 done; 1 check found something, import refused its CSV, diff\n"
                           "found a difference, merge a conflict, or the full-screen program found no\n"
                           "terminal it can run on; 2 a file or the output could not be read or written;\n"
                           "64 a usage error."})
    EXPECT_NE(help.out.find(text), std::string::npos) << text;
  // Taken from the command table, so a command added there has to appear in the help text as well.
  for (const CommandEntry& command : commandTable())
    EXPECT_NE(help.out.find("  " + std::string(command.name) + " "), std::string::npos) << command.name;
  const ProgramRun report = runHomebooks({"report", "--help"});
  EXPECT_EQ(report.status, 0);
  EXPECT_NE(report.out.find("  --format FORMAT             text (default), csv, html or json\n"), std::string::npos);
  // The general help and the help of every command in the table are held to the 80 columns;
  // getline() drops the line end, so it isn't counted.
  std::vector<std::vector<std::string>> helps = {{"--help"}};
  for (const CommandEntry& command : commandTable()) helps.push_back({std::string(command.name), "--help"});
  for (const std::vector<std::string>& asked : helps) {
    const ProgramRun r = runHomebooks(asked);
    std::istringstream lines(r.out);
    for (std::string line; std::getline(lines, line);) EXPECT_LE(line.size(), 80u) << line;
  }
}

// help [COMMAND] says what --help says, wherever --books stands; a word
// that names no command is a usage error that lists them.
TEST(CommandLine, HelpAsACommandSaysWhatHelpAsAnOptionSays) {
  // Each pair holds the arguments to try and the option form whose output they must repeat. The
  // pairs for the table's commands are added below.
  std::vector<std::pair<std::vector<std::string>, std::vector<std::string>>> same = {
      {{"help"}, {"--help"}},
      {{"--books", ".", "help"}, {"--help"}},
      {{"help", "help"}, {"help", "--help"}},
      {{"-h"}, {"--help"}},
      {{"report", "-h"}, {"report", "--help"}},
  };
  // "help" is put in by hand beside the names from the table, as it is among the choices the error
  // message lists.
  std::vector<std::string> names = {"help"};
  for (const CommandEntry& command : commandTable()) {
    const std::string name(command.name);
    same.push_back({{"help", name}, {name, "--help"}});
    names.push_back(name);
  }
  for (const auto& [asked, option] : same) {
    const ProgramRun r = runHomebooks(asked);
    const ProgramRun expected = runHomebooks(option);
    EXPECT_EQ(r.status, 0) << asked.back();
    EXPECT_EQ(r.err, "") << asked.back();
    EXPECT_EQ(r.out, expected.out) << asked.back();
  }
  EXPECT_NE(runHomebooks({"--help"}).out.find("  help "), std::string::npos);
  const ProgramRun unknown = runHomebooks({"help", "undo"});
  EXPECT_EQ(unknown.status, 64);
  EXPECT_EQ(unknown.out, "");
  // The message lists its choices in alphabetical order, while the names were gathered in the
  // order of the table.
  std::sort(names.begin(), names.end());
  std::string choices;
  for (const std::string& name : names) choices += (choices.empty() ? "" : ", ") + name;
  EXPECT_TRUE(unknown.err.starts_with("homebooks: COMMAND: undo is not one of " + choices + "\n")) << unknown.err;
}

TEST(CommandLine, VersionIsTheProgramsVersion) {
  const ProgramRun version = runHomebooks({"--version"});
  EXPECT_EQ(version.status, 0);
  EXPECT_EQ(version.out, "homebooks 1.0\n");
}

// A save holds the file's exclusive lock while its record is half written;
// a command waits for it and reads the whole record.
TEST_F(Books, ACommandWaitsForASaveInProgressAndReadsItsWholeRecord) {
  const auto month = recordFileBytes(kIncomeLayout, {{2026, "APRIL", {3200, 0, 0}, 3200}});
  // O_APPEND puts the bytes after the 7 records already there, so April becomes record 8.
  const int fd = ::open(file("INCOME.REC").c_str(), O_WRONLY | O_APPEND);
  ASSERT_GE(fd, 0);
  // The lock belongs to this open of the file, so the command, which opens the file for itself in
  // another process, has to wait until it is released.
  ASSERT_EQ(::flock(fd, LOCK_EX), 0);
  // The file is now 399 + 20 = 419 bytes, no whole number of records. A command that read it
  // without waiting would see a torn file.
  ASSERT_EQ(::write(fd, month.data(), 20), 20);
  StartedProgram program({"export", "income"}, {.directory = dir_.path()});
  // Gives the command time to finish if it did not wait. That it still runs afterwards shows it
  // held up by the lock.
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  EXPECT_TRUE(program.running());
  // The rest is written before the lock is released, so the command never gets the lock while the
  // record is half there.
  ASSERT_EQ(::write(fd, month.data() + 20, month.size() - 20), static_cast<ssize_t>(month.size() - 20));
  ::flock(fd, LOCK_UN);
  ::close(fd);
  const ProgramRun r = program.wait();
  EXPECT_EQ(r.status, 0) << r.err;
  // Record 8 stands after the free slot at record 5 and is exported all the same.
  EXPECT_NE(r.out.find("\r\n8,2026,APRIL,3200.00,0.00,0.00,3200.00\r\n"), std::string::npos) << r.out;
}

// A save of April as record 8 that was killed in its write, part way or
// after the whole record, and left its journal: every command reads the
// books as settling the journal will leave them, check says so, and the
// record file and its journal are left as they are for the program.
// Files homebooks left and no longer uses are named as leftovers that can go.
TEST_F(Books, CheckNamesTheLeftoversOfACutOffImportAndASetAsideJournal) {
  writeBytes(file("INCOME.REC.import-4242"), {1, 2, 3});
  writeBytes(file("EXPENSE.JNL.not-this-file-1"), {1, 2, 3});
  const ProgramRun check = run({"check"});
  // The newline in front holds the message to the start of a line. It can't be the first line, as
  // the fixture books have findings of their own.
  EXPECT_NE(check.out.find("\nINCOME.REC.import-4242: left by an import that was cut off; homebooks never reads it, "
                           "it can be deleted\n"),
            std::string::npos)
      << check.out;
  EXPECT_NE(check.out.find("\nEXPENSE.JNL.not-this-file-1: a journal set aside, written for another EXPENSE.REC; "
                           "homebooks never applies it, it can be deleted\n"),
            std::string::npos)
      << check.out;
}

TEST_F(Books, ASaveCutOffInItsWriteIsReadAsItsJournalWillSettleIt) {
  const auto before = readBytes(file("INCOME.REC"));
  const auto april = recordFileBytes(kIncomeLayout, {{2026, "APRIL", {3200, 0, 0}, 3200}});
  // Begins with the line end of the row before, so that the match is a whole row with 8 as its
  // record number.
  const std::string aprilInCsv = "\r\n8,2026,APRIL,3200.00,0.00,0.00,3200.00\r\n";
  const std::string cutOff = "INCOME.REC record 8: a save was cut off in its write: read ";
  const std::string settled = ", as homebooks settles it from INCOME.JNL when it next opens the file\n";
  struct Case {
    std::size_t written;  // of April's 57 bytes
    std::string finding;
    bool aprilRead;
  };
  // With 20 of the 57 bytes written the record can't be completed and the books read as before the
  // save; with all 57 there the save counts as done and April is read.
  for (const Case& c : {Case{20, cutOff + "as it was before it" + settled, false},
                        Case{april.size(), cutOff + "with all it wrote" + settled, true}}) {
    SCOPED_TRACE(c.written);
    std::vector<std::uint8_t> left = before;
    left.insert(left.end(), april.begin(), april.begin() + static_cast<std::ptrdiff_t>(c.written));
    // Puts the file back first, as the round before left April's bytes in it. The journal is then
    // kept while the file is still in its old state, and only after that do the new bytes go in:
    // the order that a save cut off in its write leaves behind.
    writeBytes(file("INCOME.REC"), before);
    RollbackJournal journal(file("INCOME.REC"), kSystemSaveCalls);
    ASSERT_EQ(journal.keep(journalOfWrite(file("INCOME.REC"), static_cast<off_t>(before.size()), april)), 0);
    writeBytes(file("INCOME.REC"), left);
    const auto journalBytes = readBytes(file("INCOME.JNL"));

    const ProgramRun check = run({"check"});
    EXPECT_EQ(check.status, 1);
    EXPECT_TRUE(check.out.starts_with(c.finding)) << check.out;
    // In the first case the file is 419 bytes long, which would be a torn end if there were no
    // journal to explain it.
    EXPECT_EQ(check.out.find("torn"), std::string::npos) << check.out;
    const ProgramRun exported = run({"export", "income"});
    EXPECT_EQ(exported.status, 0) << exported.err;
    EXPECT_EQ(exported.out.find(aprilInCsv) != std::string::npos, c.aprilRead) << exported.out;
    TempDir copies;
    EXPECT_EQ(run({"backup", copies.path().string()}).status, 0);
    for (const auto& copy : std::filesystem::directory_iterator(copies.path())) {
      if (!copy.path().filename().string().starts_with("INCOME-")) continue;
      // The copy holds the books as settled and not the bytes on disk: after 20 bytes written it
      // is the 399 from before the save, after all 57 it is the file as it stands.
      EXPECT_EQ(readBytes(copy.path()), c.aprilRead ? left : before);
    }

    // Checked after all three commands: they read through the journal but leave settling it, and
    // the file, to the program.
    EXPECT_EQ(readBytes(file("INCOME.REC")), left);
    EXPECT_EQ(readBytes(file("INCOME.JNL")), journalBytes);
    // Clears the journal away so that the next round starts from books with no save pending.
    journal.remove();
  }
}

// Two full ledgers: record n is month n of the books from January 1900,
// round again after 127 years, so that every record from 1525 on records a
// month a second time or more.
TEST(FullLedgers, EveryCommandReadsAllTenThousandRecords) {
  TempDir dir;
  for (const RecordLayout* layout : {&kIncomeLayout, &kExpenseLayout}) {
    std::vector<StoredMonth> months;
    // n / 12 counts the years and n % 12 the months. The last record, n = 9999, gives 833 % 127 =
    // 71 and month 4: April 1971, the row looked for below. Each amount is 1 and the total is
    // their number, so the sums agree and check finds nothing in them.
    for (int n = 0; n < kMaxRecords; ++n)
      months.push_back({1900.0 + (n / 12) % 127, std::string(MonthName::fromCode(std::to_string(n % 12 + 1))->word()),
                        std::vector<double>(layout->amounts.size(), 1), double(layout->amounts.size())});
    writeBytes(dir.path() / layout->fileName, recordFileBytes(*layout, months));
  }
  auto lines = [](const std::string& text) { return std::count(text.begin(), text.end(), '\n'); };
  const ProgramRun csv = runHomebooks({"export"}, {.directory = dir.path()});
  EXPECT_EQ(csv.status, 0);
  // One header and 10000 rows for each ledger, 20001 lines. An export of both ledgers has no
  // closing # line such as the export of one ledger has.
  EXPECT_EQ(lines(csv.out), 1 + 2 * kMaxRecords);
  // The three empty fields after the month are income's columns; the expense amounts start after
  // them.
  EXPECT_NE(csv.out.find("\r\nexpense,10000,1971,APRIL,,,,1.00,"), std::string::npos);
  const ProgramRun years = runHomebooks({"report", "--format", "csv"}, {.directory = dir.path()});
  EXPECT_EQ(years.status, 0);
  EXPECT_EQ(lines(years.out), 1 + 127);
  EXPECT_NE(years.out.find("\r\n1900,12,"), std::string::npos);
  const ProgramRun year = runHomebooks({"report", "1900"}, {.directory = dir.path()});
  EXPECT_EQ(year.status, 0);
  // Every month of 1900 is recorded 7 times, and added up.
  EXPECT_NE(year.out.find("INCOME 1900   JAN*  FEB*"), std::string::npos) << year.out;
  // One round of 127 years is 1524 records, so 10000 make six rounds and the start of a seventh
  // that takes in 1900 again. Income has three amounts of 1 in each record: 3 x 7 = 21.00 for a
  // month.
  EXPECT_NE(year.out.find("\nTotal        21.00 21.00"), std::string::npos) << year.out;
  const ProgramRun check = runHomebooks({"check"}, {.directory = dir.path()});
  EXPECT_EQ(check.status, 1);
  // The first 1524 records of a ledger are new months and each later one repeats a month, with one
  // finding apiece: 10000 - 1524 = 8476, and twice that for the two ledgers is 16952.
  EXPECT_TRUE(check.out.ends_with("16952 findings in INCOME.REC (10000 records) and EXPENSE.REC (10000 records)\n"));
}

}  // namespace
}  // namespace hb::test
