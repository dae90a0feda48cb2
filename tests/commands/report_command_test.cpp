// homebooks report as a user runs it in a shell, on the small books of
// books_fixture.h: the whole text of a year and of every year, its block
// characters and colour where they belong, and its CSV read back.
#include <gtest/gtest.h>

#include <cmath>

#include "commands/output.h"
#include "tests/commands/books_fixture.h"
#include "tests/support/csv.h"

namespace hb::test {
namespace {

// The unsound records left out and the suspicious included, one note each:
// a year report notes only the suspicious records of its year.
constexpr const char* kYearNotes =
    "homebooks: INCOME.REC record 4: FEBRUARY 2026 is recorded twice: also record 3: included\n"
    "homebooks: EXPENSE.REC record 3: amount 3 (Gas/heating) is nan, not a finite number: left out\n"
    "homebooks: EXPENSE.REC record 4: month \"MAR\\x1B]0;x\\x07\" is no month word: left out\n";
// Without a year no record lies outside the report, so the note on year 26 joins those of
// kYearNotes. It stands in record order, after the other income note and before those on expenses.
constexpr const char* kEveryYearNotes =
    "homebooks: INCOME.REC record 4: FEBRUARY 2026 is recorded twice: also record 3: included\n"
    "homebooks: INCOME.REC record 7: year 26 is before 1900: included\n"
    "homebooks: EXPENSE.REC record 3: amount 3 (Gas/heating) is nan, not a finite number: left out\n"
    "homebooks: EXPENSE.REC record 4: month \"MAR\\x1B]0;x\\x07\" is no month word: left out\n";

TEST_F(Books, ReportOfAYearShowsEveryTableThenTheChart) {
  const ProgramRun r = run({"report", "2026"});
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.err, kYearNotes);
  EXPECT_EQ(r.out, R"(THE BOOKS OF 2026

INCOME 2026       JAN     FEB*      MAR APR MAY JUN
Salary/wages 3,200.00 3,200.00 3,200.00
Other income   150.00   400.00     0.00
Interest         0.00    12.50     0.00
Total        3,350.00 3,612.50 3,200.00

INCOME 2026  JUL AUG SEP OCT NOV DEC      YEAR  AVERAGE
Salary/wages                          9,600.00 3,200.00
Other income                            550.00   183.33
Interest                                 12.50     4.17
Total                                10,162.50 3,387.50

* recorded more than once: the month's records are added up
AVERAGE: a month's, over 3 months with a record

EXPENSES 2026        JAN FEB MAR APR MAY JUN
Rent/mortgage     900.00
Electricity        85.50
Gas/heating       120.00
Water/sewage       30.00
Phone/internet     40.00
Insurance          25.00
Groceries         310.25
Household goods    12.34
Car and fuel        0.00
Bus/train/taxi      0.00
Clothing            0.00
Health/medical      0.00
Children/school     0.00
Leisure/hobbies     0.00
Eating out          0.00
Gifts/donations     0.00
Other expenses      0.00
Total           1,523.09

EXPENSES 2026   JUL AUG SEP OCT NOV DEC     YEAR  AVERAGE
Rent/mortgage                             900.00   900.00
Electricity                                85.50    85.50
Gas/heating                               120.00   120.00
Water/sewage                               30.00    30.00
Phone/internet                             40.00    40.00
Insurance                                  25.00    25.00
Groceries                                 310.25   310.25
Household goods                            12.34    12.34
Car and fuel                                0.00     0.00
Bus/train/taxi                              0.00     0.00
Clothing                                    0.00     0.00
Health/medical                              0.00     0.00
Children/school                             0.00     0.00
Leisure/hobbies                             0.00     0.00
Eating out                                  0.00     0.00
Gifts/donations                             0.00     0.00
Other expenses                              0.00     0.00
Total                                   1,523.09 1,523.09

AVERAGE: a month's, over 1 month with a record

THE YEAR 2026             JAN      FEB      MAR APR MAY JUN
Income               3,350.00 3,612.50 3,200.00
Expenses             1,523.09
Income less expenses 1,826.91 3,612.50 3,200.00

THE YEAR 2026        JUL AUG SEP OCT NOV DEC      YEAR
Income                                       10,162.50
Expenses                                      1,523.09
Income less expenses                          8,639.41

INCOME AGAINST EXPENSES 2026
JAN income   #############################################    3,350.00
    expenses ====================                             1,523.09
FEB income   ################################################ 3,612.50
    expenses
MAR income   ###########################################      3,200.00
    expenses
APR
MAY
JUN
JUL
AUG
SEP
OCT
NOV
DEC
)");
}

// Years are sorted as numbers and not by their place in the file: year 26 stands in income record
// 7 and still comes first. MONTHS counts months and not records, so 2026 has 3 although its income
// has 4 records, two of them for February.
TEST_F(Books, ReportWithoutAYearHasALineForEachYear) {
  const ProgramRun r = run({"report"});
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.err, kEveryYearNotes);
  // Each category's trend follows (report_insight_test.cpp).
  EXPECT_EQ(r.out.substr(0, r.out.find("\nEACH CATEGORY")), R"(THE BOOKS YEAR BY YEAR

YEAR  MONTHS     INCOME  EXPENSES  INCOME LESS EXPENSES
26         1   3,100.00      0.00              3,100.00
2025       1   3,105.25  1,435.00              1,670.25
2026       3  10,162.50  1,523.09              8,639.41
)");
}

