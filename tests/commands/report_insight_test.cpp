// What report tells beside the months, on the books of insight_fixture.h,
// whose answers are worked out by hand here: averages over the 6 months
// recorded, 2026 against 2025 over January to June, a target over and one
// under beside the categories without one, and four years' trends; in
// text, CSV, HTML and JSON, the JSON carrying every figure the text shows.
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <set>

#include "tests/support/csv.h"
#include "tests/commands/insight_fixture.h"

namespace hb::test {
namespace {

// GoogleTest builds a new fixture for each test, so every test gets its own directory with freshly
// written books and may delete or change a file there without another test seeing it.
class Insight : public ::testing::Test {
 protected:
  // Members are constructed before the constructor's body runs, so dir_ already exists here
  // although it is declared last.
  Insight() { writeInsightBooks(dir_.path()); }
  ProgramRun run(const std::vector<std::string>& arguments, RunOptions options = {}) {
    // The directory is set last, over whatever the caller passed, so a test can give a locale in
    // options but cannot point the program away from the fixture's books.
    options.directory = dir_.path();
    return runHomebooks(arguments, options);
  }
  TempDir dir_;
};

// The bare --compare, without a year after it, takes the year before, here 2025. Several tests
// share this list and extend it through with(), which leaves it unchanged.
const std::vector<std::string> kYearCompared = {"report", "2026", "--compare"};

// The first list is taken by value, so the insertion grows a copy and the shared constant stays as
// it is.
std::vector<std::string> with(std::vector<std::string> arguments, std::initializer_list<const char*> more) {
  arguments.insert(arguments.end(), more.begin(), more.end());
  return arguments;
}

// Matches a whole line, not a part of one. The newline put in front lets the first line of the
// text match too, and the one after the wanted line means that a longer line with the same
// beginning does not count. Trailing blanks in the output would make it fail.
bool hasLine(const std::string& text, const std::string& line) {
  return ("\n" + text).find("\n" + line + "\n") != std::string::npos;
}

// Groceries: 400 + 410.25 + (300 + 95.50) + 420 + 404.84 + 400 = 2430.59 over
// 6 months, 405.10 a month; in 2025 380 a month, 2280.00 from JAN to JUN.
// Eating out: 50 a month against 60, and 90 in June: 300 of 390.
TEST_F(Insight, TextShowsAveragesTargetsAndTheAlignedComparison) {
  const ProgramRun r = run(kYearCompared);
  EXPECT_EQ(r.status, 0);
  // March's groceries stand in two records, 300 and 95.50, and both count. The note goes to the
  // error stream, so the report itself is unchanged by it.
  EXPECT_EQ(r.err, "homebooks: EXPENSE.REC record 43: MARCH 2026 is recorded twice: also record 39: included\n");
  // The totals tie the tables together: 2,430.59 + 300.00 = 2,730.59 with a target, and the rent
  // of 5,400.00 without one makes 8,130.59. Groceries are 2430.59 / 2400 = 101.27 percent, shown
  // as 101.3% and OVER. MAR is 900 rent + 395.50 groceries + 50 eating out = 1,345.50, so the
  // month recorded twice is counted in full here as well.
  for (const char* line : {
           "Groceries                               2,430.59   405.10",
           "Eating out                                300.00    50.00",
           "Total                                   8,130.59 1,355.10",
           "Salary/wages                         18,000.00 3,000.00",
           "AVERAGE: a month's, over 6 months with a record",
           "EXPENSES AGAINST TARGETS 2026    TARGET    ACTUAL  OF TARGET",
           "Rent/mortgage                            5,400.00             no target",
           "Groceries                      2,400.00  2,430.59     101.3%       OVER",
           "Eating out                       390.00    300.00      76.9%",
           "With a target                  2,790.00  2,730.59      97.9%",
           "Without a target                         5,400.00",
           "Total                                    8,130.59",
           "no income category has a target",
           "EXPENSES 2026 AGAINST 2025      2026      2025  DIFFERENCE  CHANGE",
           "Rent/mortgage               5,400.00  5,100.00      300.00   +5.9%",
           "Groceries                   2,430.59  2,280.00      150.59   +6.6%",
           "Eating out                    300.00    420.00     -120.00  -28.6%",
           "Total                       8,130.59  7,800.00      330.59   +4.2%",
           "compared over JAN to JUN, the months both years have recorded",
           "JAN                                  1,350.00  1,300.00       50.00   +3.8%",
           "MAR                                  1,345.50  1,300.00       45.50   +3.5%",
       })
    EXPECT_TRUE(hasLine(r.out, line)) << line << "\nin\n" << r.out;
  // The blanks after JUL are the padding of the comparison's month rows, as in the JAN row above,
  // so a JUL standing in another table's layout does not trip this.
  EXPECT_EQ(r.out.find("JUL                                  "), std::string::npos) << "only months both years have";
}

TEST_F(Insight, CompareTakesTheYearBeforeOrTheOneGivenOverTheMonthsBothHave) {
  struct Case {
    std::vector<std::string> arguments;
    std::vector<std::string> lines;
  };
  // Groceries for 2023 are 1,800.00 over January to June, half of the 3,600.00 its whole year
  // shows in the trends: an older year too is cut to the months 2026 has. 630.59 / 1800 gives
  // +35.0%. A year without records is no error, just a line saying that nothing is compared.
  const Case cases[] = {
      {{"--compare", "2023"}, {"Groceries                   2,430.59  1,800.00      630.59  +35.0%"}},
      {{"--compare", "2030"}, {"no month is recorded in both years: nothing is compared"}},
      {{}, {}},
  };
  for (const Case& c : cases) {
    std::vector<std::string> arguments = {"report", "2026"};
    arguments.insert(arguments.end(), c.arguments.begin(), c.arguments.end());
    const ProgramRun r = run(arguments);
    EXPECT_EQ(r.status, 0);
    for (const std::string& line : c.lines) EXPECT_TRUE(hasLine(r.out, line)) << line << "\nin\n" << r.out;
    if (c.arguments.empty()) {
      // The comparison's heading reads AGAINST 2025 and the targets' heading AGAINST TARGETS 2026.
      // Searching with the digit catches the first and lets the second stand, as targets are shown
      // without --compare too.
      EXPECT_EQ(r.out.find("AGAINST 2"), std::string::npos);
    }
  }
  // Here 2025 is taken as the value of --compare, which leaves no year to report on, and that is a
  // usage error, status 64.
  const ProgramRun alone = run({"report", "--compare", "2025"});
  EXPECT_EQ(alone.status, 64);
  EXPECT_NE(alone.err.find("--compare requires YEAR"), std::string::npos) << alone.err;
}

TEST_F(Insight, BooksWithoutTargetsReportAsBefore) {
  // The fixture writes a targets file, so it has to be removed to get books that have none.
  std::filesystem::remove(dir_.path() / "TARGETS.CSV");
  const ProgramRun r = run({"report", "2026"});
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.out.find("TARGET"), std::string::npos) << r.out;
}

TEST_F(Insight, CsvHasTheTargetAndTheComparisonInColumnsOfEachCategory) {
  const ProgramRun r = run(with(kYearCompared, {"--format", "csv"}));
  EXPECT_EQ(r.status, 0);
  const auto rows = parseCsv(r.out);
  // The header is read from rows[0] next, so an empty result must end the test here.
  ASSERT_FALSE(rows.empty());
  const std::vector<std::string>& header = rows[0];
  // Looks a cell up by table, row label and column heading, so the test does not depend on the
  // order of the columns. A missing row or column gives "(none)", which differs from an empty
  // cell: rent without a target must have the TARGET column and leave it empty.
  auto cell = [&](const std::string& table, const std::string& row, const std::string& column) {
    const auto at = std::find(header.begin(), header.end(), column);
    for (const auto& found : rows)
      if (found[0] == table && found[1] == row && at != header.end())
        return found[static_cast<std::size_t>(at - header.begin())];
    return std::string("(none)");
  };
  struct Cell {
    const char *table, *row, *column, *value;
  };
  // Figures in CSV carry no grouping commas and no percent sign, 2430.59 where the text has
  // 2,430.59, so that a spreadsheet or parser reads them as numbers.
  for (const Cell& c : std::initializer_list<Cell>{
           {"expense", "Groceries", "YEAR", "2430.59"},
           {"expense", "Groceries", "AVERAGE", "405.10"},
           {"expense", "Groceries", "MONTHS", "6"},
           {"expense", "Groceries", "TARGET", "2400.00"},
           {"expense", "Groceries", "PERCENT OF TARGET", "101.3"},
           {"expense", "Groceries", "OVER", "yes"},
           {"expense", "Eating out", "TARGET", "390.00"},
           {"expense", "Eating out", "OVER", "no"},
           {"expense", "Rent/mortgage", "TARGET", ""},
           {"expense", "Groceries", "COMPARED 2026", "2430.59"},
           {"expense", "Groceries", "COMPARED 2025", "2280.00"},
           {"expense", "Groceries", "DIFFERENCE", "150.59"},
           {"expense", "Groceries", "CHANGE PERCENT", "6.6"},
           {"expense", "Groceries", "MONTHS COMPARED", "JAN to JUN"},
           {"expense compared", "JAN", "COMPARED 2025", "1300.00"},
           {"expense compared", "Total", "DIFFERENCE", "330.59"},
           {"income", "Salary/wages", "AVERAGE", "3000.00"},
       })
    EXPECT_EQ(cell(c.table, c.row, c.column), c.value) << c.table << " " << c.row << " " << c.column;
  // Tables of different kinds share one header, so a row must fill up the columns it has no use
  // for with empty cells, or later cells would stand under the wrong heading.
  for (const auto& row : rows) EXPECT_EQ(row.size(), header.size()) << row[0] << " " << row[1];
}

// A plain comparison depends on no locale and is defined for negative char values, which the bytes
// of UTF-8 text can have; std::isdigit is not.
bool isDigit(char c) { return c >= '0' && c <= '9'; }

// Every figure of the text, money and percentages alike, without its
// grouping: an optional minus, digits and commas, a point and digits.
// Scanned by hand: GCC 12 under the sanitizers warns inside std::regex.
std::set<std::string> figuresOf(const std::string& text) {
  std::set<std::string> figures;
  const std::size_t n = text.size();
  for (std::size_t i = 0; i < n; ++i) {
    // k passes over a minus while i stays on it, so the copied figure keeps its sign: "-1,120.50"
    // becomes "-1120.50". A plus is no part of a figure, and "+5.9%" gives "5.9".
    std::size_t k = i + (text[i] == '-' ? 1 : 0);
    if (k >= n || !isDigit(text[k])) continue;
    while (k < n && (isDigit(text[k]) || text[k] == ',')) ++k;
    // A number without a point and a digit after it, such as the year 2026 or a count of months,
    // is not taken as a figure.
    if (k + 1 >= n || text[k] != '.' || !isDigit(text[k + 1])) continue;
    std::size_t end = k + 1;
    while (end < n && isDigit(text[end])) ++end;
    std::string f = text.substr(i, end - i);
    f.erase(std::remove(f.begin(), f.end(), ','), f.end());
    figures.insert(f);
    // The loop's own ++i then goes on just behind the figure. Without this jump the tails of
    // 2,430.59, such as 430.59 and 30.59, would be collected as figures of their own.
    i = end - 1;
  }
  return figures;
}

// Walks the whole document and puts each number in out in both forms the text uses, two decimals
// for money and one for percentages. 101.3 gives "101.30" and "101.3", so it matches the text's
// percentage without the test knowing which field it came from. Numbers inside strings do not
// count.
void collectNumbers(const nlohmann::json& j, std::set<std::string>& out) {
  if (j.is_number()) {
    char text[40];
    std::snprintf(text, sizeof text, "%.2f", j.get<double>());
    out.insert(text);
    std::snprintf(text, sizeof text, "%.1f", j.get<double>());
    out.insert(text);
  }
  // Iterating over an object yields its values, so objects and arrays are walked by the same loop.
  if (j.is_structured())
    for (const auto& item : j) collectNumbers(item, out);
}

TEST_F(Insight, JsonParsesAndCarriesEveryFigureTheTextShows) {
  // Both shapes of the report are checked, one year compared with another and the overview of
  // every year.
  for (const auto& arguments : {kYearCompared, std::vector<std::string>{"report"}}) {
    const ProgramRun text = run(arguments);
    const ProgramRun json = run(with(arguments, {"--format", "json"}));
    ASSERT_EQ(json.status, 0);
    const nlohmann::json parsed = nlohmann::json::parse(json.out);
    std::set<std::string> numbers;
    collectNumbers(parsed, numbers);
    // The check goes one way: JSON may hold more numbers than the text, but a figure shown in the
    // text must be among them. The argument count in the message, 3 or 1, tells which report
    // failed.
    for (const std::string& figure : figuresOf(text.out))
      EXPECT_TRUE(numbers.count(figure)) << figure << " of the text of " << arguments.size() << " arguments";
  }
  const nlohmann::json year = nlohmann::json::parse(run(with(kYearCompared, {"--format", "json"})).out);
  const auto& expense = year["tables"][1];
  EXPECT_EQ(expense["averaged_over_months"], 6);
  // 2430.59 / 6 is 405.0983, so this holds only if the JSON carries the average already rounded to
  // the cent, as the text shows it.
  EXPECT_DOUBLE_EQ(expense["rows"][kGroceries]["cells"][13].get<double>(), 405.10);
  const auto& groceries = year["targets"]["expense"]["categories"][kGroceries];
  EXPECT_DOUBLE_EQ(groceries["target"].get<double>(), 2400);
  EXPECT_EQ(groceries["over"], true);
  EXPECT_EQ(year["targets"]["expense"]["categories"][kEatingOut]["over"], false);
  // No target is null rather than 0, because 0 is itself an amount a target may have.
  EXPECT_TRUE(year["targets"]["expense"]["categories"][kRent]["target"].is_null());
  const auto& compared = year["comparison"]["expense"];
  EXPECT_EQ(compared["months"], nlohmann::json({"JAN", "FEB", "MAR", "APR", "MAY", "JUN"}));
  EXPECT_DOUBLE_EQ(compared["categories"][kGroceries]["other"].get<double>(), 2280);
  EXPECT_DOUBLE_EQ(compared["by_month"][0]["difference"].get<double>(), 50);
  const nlohmann::json years = nlohmann::json::parse(run({"report", "--format", "json"}).out);
  // The trends list the three income categories before the expense ones, hence the 3 added to the
  // index.
  EXPECT_EQ(years["trends"][3 + kGroceries]["totals"], nlohmann::json({3600.0, 4200.0, 4560.0, 2430.59}));
}

// Groceries year by year: 3600, 4200, 4560 and the half year's 2430.59.
TEST_F(Insight, EveryYearShowsEachCategorysTrendInEveryFormat) {
  struct Case {
    std::string format, locale, shown;
  };
  // The marks are scaled between the row's own lowest and highest year, not from zero: 2,430.59
  // gets the lowest mark and 4,560.00 the full one, and 3,600.00, about 0.55 of the way up, the
  // fifth of the eight block heights. A locale without UTF-8 gets ASCII marks instead. The CSV row
  // holds 34800 in, 15600 out and the 19200 left over.
  const Case cases[] = {
      {"text", "C", "expense Groceries         3,600.00   4,200.00   4,560.00   2,430.59  =*#_"},
      {"text", "C.UTF-8", "expense Groceries         3,600.00   4,200.00   4,560.00   2,430.59  \u2585\u2587\u2588\u2581"},
      {"csv", "C", "2025,12,34800.00,15600.00,19200.00,34800.00,0.00,0.00,10200.00,0.00,0.00,0.00,0.00,0.00,4560.00,"},
      {"html", "C", "<td>expense Groceries</td><td>3,600.00</td><td>4,200.00</td><td>4,560.00</td><td>2,430.59</td>"
                    "<td><svg class=\"trend\""},
  };
  for (const Case& c : cases) {
    const ProgramRun r = run({"report", "--format", c.format}, {.locale = c.locale});
    EXPECT_EQ(r.status, 0);
    EXPECT_NE(r.out.find(c.shown), std::string::npos) << c.format << " " << c.locale << ":\n" << r.out;
  }
  const ProgramRun html = run({"report", "--format", "html"});
  // The page draws its trends as inline SVG and must work without any script.
  EXPECT_EQ(html.out.find("<script"), std::string::npos);
  std::size_t lines = 0;
  // Stepping at by one past each match keeps the search from finding the same element for ever.
  // The 20 expected are 3 income and 17 expense categories.
  for (std::size_t at = 0; (at = html.out.find("<polyline", at)) != std::string::npos; ++at) ++lines;
  EXPECT_EQ(lines, 20u) << "a line for each category";
}

TEST_F(Insight, HtmlMarksWhatIsOverItsTargetInColourAndAWord) {
  const ProgramRun r = run(with(kYearCompared, {"--format", "html"}));
  EXPECT_EQ(r.status, 0);
  // The word in the last cell says the same as the row's class, so the mark is not lost where
  // colour is not seen or printed.
  EXPECT_NE(r.out.find("<tr class=\"over\"><td>Groceries</td><td>2,400.00</td><td>2,430.59</td><td>101.3%</td><td>over</td>"),
            std::string::npos);
  // A category within its target gets neither the class nor the word, but keeps the empty cell so
  // that the columns stay aligned.
  EXPECT_NE(r.out.find("<tr><td>Eating out</td><td>390.00</td><td>300.00</td><td>76.9%</td><td></td>"), std::string::npos);
  EXPECT_NE(r.out.find("tr.over td { color:"), std::string::npos);
}

}  // namespace
}  // namespace hb::test
