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

TEST(RecordVerdict, IsTheSameInCheckReportAndTheJournal) {
  const double years[] = {2026.5, 1800, 12000, 26};
  std::vector<StoredMonth> months;
  for (double year : years) months.push_back({year, "MAY", {100, 0, 0}, 100});
  TempDir dir;
  writeBytes(dir.path() / "INCOME.REC", recordFileBytes(kIncomeLayout, months));
  writeBytes(dir.path() / "EXPENSE.REC", {});
  auto run = [&](std::vector<std::string> arguments) { return runHomebooks(arguments, {.directory = dir.path()}); };
  const ProgramRun check = run({"check"}), report = run({"report"}), journal = run({"export", "--format", "journal"}),
                   csv = run({"export", "income"});
  EXPECT_EQ(check.status, 1);
  EXPECT_EQ(report.status, 0);
  EXPECT_EQ(journal.status, 0);

  // What each command says of the record that holds the year: check's
  // finding, report's and the journal's notes, and whether the year is a
  // line of the report and a dated transaction of the journal.
  auto verdicts = [&](double year) {
    std::size_t i = 0;
    while (years[i] != year) ++i;
    const std::string record = "INCOME.REC record " + std::to_string(i + 1);
    std::ostringstream yearWord;
    yearWord << year;
    const bool reported = report.out.find("\n" + yearWord.str() + " ") != std::string::npos;
    const bool transaction = !lineWith(journal.out, record).empty() && lineWith(journal.out, record)[0] != ';';
    return lineWith(check.out, record + ": ") + " | " + lineWith(report.err, record + ": ") +
           (reported ? " | a report line" : " | no report line") + " | " + lineWith(journal.err, record + ": ") +
           (transaction ? " | a transaction" : " | a comment");
  };
  expectResultMatches<double, std::string>(
      {
          {2026.5,
           "INCOME.REC record 1: year 2026.5 is not a whole number"
           " | homebooks: INCOME.REC record 1: year 2026.5 is not a whole number: left out | no report line"
           " | homebooks: INCOME.REC record 1: year 2026.5 is not a whole number: written as a comment | a comment"},
          {1800,
           "INCOME.REC record 2: year 1800 is before 1900"
           " | homebooks: INCOME.REC record 2: year 1800 is before 1900: included | a report line"
           " | homebooks: INCOME.REC record 2: year 1800 is before 1900: included | a transaction"},
          {12000,
           "INCOME.REC record 3: year 12000 is not a year from 1 to 9999"
           " | homebooks: INCOME.REC record 3: year 12000 is not a year from 1 to 9999: left out | no report line"
           " | homebooks: INCOME.REC record 3: year 12000 is not a year from 1 to 9999: written as a comment"
           " | a comment"},
          {26,
           "INCOME.REC record 4: year 26 is before 1900"
           " | homebooks: INCOME.REC record 4: year 26 is before 1900: included | a report line"
           " | homebooks: INCOME.REC record 4: year 26 is before 1900: included | a transaction"},
      },
      verdicts);
  // The CSV keeps every record, and says nothing of any.
  EXPECT_EQ(csv.err, "");
  for (const char* year : {"2026.5,", "1800,", "12000,", "26,"}) EXPECT_NE(csv.out.find(year), std::string::npos) << year;
}

}  // namespace
}  // namespace hb::test