// Two separate choices are tested: the locale alone decides between blocks and plain characters,
// and the terminal together with NO_COLOR decides on colour. Neither may influence the other, so a
// C locale on a terminal must give coloured plain characters.
TEST_F(Books, ReportDrawsBlocksInAUtf8LocaleAndColoursOnlyATerminalWithoutNoColor) {
  struct Case {
    const char* locale;
    bool onTerminal;
    std::vector<std::string> environment;
    bool blocks, colour;
  };
  // The third and the last case differ in NO_COLOR alone, so the loss of colour can come from
  // nothing else. The cases that don't set it run without it even if the tester's shell has it,
  // since runHomebooks drops the inherited one.
  const Case cases[] = {
      {"C", false, {}, false, false},          {"C.UTF-8", false, {}, true, false},
      {"C.UTF-8", true, {}, true, true},       {"C", true, {}, false, true},
      {"C.UTF-8", true, {"NO_COLOR=1"}, true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.locale) + (c.onTerminal ? " on a terminal " : " on a pipe ") +
                 (c.environment.empty() ? "" : c.environment[0]));
    const ProgramRun r = run({"report", "2026"}, {.locale = c.locale, .environment = c.environment,
                                                   .onTerminal = c.onTerminal});
    EXPECT_EQ(r.status, 0);
    // With colour on, an escape sequence stands between the label and the bar, so either form
    // counts as a block here; the last check of the loop deals with colour. February's income has
    // the longest bar of the chart.
    EXPECT_EQ(r.out.find("FEB income   \u2588") != std::string::npos ||
                  r.out.find("FEB income   \x1b[32m\u2588") != std::string::npos,
              c.blocks);
    // Asking for the opposite at the same place makes a chart with no bar there fail in every
    // case, whichever character was due.
    EXPECT_EQ(r.out.find("FEB income   #") != std::string::npos ||
                  r.out.find("FEB income   \x1b[32m#") != std::string::npos,
              !c.blocks);
    // The whole output is searched, tables and headings included, so a case without colour must
    // not contain a single escape.
    EXPECT_EQ(r.out.find('\x1b') != std::string::npos, c.colour);
  }
}

