// What other programs make of the commands' output: the journal read by
// hledger, in all and year by year, the HTML report loaded and printed by a
// real browser, its PDF read back by pdftotext. A test whose program is not installed is skipped;
// tools/install-deps installs them all.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <map>

#include "tests/commands/books_fixture.h"
#include "tests/commands/insight_fixture.h"
#include "tests/support/csv.h"
#include "tests/support/program_run.h"

namespace hb::test {
namespace {

struct ToolRun {
  int status;
  std::string output;  // standard output and error together
};

// Runs a shell command line.
ToolRun runTool(const std::string& command) {
  ToolRun run{-1, ""};
  FILE* pipe = ::popen((command + " 2>&1").c_str(), "r");
  if (!pipe) return run;
  char chunk[4096];
  for (std::size_t n; (n = std::fread(chunk, 1, sizeof chunk, pipe)) > 0;) run.output.append(chunk, n);
  const int status = ::pclose(pipe);
  run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return run;
}

std::string shellWord(const std::filesystem::path& path) { return "'" + path.string() + "'"; }

void save(const std::filesystem::path& path, const std::string& text) { std::ofstream(path, std::ios::binary) << text; }

TEST(JournalInHledger, BalancesEveryCategoryToWhatTheLedgersHold) {
  if (!onPath("hledger")) GTEST_SKIP() << "hledger is not installed (tools/install-deps installs it)";
  TempDir dir;
  writeFixtureBooks(dir.path());
  const ProgramRun journal = runHomebooks({"export", "--format", "journal"}, {.directory = dir.path()});
  ASSERT_EQ(journal.status, 0);
  // The two unsound records are comments, the two suspicious ones
  // transactions, and each is said.
  EXPECT_EQ(journal.err,
            "homebooks: INCOME.REC record 4: FEBRUARY 2026 is recorded twice: also record 3: included\n"
            "homebooks: INCOME.REC record 7: year 26 is before 1900: included\n"
            "homebooks: EXPENSE.REC record 3: amount 3 (Gas/heating) is nan, not a finite number: written as a comment\n"
            "homebooks: EXPENSE.REC record 4: month \"MAR\\x1B]0;x\\x07\" is no month word: written as a comment\n");
  save(dir.path() / "books.journal", journal.out);

  const ToolRun balance = runTool("hledger -f " + shellWord(dir.path() / "books.journal") + " balance -O csv");
  ASSERT_EQ(balance.status, 0) << balance.output;
  std::map<std::string, std::string> sums;
  // hledger ends its CSV lines with LF alone.
  std::string csv;
  for (char c : balance.output) csv += c == '\n' ? std::string("\r\n") : std::string(1, c);
  for (const auto& row : parseCsv(csv))
    if (row.size() == 2) sums[row[0]] = row[1];
  const std::map<std::string, std::string> expected = {
      {"account", "balance"},
      {"income:Salary/wages", "$-15700.00"},   {"income:Other income", "$-650.00"},
      {"income:Interest", "$-17.75"},          {"expenses:Rent/mortgage", "$1800.00"},
      {"expenses:Electricity", "$165.50"},     {"expenses:Gas/heating", "$180.00"},
      {"expenses:Water/sewage", "$60.00"},     {"expenses:Phone/internet", "$80.00"},
      {"expenses:Insurance", "$50.00"},        {"expenses:Groceries", "$610.25"},
      {"expenses:Household goods", "$12.34"},  {"assets:household", "$13409.66"},
      {"total", "0"},
  };
  EXPECT_EQ(sums, expected) << balance.output;

  // What report adds up for every year is what the journal holds.
  double income = 0, expenses = 0;
  for (const auto& row : parseCsv(runHomebooks({"report", "--format", "csv"}, {.directory = dir.path()}).out))
    if (row.size() >= 5 && row[0] != "year") income += std::stod(row[2]), expenses += std::stod(row[3]);
  EXPECT_DOUBLE_EQ(income, 15700 + 650 + 17.75);
  EXPECT_DOUBLE_EQ(expenses, 1800 + 165.50 + 180 + 60 + 80 + 50 + 610.25 + 12.34);
}

// hledger's strict check: every account and the commodity declared before
// use, every transaction balanced; of each ledger's journal and of both,
// on the test books and on books with no record file.
TEST(JournalInHledger, EveryExportPassesTheStrictCheck) {
  if (!onPath("hledger")) GTEST_SKIP() << "hledger is not installed (tools/install-deps installs it)";
  TempDir full, empty;
  writeFixtureBooks(full.path());
  for (const TempDir* books : {&full, &empty}) {
    for (const std::vector<std::string>& export_ :
         {std::vector<std::string>{"export", "--format", "journal"}, {"export", "income", "--format", "journal"},
          {"export", "expense", "--format", "journal"}}) {
      SCOPED_TRACE((books == &full ? "test books, " : "no books, ") + export_[1]);
      const ProgramRun journal = runHomebooks(export_, {.directory = books->path()});
      ASSERT_EQ(journal.status, 0) << journal.err;
      save(books->path() / "books.journal", journal.out);
      const ToolRun check = runTool("hledger -f " + shellWord(books->path() / "books.journal") + " check --strict");
      EXPECT_EQ(check.status, 0) << check.output << journal.out;
      EXPECT_EQ(check.output, "");
    }
  }
}

// Each category's sum in each year, as hledger balances the journal year by
// year, is the category's total in that year as report gives it.
TEST(JournalInHledger, BalancesEachCategoryInEachYearToTheReportsTrend) {
  if (!onPath("hledger")) GTEST_SKIP() << "hledger is not installed (tools/install-deps installs it)";
  TempDir dir;
  writeInsightBooks(dir.path());
  const ProgramRun journal = runHomebooks({"export", "--format", "journal"}, {.directory = dir.path()});
  ASSERT_EQ(journal.status, 0);
  save(dir.path() / "books.journal", journal.out);
  const ToolRun balance = runTool("hledger -f " + shellWord(dir.path() / "books.journal") + " bal -Y -O csv");
  ASSERT_EQ(balance.status, 0) << balance.output;
  std::string csv;
  for (char c : balance.output) csv += c == '\n' ? std::string("\r\n") : std::string(1, c);
  const auto hledger = parseCsv(csv);
  ASSERT_FALSE(hledger.empty());
  // account -> year -> cents, as hledger has it
  std::map<std::string, std::map<std::string, long long>> sums;
  for (const auto& row : hledger)
    for (std::size_t c = 1; c < row.size() && c < hledger[0].size(); ++c)
      if (row[0] != "account" && !row[c].empty()) {
        std::string amount = row[c];  // "$-1234.50", or "0"
        std::erase(amount, '$');
        sums[row[0]][hledger[0][c]] = std::llround(std::stod(amount) * 100);
      }

  const ProgramRun report = runHomebooks({"report", "--format", "csv"}, {.directory = dir.path()});
  const auto years = parseCsv(report.out);
  int compared = 0;
  for (std::size_t c = 5; c < years[0].size(); ++c) {
    const std::string& column = years[0][c];  // "expense:Groceries"
    const bool income = column.starts_with("income:");
    const std::string account = (income ? "income:" : "expenses:") + column.substr(column.find(':') + 1);
    for (std::size_t y = 1; y < years.size(); ++y) {
      const long long cents = std::llround(std::stod(years[y][c]) * 100);
      const auto found = sums[account].find(years[y][0]);
      const long long theirs = found == sums[account].end() ? 0 : (income ? -found->second : found->second);
      EXPECT_EQ(theirs, cents) << account << " in " << years[y][0] << "\n" << balance.output;
      compared += cents != 0;
    }
  }
  EXPECT_EQ(compared, 4 * 4) << "salary, rent, groceries and eating out in four years";
}

struct PrintedReport {
  void (*books)(const std::filesystem::path&);
  std::vector<std::string> arguments;
  int mostPages;
  std::vector<std::string> shown;
};

void writeInsight(const std::filesystem::path& dir) { writeInsightBooks(dir); }

TEST(HtmlReportInChromium, LoadsWithoutAConsoleMessageAndPrintsOnFewA4Pages) {
  for (const char* tool : {"chromium", "pdftotext", "pdfinfo"})
    if (!onPath(tool)) GTEST_SKIP() << tool << " is not installed (tools/install-deps installs it)";
  const PrintedReport cases[] = {
      // The year totals of both ledgers and of the year, and the categories;
      // the expense month with a NaN amount is left out.
      {writeFixtureBooks, {"report", "2026"}, 2,
       {"10,162.50", "1,523.09", "8,639.41", "9,600.00", "310.25", "Salary/wages", "Household goods",
        "Income less expenses"}},
      // The averages, the targets over and under, and the comparison.
      {writeInsight, {"report", "2026", "--compare"}, 3,
       {"405.10", "1,355.10", "over 6 months", "2,400.00", "101.3%", "76.9%", "no target", "2,790.00", "2,280.00",
        "150.59", "+6.6%", "-28.6%", "compared over JAN to JUN"}},
      {writeInsight, {"report"}, 3, {"4,560.00", "2,430.59", "EACH CATEGORY YEAR BY YEAR"}},
  };
  for (const PrintedReport& c : cases) {
    SCOPED_TRACE(c.arguments.size() > 1 ? c.arguments[1] + " " + std::to_string(c.arguments.size()) : "every year");
    TempDir dir;
    c.books(dir.path());
    std::vector<std::string> arguments = c.arguments;
    arguments.insert(arguments.end(), {"--format", "html"});
    const ProgramRun html = runHomebooks(arguments, {.directory = dir.path()});
    ASSERT_EQ(html.status, 0);
    const std::filesystem::path page = dir.path() / "report.html", pdf = dir.path() / "report.pdf";
    save(page, html.out);

    // Console messages, a refused load among them, are logged as CONSOLE lines.
    const ToolRun browser = runTool(
        "chromium --headless --disable-gpu --no-first-run --disable-background-networking --disable-component-update "
        "--disable-sync --enable-logging=stderr --v=0 " + std::string(::geteuid() == 0 ? "--no-sandbox " : "") +
        "--user-data-dir=" + shellWord(dir.path() / "profile") + " --print-to-pdf=" + shellWord(pdf) + " " +
        shellWord("file://" + page.string()));
    ASSERT_EQ(browser.status, 0) << browser.output;
    EXPECT_EQ(browser.output.find(":CONSOLE"), std::string::npos) << browser.output;
    ASSERT_TRUE(std::filesystem::exists(pdf)) << browser.output;

    const ToolRun info = runTool("pdfinfo " + shellWord(pdf));
    const std::size_t pages = info.output.find("Pages:");
    ASSERT_NE(pages, std::string::npos) << info.output;
    EXPECT_LE(std::stoi(info.output.substr(pages + 6)), c.mostPages) << info.output;
    EXPECT_NE(info.output.find("(A4)"), std::string::npos) << info.output;

    const ToolRun text = runTool("pdftotext -layout " + shellWord(pdf) + " -");
    ASSERT_EQ(text.status, 0) << text.output;
    for (const std::string& shown : c.shown) EXPECT_NE(text.output.find(shown), std::string::npos) << shown << " in\n" << text.output;
  }
}

}  // namespace
}  // namespace hb::test
