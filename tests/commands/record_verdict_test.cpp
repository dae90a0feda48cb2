// One verdict on a record across the commands: check names what is unsound
// or suspicious in it; report and the journal leave an unsound record out
// and include a suspicious one, each with one note saying which; CSV keeps
// every record.
#include <gtest/gtest.h>

#include <sstream>

#include "tests/commands/books_fixture.h"
#include "tests/support/table_test.h"

namespace hb::test {
namespace {

// The line of text holding needle, or empty.
std::string lineWith(const std::string& text, const std::string& needle) {
  std::istringstream lines(text);
  for (std::string line; std::getline(lines, line);)
    if (line.find(needle) != std::string::npos) return line;
  return "";
}

// The postings of the record's transaction, "income:Interest $-0.02; ...",
// its balancing account left out.
std::string postingsOf(const std::string& journal, const std::string& record) {
  std::istringstream lines(journal.substr(journal.find(record + "\n") + record.size() + 1));
  std::string postings;
  // An account's name ends at two blanks, the amount after them.
  for (std::string line; std::getline(lines, line) && !line.empty();) {
    const std::size_t account = line.find_first_not_of(' '), end = line.find("  ", account);
    if (end != std::string::npos)
      postings += (postings.empty() ? "" : "; ") + line.substr(account, end - account) + " " +
                  line.substr(line.find_first_not_of(' ', end));
  }
  return postings;
}

TEST(RecordVerdict, IsTheSameInCheckReportAndTheJournal) {
  // Years far from today; amounts whose sizes add up past the largest
  // amount though each is money, and one that is no money.
  const std::vector<StoredMonth> months = {
      {2026.5, "MAY", {100, 0, 0}, 100}, {1800, "MAY", {100, 0, 0}, 100},
      {12000, "MAY", {100, 0, 0}, 100},  {26, "MAY", {100, 0, 0}, 100},
      {2001, "MAY", {6e10, 6e10, 0.001}, 1.2e11}, {2002, "MAY", {1e11, 0, 0}, 1e11}};
  TempDir dir;
  writeBytes(dir.path() / "INCOME.REC", recordFileBytes(kIncomeLayout, months));
  writeBytes(dir.path() / "EXPENSE.REC", {});
  auto run = [&](std::vector<std::string> arguments) { return runHomebooks(arguments, {.directory = dir.path()}); };
  const ProgramRun check = run({"check"}), report = run({"report"}), journal = run({"export", "--format", "journal"}),
                   csv = run({"export", "income"});
  EXPECT_EQ(check.status, 1);
  EXPECT_EQ(report.status, 0);
  EXPECT_EQ(journal.status, 0);

  // What each command says of the record: check's finding, report's and
  // the journal's notes, and whether its year is a line of the report and
  // it a dated transaction of the journal, with the amounts posted (none
  // that shows as $0.00).
  auto verdicts = [&](std::size_t n) {
    const std::string record = "INCOME.REC record " + std::to_string(n);
    std::ostringstream yearWord;
    yearWord << months[n - 1].year;
    const bool reported = report.out.find("\n" + yearWord.str() + " ") != std::string::npos;
    const bool transaction = !lineWith(journal.out, record).empty() && lineWith(journal.out, record)[0] != ';';
    return lineWith(check.out, record + ": ") + " | " + lineWith(report.err, record + ": ") +
           (reported ? " | a report line" : " | no report line") + " | " + lineWith(journal.err, record + ": ") +
           (transaction ? " | a transaction: " + postingsOf(journal.out, record) : " | a comment");
  };
  expectResultMatches<std::size_t, std::string>(
      {
          {1,
           "INCOME.REC record 1: year 2026.5 is not a whole number"
           " | homebooks: INCOME.REC record 1: year 2026.5 is not a whole number: left out | no report line"
           " | homebooks: INCOME.REC record 1: year 2026.5 is not a whole number: written as a comment | a comment"},
          {2,
           "INCOME.REC record 2: year 1800 is before 1900"
           " | homebooks: INCOME.REC record 2: year 1800 is before 1900: included | a report line"
           " | homebooks: INCOME.REC record 2: year 1800 is before 1900: included"
           " | a transaction: income:Salary/wages $-100.00"},
          {3,
           "INCOME.REC record 3: year 12000 is not a year from 1 to 9999"
           " | homebooks: INCOME.REC record 3: year 12000 is not a year from 1 to 9999: left out | no report line"
           " | homebooks: INCOME.REC record 3: year 12000 is not a year from 1 to 9999: written as a comment"
           " | a comment"},
          {4,
           "INCOME.REC record 4: year 26 is before 1900"
           " | homebooks: INCOME.REC record 4: year 26 is before 1900: included | a report line"
           " | homebooks: INCOME.REC record 4: year 26 is before 1900: included"
           " | a transaction: income:Salary/wages $-100.00"},
          {5,
           " |  | a report line |  | a transaction: income:Salary/wages $-60000000000.00;"
           " income:Other income $-60000000000.00"},
          {6,
           "INCOME.REC record 6: amount 1 (Salary/wages) is 100000000000.00, too large to add up"
           " | homebooks: INCOME.REC record 6: amount 1 (Salary/wages) is 100000000000.00, too large to add up:"
           " left out | no report line"
           " | homebooks: INCOME.REC record 6: amount 1 (Salary/wages) is 100000000000.00, too large to add up:"
           " written as a comment | a comment"},
      },
      verdicts);
  // The CSV keeps every record, and says nothing of any.
  EXPECT_EQ(csv.err, "");
  for (const char* year : {"2026.5,", "1800,", "12000,", "26,", "2002,"})
    EXPECT_NE(csv.out.find(year), std::string::npos) << year;
}

}  // namespace
}  // namespace hb::test