// An empty field stands for a month without a record and 0.00 for a recorded zero, as in the text
// tables, but amounts carry no thousands separators. What the text marks with an asterisk appears
// here in the records rows: income has 1,2,1, the 2 being February, and 4 in the year.
TEST_F(Books, ReportAsCsvReadsBackIntoTheTables) {
  const ProgramRun r = run({"report", "2026", "--format", "csv"});
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.out,
            "table,row,JAN,FEB,MAR,APR,MAY,JUN,JUL,AUG,SEP,OCT,NOV,DEC,YEAR,AVERAGE,MONTHS\r\n"
            "income,Salary/wages,3200.00,3200.00,3200.00,,,,,,,,,,9600.00,3200.00,3\r\n"
            "income,Other income,150.00,400.00,0.00,,,,,,,,,,550.00,183.33,3\r\n"
            "income,Interest,0.00,12.50,0.00,,,,,,,,,,12.50,4.17,3\r\n"
            "income,Total,3350.00,3612.50,3200.00,,,,,,,,,,10162.50,3387.50,3\r\n"
            "income,records,1,2,1,0,0,0,0,0,0,0,0,0,4,,\r\n"
            "expense,Rent/mortgage,900.00,,,,,,,,,,,,900.00,900.00,1\r\n"
            "expense,Electricity,85.50,,,,,,,,,,,,85.50,85.50,1\r\n"
            "expense,Gas/heating,120.00,,,,,,,,,,,,120.00,120.00,1\r\n"
            "expense,Water/sewage,30.00,,,,,,,,,,,,30.00,30.00,1\r\n"
            "expense,Phone/internet,40.00,,,,,,,,,,,,40.00,40.00,1\r\n"
            "expense,Insurance,25.00,,,,,,,,,,,,25.00,25.00,1\r\n"
            "expense,Groceries,310.25,,,,,,,,,,,,310.25,310.25,1\r\n"
            "expense,Household goods,12.34,,,,,,,,,,,,12.34,12.34,1\r\n"
            "expense,Car and fuel,0.00,,,,,,,,,,,,0.00,0.00,1\r\n"
            "expense,Bus/train/taxi,0.00,,,,,,,,,,,,0.00,0.00,1\r\n"
            "expense,Clothing,0.00,,,,,,,,,,,,0.00,0.00,1\r\n"
            "expense,Health/medical,0.00,,,,,,,,,,,,0.00,0.00,1\r\n"
            "expense,Children/school,0.00,,,,,,,,,,,,0.00,0.00,1\r\n"
            "expense,Leisure/hobbies,0.00,,,,,,,,,,,,0.00,0.00,1\r\n"
            "expense,Eating out,0.00,,,,,,,,,,,,0.00,0.00,1\r\n"
            "expense,Gifts/donations,0.00,,,,,,,,,,,,0.00,0.00,1\r\n"
            "expense,Other expenses,0.00,,,,,,,,,,,,0.00,0.00,1\r\n"
            "expense,Total,1523.09,,,,,,,,,,,,1523.09,1523.09,1\r\n"
            "expense,records,1,0,0,0,0,0,0,0,0,0,0,0,1,,\r\n"
            "year,Income,3350.00,3612.50,3200.00,,,,,,,,,,10162.50,,\r\n"
            "year,Expenses,1523.09,,,,,,,,,,,,1523.09,,\r\n"
            "year,Income less expenses,1826.91,3612.50,3200.00,,,,,,,,,,8639.41,,\r\n");
  // Read back, each row is a category's months and its year, which the
  // months add up to, and in a ledger's table its average over its months.
  const auto rows = parseCsv(r.out);
  // The header; income's 3 categories with their Total and records rows; the 17 of expenses with
  // the same two; and the 3 rows that compare the ledgers.
  ASSERT_EQ(rows.size(), 1u + 5 + 19 + 3);
  for (const auto& row : rows) {
    ASSERT_EQ(row.size(), 17u) << row[1];
    // The header holds words, and a records row holds counts with AVERAGE and MONTHS empty, on
    // which std::stod would throw.
    if (row[0] == "table" || row[1] == "records") continue;
    // Columns 2 to 13 are the months and 14 is the year. Each amount is rounded to whole cents
    // before it is added, so the comparison is exact: income's Total gives 335000 + 361250 +
    // 320000 = 1016250, the 10162.50 of its YEAR. Empty months are passed over, as std::stod can't
    // read them.
    long long months = 0;
    for (int m = 2; m < 14; ++m)
      if (!row[static_cast<std::size_t>(m)].empty()) months += std::llround(std::stod(row[static_cast<std::size_t>(m)]) * 100);
    EXPECT_EQ(months, std::llround(std::stod(row[14]) * 100)) << row[0] << " " << row[1];
    // Rows of the year table have no average or month count to read.
    if (row[0] != "year") {
      // The average is already rounded to the cent, so multiplying it back can miss the year's
      // sum: 183.33 times 3 is 549.99 against 550.00. Half a cent for each of at most 3 months is
      // 0.015, within the 0.02 allowed.
      EXPECT_NEAR(std::stod(row[15]) * std::stod(row[16]), std::stod(row[14]), 0.02) << row[0] << " " << row[1];
    }
  }
}

// A year with nothing recorded has no tables in any form: the note alone in
// text, the header row in CSV, a page that says so in HTML. The unsound
// records of the other years are noted before it, as in every year report.
TEST_F(Books, ReportOfAYearWithNothingRecordedShowsNoTables) {
  struct Form {
    const char* format;
    std::string out;
  };
  const Form forms[] = {
      {"text", ""},
      {"csv", "table,row,JAN,FEB,MAR,APR,MAY,JUN,JUL,AUG,SEP,OCT,NOV,DEC,YEAR,AVERAGE,MONTHS\r\n"},
  };
  for (const Form& f : forms) {
    const ProgramRun r = run({"report", "2027", "--format", f.format});
    EXPECT_EQ(r.status, 0) << f.format;
    EXPECT_EQ(r.out, f.out) << f.format;
    // No "included" note is expected, because the suspicious records belong to 26 and 2026. The
    // note on the empty year comes last, and the exit status is still 0: a year without records is
    // no failure.
    EXPECT_EQ(r.err,
              "homebooks: EXPENSE.REC record 3: amount 3 (Gas/heating) is nan, not a finite number: left out\n"
              "homebooks: EXPENSE.REC record 4: month \"MAR\\x1B]0;x\\x07\" is no month word: left out\n"
              "homebooks: nothing is recorded for 2027\n")
        << f.format;
  }
  const ProgramRun html = run({"report", "2027", "--format", "html"});
  EXPECT_EQ(html.status, 0);
  // The heading and the sentence are looked for as one string, so nothing may stand between them.
  EXPECT_NE(html.out.find("<h1>The books of 2027</h1>\n<p>Nothing is recorded for 2027.</p>\n"), std::string::npos)
      << html.out;
  // Shows that the page was finished after the message and not broken off there.
  EXPECT_TRUE(html.out.ends_with("</html>\n")) << html.out;
  // Without the closing bracket the search also finds a tag that has attributes.
  for (const char* table : {"<table", "<svg"}) EXPECT_EQ(html.out.find(table), std::string::npos) << table;
}

