// homebooks targets as a user runs it: TARGETS.CSV made, changed and
// listed, names refused as usage errors, and the file's rows checked by
// check and copied by backup; the file replaced whole or not at all.
#include <gtest/gtest.h>

#include <cerrno>
#include <fstream>
#include <sstream>

#include "records/targets_file.h"
#include "tests/commands/insight_fixture.h"

namespace hb::test {
namespace {

// Binary mode keeps the carriage returns, which the tests compare byte for byte. A file that
// cannot be opened gives an empty string, so a missing file fails such a comparison.
std::string textOf(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// The same books as in the report's tests, but the false leaves TARGETS.CSV unwritten, so each
// test starts without targets and writes the file it needs.
class Targets : public ::testing::Test {
 protected:
  Targets() { writeInsightBooks(dir_.path(), false); }
  ProgramRun run(const std::vector<std::string>& arguments) {
    return runHomebooks(arguments, {.directory = dir_.path()});
  }
  std::filesystem::path file(const char* name) const { return dir_.path() / name; }
  TempDir dir_;
};

TEST_F(Targets, SetAndUnsetReplaceTheFileAndTheListShowsIt) {
  // Having no targets file is an ordinary state: the listing ends with status 0 and mentions it on
  // the error stream.
  const ProgramRun none = run({"targets"});
  EXPECT_EQ(none.status, 0);
  EXPECT_NE(none.err.find("TARGETS.CSV: no such file in"), std::string::npos) << none.err;

  struct Step {
    std::vector<std::string> arguments;
    std::string said, file;
  };
  // The steps build on one another, each starting from the file the one before left, so their
  // order matters. The month column appears with the first target that has a month, and rows
  // without one then get an empty last cell. A changed amount keeps its row's place, names typed
  // in lower case are written in the ledger's spelling, and taking away a target that was not
  // there still succeeds.
  const Step steps[] = {
      {{"set", "expense", "groceries", "400"},
       "expense Groceries: a target of 400.00 a month; wrote TARGETS.CSV\n",
       "ledger,category,amount\r\nexpense,Groceries,400.00\r\n"},
      {{"set", "expense", "Eating out", "90", "--month", "jun"},
       "expense Eating out in JUN: a target of 90.00 a month; wrote TARGETS.CSV\n",
       "ledger,category,amount,month\r\nexpense,Groceries,400.00,\r\nexpense,Eating out,90.00,JUN\r\n"},
      {{"set", "expense", "Groceries", "412.5"},
       "expense Groceries: a target of 412.50 a month; wrote TARGETS.CSV\n",
       "ledger,category,amount,month\r\nexpense,Groceries,412.50,\r\nexpense,Eating out,90.00,JUN\r\n"},
      {{"unset", "expense", "Groceries"}, "expense Groceries: no target now; wrote TARGETS.CSV\n",
       "ledger,category,amount,month\r\nexpense,Eating out,90.00,JUN\r\n"},
      {{"unset", "income", "Interest"}, "income Interest: had no target; wrote TARGETS.CSV\n",
       "ledger,category,amount,month\r\nexpense,Eating out,90.00,JUN\r\n"},
  };
  for (const Step& s : steps) {
    std::vector<std::string> arguments = {"targets"};
    arguments.insert(arguments.end(), s.arguments.begin(), s.arguments.end());
    const ProgramRun r = run(arguments);
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, s.said);
    // The whole file is compared after each step, so a row lost or reordered by a change to
    // another category is noticed.
    EXPECT_EQ(textOf(file("TARGETS.CSV")), s.file) << s.said;
  }
  // The new contents pass through this file on their way, and a finished change must not leave it
  // behind.
  EXPECT_FALSE(std::filesystem::exists(file("TARGETS.CSV.new")));
  const ProgramRun listed = run({"targets"});
  EXPECT_EQ(listed.status, 0);
  EXPECT_EQ(listed.out, "expense  Eating out  JUN 90.00\n");
}

TEST_F(Targets, ANameNotOfTheLedgerOrAnAmountBelowZeroIsAUsageError) {
  struct Case {
    std::vector<std::string> arguments;
    std::string said;
  };
  // Comparisons with NaN are false, so a bare test for below zero would let nan through; it needs
  // its own refusal. Salary/wages is a real category, but of the other ledger, and the message
  // lists the names that would have been accepted.
  const Case cases[] = {
      {{"set", "expense", "Salary/wages", "100"},
       "Salary/wages is not a category of the expense ledger: Rent/mortgage, Electricity, Gas/heating, Water/sewage, "
       "Phone/internet, Insurance, Groceries, Household goods, Car and fuel, Bus/train/taxi, Clothing, Health/medical, "
       "Children/school, Leisure/hobbies, Eating out, Gifts/donations, Other expenses"},
      {{"unset", "income", "Groceries"}, "Groceries is not a category of the income ledger: Salary/wages, Other income, Interest"},
      {{"set", "expense", "Groceries", "-5"}, "-5 is not an amount of 0 or more"},
      {{"set", "expense", "Groceries", "nan"}, "nan is not an amount of 0 or more"},
      {{"set", "savings", "Groceries", "5"}, "savings"},
      {{"set", "expense", "Groceries", "5", "--month", "Smarch"}, "Smarch is not a month: JAN to DEC"},
  };
  for (const Case& c : cases) {
    std::vector<std::string> arguments = {"targets"};
    arguments.insert(arguments.end(), c.arguments.begin(), c.arguments.end());
    const ProgramRun r = run(arguments);
    EXPECT_EQ(r.status, 64) << c.said;
    EXPECT_NE(r.err.find(c.said), std::string::npos) << r.err;
    // Each refusal comes before anything is written, so even the first targets file must not have
    // been created by a bad command.
    EXPECT_FALSE(std::filesystem::exists(file("TARGETS.CSV"))) << c.said;
  }
}

TEST_F(Targets, CheckFindsEachBadRowAndAChangeRefusesToDropThem) {
  const std::string bad =
      "ledger,category,amount,month\r\n"
      "expense,Groceries,400,\r\n"
      "expense,Salary/wages,100,\r\n"
      "expense,Clothing,-1,\r\n"
      "expense,Insurance,inf,\r\n"
      "savings,Groceries,5,\r\n"
      "expense,Groceries,9\r\n"
      "expense,Groceries,410,\r\n"
      "expense,Gifts/donations,20,Smarch\r\n";
  // The temporary stream is destroyed at the end of the statement, which flushes and closes the
  // file before the program reads it.
  std::ofstream(file("TARGETS.CSV"), std::ios::binary) << bad;
  const ProgramRun check = run({"check"});
  EXPECT_EQ(check.status, 1);
  // Seven of the eight findings are the lines below; the other is printed before them and cut away
  // by substr. If no line about the targets file is printed at all, substr throws on npos and the
  // test fails.
  EXPECT_EQ(check.out.substr(check.out.find("TARGETS.CSV line")),
            "TARGETS.CSV line 3: category \"Salary/wages\" is not one of the expense ledger's\n"
            "TARGETS.CSV line 4: amount \"-1\" is not a finite amount of at least 0\n"
            "TARGETS.CSV line 5: amount \"inf\" is not a finite amount of at least 0\n"
            "TARGETS.CSV line 6: ledger \"savings\" is not income or expense\n"
            "TARGETS.CSV line 7: 3 fields, not 4\n"
            "TARGETS.CSV line 8: a second target of Groceries\n"
            "TARGETS.CSV line 9: month \"Smarch\" is no month\n"
            "8 findings in INCOME.REC (42 records), EXPENSE.REC (43 records) and TARGETS.CSV (1 target)\n")
      << check.out;

  // The change itself is valid. It is refused because rewriting the file from the targets that
  // could be read would drop the seven rows that could not, and the user may want to correct those
  // by hand.
  const ProgramRun set = run({"targets", "set", "expense", "Clothing", "30"});
  EXPECT_EQ(set.status, 2);
  EXPECT_NE(set.err.find("TARGETS.CSV line 3: category"), std::string::npos) << set.err;
  EXPECT_NE(set.err.find("nothing was changed"), std::string::npos) << set.err;
  EXPECT_EQ(textOf(file("TARGETS.CSV")), bad);

  // The report leaves the bad rows out, each with a note, and takes the rest.
  const ProgramRun report = run({"report", "2026"});
  EXPECT_EQ(report.status, 0);
  EXPECT_NE(report.err.find("homebooks: TARGETS.CSV line 4: amount \"-1\" is not a finite amount of at least 0: left out"),
            std::string::npos)
      << report.err;
  // 2,400.00 is 400 a month over six months, so the first row for Groceries holds; the repeated
  // one with 410 would have given 2,460.00.
  EXPECT_NE(report.out.find("Groceries                      2,400.00  2,430.59     101.3%       OVER"), std::string::npos);
}

TEST_F(Targets, BackupCopiesTheTargetsFile) {
  std::ofstream(file("TARGETS.CSV"), std::ios::binary) << kInsightTargets;
  const std::filesystem::path into = dir_.path() / "copies";
  std::filesystem::create_directory(into);
  const ProgramRun r = run({"backup", into.string()});
  EXPECT_EQ(r.status, 0) << r.err;
  std::vector<std::filesystem::path> copies;
  for (const auto& entry : std::filesystem::directory_iterator(into))
    if (entry.path().filename().string().starts_with("TARGETS-")) copies.push_back(entry.path());
  // copies[0] is read next, so anything but a single copy must stop the test here.
  ASSERT_EQ(copies.size(), 1u) << r.out;
  EXPECT_EQ(copies[0].extension(), ".CSV");
  // The backup is a copy of the bytes, not a file written anew from the parsed targets.
  EXPECT_EQ(textOf(copies[0]), kInsightTargets);
  EXPECT_NE(r.out.find("a copy of TARGETS.CSV"), std::string::npos) << r.out;
}

// Every step of the replacement fails in turn: the old file stays whole
// and no new one is left beside it.
TEST(TargetsFile, AFailedReplacementLeavesTheOldFile) {
  struct Failing {
    const char* step;
    SaveCalls calls;
  };
  // Each set of calls starts as a copy of the system's with one call replaced, so the other steps
  // really happen on disk and the failure meets a replacement partly done.
  SaveCalls failingRename = kSystemSaveCalls;
  // The comma operator sets errno first and then yields -1, the way a failing system call reports
  // itself.
  failingRename.rename = [](const char*, const char*) { return errno = EIO, -1; };
  SaveCalls failingWrite = kSystemSaveCalls;
  // The return type is spelled out because -1 alone would make the lambda return int, not the
  // ssize_t of pwrite.
  failingWrite.pwrite = [](int, const void*, std::size_t, off_t) -> ssize_t { return errno = ENOSPC, -1; };
  SaveCalls failingSync = kSystemSaveCalls;
  failingSync.fsync = [](int) { return errno = EIO, -1; };
  for (const Failing& f : {Failing{"rename", failingRename}, Failing{"write", failingWrite}, Failing{"fsync", failingSync}}) {
    // A new directory for each step keeps a file left over by one failure from hiding or causing
    // the next.
    TempDir dir;
    std::ofstream(dir.path() / "TARGETS.CSV", std::ios::binary) << kInsightTargets;
    // The function ignores the targets it is given and returns just a header, contents unlike the
    // old file's, so a replacement that went through in spite of the failure would show.
    EXPECT_ANY_THROW(replaceTargetsFile(dir.path(), [](const auto&) { return std::string("ledger,category,amount\r\n"); },
                                        nullptr, f.calls))
        << f.step;
    EXPECT_EQ(textOf(dir.path() / "TARGETS.CSV"), kInsightTargets) << f.step;
    EXPECT_FALSE(std::filesystem::exists(dir.path() / "TARGETS.CSV.new")) << f.step;
  }
}

}  // namespace
}  // namespace hb::test