// Each year is one row and each category a column, named after its ledger so that the two can't be
// confused. The categories add up to the ledger's total: for 2026, 9600.00 + 550.00 + 12.50 =
// 10162.50. Unlike the months of a year report, a ledger with nothing recorded gives 0.00 and not
// an empty field, as the expenses of year 26 show.
TEST_F(Books, ReportWithoutAYearAsCsv) {
  const ProgramRun r = run({"report", "--format", "csv"});
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.out,
            "year,months,income,expenses,income less expenses,income:Salary/wages,income:Other income,income:Interest,"
            "expense:Rent/mortgage,expense:Electricity,expense:Gas/heating,expense:Water/sewage,expense:Phone/internet,"
            "expense:Insurance,expense:Groceries,expense:Household goods,expense:Car and fuel,expense:Bus/train/taxi,"
            "expense:Clothing,expense:Health/medical,expense:Children/school,expense:Leisure/hobbies,expense:Eating out,"
            "expense:Gifts/donations,expense:Other expenses\r\n"
            "26,1,3100.00,0.00,3100.00,3100.00,0.00,0.00,0.00,0.00,0.00,0.00,0.00,0.00,0.00,0.00,0.00,0.00,0.00,0.00,0.00,"
            "0.00,0.00,0.00,0.00\r\n"
            "2025,1,3105.25,1435.00,1670.25,3000.00,100.00,5.25,900.00,80.00,60.00,30.00,40.00,25.00,300.00,0.00,0.00,0.00,"
            "0.00,0.00,0.00,0.00,0.00,0.00,0.00\r\n"
            "2026,3,10162.50,1523.09,8639.41,9600.00,550.00,12.50,900.00,85.50,120.00,30.00,40.00,25.00,310.25,12.34,0.00,"
            "0.00,0.00,0.00,0.00,0.00,0.00,0.00,0.00\r\n");
}

// Books of centuries note a record for every month: the notes pass through
// their buffer many times over, all of them in record order before the text.
TEST(ReportNotes, AsManyAsTheRecordsAllComeInOrder) {
  const char* words[] = {"JANUARY", "FEBRUARY", "MARCH", "APRIL", "MAY", "JUNE",
                         "JULY", "AUGUST", "SEPTEMBER", "OCTOBER", "NOVEMBER", "DECEMBER"};
  std::vector<StoredMonth> months;
  std::string notes;
  // 3000 months are 250 years, January 1600 to December 1849. All of them lie before 1900 and no
  // month comes twice, so each record earns exactly one note.
  for (int n = 0; n < 3000; ++n) {
    // n / 12 is divided as integers before 1600.0 is added, which keeps the year whole. A year
    // such as 1600.5 would make the record unsound, and its note would be a different one.
    months.push_back({1600.0 + n / 12, words[n % 12], {100, 0, 0}, 100});
    notes += "homebooks: INCOME.REC record " + std::to_string(n + 1) + ": year " + std::to_string(1600 + n / 12) +
             " is before 1900: included\n";
  }
  TempDir dir;
  writeBytes(dir.path() / "INCOME.REC", recordFileBytes(kIncomeLayout, months));
  // An empty file stands for a ledger without records. It must not cause a note of its own, since
  // standard error is compared whole below.
  writeBytes(dir.path() / "EXPENSE.REC", {});
  const ProgramRun r = runHomebooks({"report"}, {.directory = dir.path()});
  EXPECT_EQ(r.status, 0);
  // Guards the test itself: if the buffer grew beyond half the notes, they would no longer pass
  // through it several times and the comparison below would prove less.
  EXPECT_GT(r.err.size(), 2 * Output::kBufferSize);
  // Compared inside EXPECT_TRUE, a mismatch doesn't print both texts of 3000 lines.
  EXPECT_TRUE(r.err == notes);
  // The two streams arrive through separate pipes, so this shows that the report starts with its
  // heading and that no note went ahead of it on standard output.
  EXPECT_TRUE(r.out.starts_with("THE BOOKS YEAR BY YEAR")) << r.out.substr(0, 200);
}

}  // namespace
}  // namespace hb::test
