// What the two ledgers do alike on the headless console, one test over both:
// a refused year on the heading, the decision prompt's refusal of other
// keys, paging through a year, a save into a ledger with no free record,
// and a correction of a month that a second program on the same books has
// changed.
// Each ledger's texts and blank counts are written out here, so that a wrong
// row in its form tables fails.
#include <gtest/gtest.h>

#include <cstring>

#include "expense/expense_ledger.h"
#include "forms/conventions.h"
#include "income/income_ledger.h"
#include "tests/support/fixture.h"

namespace hb {
namespace {

using test::StoredMonth;

constexpr Position kMessage{5, 28};

struct LedgerCase {
  const char* name;
  char mainMenuKey;
  const NewEntryForm& newEntry;
  const LookupForm& lookup;
  const char* decisionPrompt;  // of new entry
  const char* decisionError;
  const char* wrongPagingKey;
  int lowestBlanks;  // after each look-up message
  int highestBlanks;
  int wrongPagingKeyBlanks;
};

void PrintTo(const LedgerCase& c, std::ostream* out) { *out << c.name; }

int length(const char* text) { return static_cast<int>(std::strlen(text)); }
std::string blanks(int count) { return std::string(static_cast<std::size_t>(count), ' '); }

class BothLedgers : public test::ProgramTest, public testing::WithParamInterface<LedgerCase> {
 protected:
  const LedgerScreen& ledger() const { return GetParam().newEntry.ledger; }
  std::filesystem::path ledgerFile() const { return file(std::string(ledger().layout.fileName)); }
  std::string shownAmount() const { return text(ledger().fields[0].value, 11); }
  // A month with the same amount in every field and a total as stored.
  StoredMonth month(double year, const char* name, double amount, double total) const {
    return {year, name, std::vector<double>(ledger().fields.size(), amount), total};
  }
  void writeRecords(const std::vector<StoredMonth>& months) {
    test::writeBytes(ledgerFile(), test::recordFileBytes(ledger().layout, months));
  }
  // The cells of a run on the page, and as the image shows them loaded.
  std::vector<Cell> shown(CellRun run) const { return cellsOf(console.page(), run); }
  std::vector<Cell> loaded(std::string_view image, CellRun run) const {
    Page page;
    placeScreenImage(page, screens.load(image), Placement::PageStart);
    return cellsOf(page, run);
  }
  static std::vector<Cell> cellsOf(const Page& page, CellRun run) {
    std::vector<Cell> cells;
    for (int col = run.at.col; col < run.at.col + run.width; ++col) cells.push_back(page.at({run.at.row, col}));
    return cells;
  }
};

// The refusal is wider than the year's 8 cells, and so is a long answer;
// the frame beside the field must stay.
TEST_P(BothLedgers, ARefusedYearLeavesTheHeadingRowAsItsImageHasIt) {
  const LedgerCase& c = GetParam();
  const CellRun rowFromYear{kNewYearField.at, kCols - kNewYearField.at.col + 1};
  keys.type(std::string{'x', c.mainMenuKey, '3'});
  keys.typeLine("1");
  keys.typeLine("0");
  keys.typeLine(std::string(24, '0'));
  keys.then([&] {
    EXPECT_EQ(flashed(kNewYearField.at, 9), (std::vector<std::string>{"BAD ENTRY", "BAD ENTRY"}));
    EXPECT_EQ(shown(rowFromYear), loaded(c.newEntry.headingImage, rowFromYear));
    keys.typeLine("95");
  });
  keys.then([&] {
    EXPECT_EQ(text(kNewYearField.at, 6), " 1995 ");
    const CellRun pastYear{{kNewYearField.at.row, kNewYearField.at.col + 6}, rowFromYear.width - 6};
    EXPECT_EQ(shown(pastYear), loaded(c.newEntry.headingImage, pastYear));
  });
  EXPECT_FALSE(runProgram());
}

TEST_P(BothLedgers, TheDecisionRefusesOtherKeysWithItsOwnTextAndTakesLowerCase) {
  const LedgerCase& c = GetParam();
  typeNewMonth(c.mainMenuKey, "1", "95");
  typeEnters(static_cast<int>(ledger().fields.size()));
  keys.type("Q");
  keys.then([&] {
    EXPECT_EQ(flashed(kMessage, length(c.decisionError)).back(), c.decisionError);
    EXPECT_EQ(text(kMessage, length(c.decisionPrompt)), c.decisionPrompt);
    EXPECT_FALSE(std::filesystem::exists(ledgerFile()));
    keys.typeLine("2222");  // more wrong keys
    keys.type("s");         // with Caps Lock forced this is S
  });
  keys.then([&] {
    EXPECT_EQ(screenName(), c.newEntry.headingImage);  // the next month
    EXPECT_EQ(std::filesystem::file_size(ledgerFile()), ledger().layout.length);
  });
  EXPECT_FALSE(runProgram());
}

// Records of 1995 at 2 and 5 among other years, record 6 free.
TEST_P(BothLedgers, PagesThroughTheYearAndTurnsAtBothEnds) {
  const LedgerCase& c = GetParam();
  writeRecords({month(1994, "JUNE     ", 1, 1), month(1995, "MARCH    ", 100, 1700), month(1996, "MAY      ", 3, 3),
                month(1996, "JULY     ", 4, 4), month(1995, "APRIL    ", 500, 500)});
  typeLookup(c.mainMenuKey, "95");
  keys.then([&] {
    EXPECT_EQ(shownAmount(), "$    100.00");
    EXPECT_EQ(text(kHeaderLine.at, 17), "MARCH       1995 ");
    EXPECT_EQ(text(ledger().totalAt, 13), "$    1,700.00");  // the stored total, not worked out again
    EXPECT_EQ(colours(ledger().totalAt), colour::kAmount);
    keys.press(Key::extended(scan::kRight));
  });
  keys.then([&] {
    EXPECT_EQ(shownAmount(), "$    500.00");
    EXPECT_TRUE(keys.waitedOn().empty());  // other years are passed without a message
    keys.type("M");
  });
  keys.then([&] {
    EXPECT_EQ(shownAmount(), "$    500.00");
    EXPECT_EQ(flashed(kMessage, 38), (std::vector<std::string>{"    We have reached the highest record"}));
    EXPECT_EQ(text(kMessage, c.highestBlanks), blanks(c.highestBlanks));
    keys.press(Key::extended(scan::kLeft));
  });
  keys.then([&] {
    EXPECT_EQ(shownAmount(), "$    100.00");
    keys.type("K");
  });
  keys.then([&] {
    EXPECT_EQ(shownAmount(), "$    100.00");
    EXPECT_EQ(flashed(kMessage, 37).back(), "    We have reached the lowest record");
    EXPECT_EQ(text(kMessage, c.lowestBlanks), blanks(c.lowestBlanks));
    keys.press(Key::extended('A'));  // a two-character code ending in A is a wrong key
  });
  keys.then([&] {
    EXPECT_EQ(flashed(kMessage, 29).back(), c.wrongPagingKey);
    EXPECT_EQ(coloursAt(keys.waitedOn().back(), kMessage), colour::kPrompt);
    EXPECT_EQ(text(kMessage, c.wrongPagingKeyBlanks), blanks(c.wrongPagingKeyBlanks));
    keys.type("Z");
  });
  keys.then([&] {
    EXPECT_EQ(keys.waitedOn().size(), 4u);
    EXPECT_EQ(flashed(kMessage, 29).back(), c.wrongPagingKey);
  });
  EXPECT_FALSE(runProgram());
}

// Records 1 to 10000 all in use: the message covers the whole of the
// decision prompt it replaces, the expense one two cells longer than the
// income one.
TEST_P(BothLedgers, AFullLedgerSavesNothingAndSaysSoOverTheWholePrompt) {
  const LedgerCase& c = GetParam();
  writeRecords(std::vector<StoredMonth>(10000, month(2001, "MAY      ", 1, 1)));
  const auto before = test::readBytes(ledgerFile());
  typeNewMonth(c.mainMenuKey, "1", "95");
  typeEnters(static_cast<int>(ledger().fields.size()));
  keys.type("S");
  keys.then([&] {
    EXPECT_EQ(flashed(kMessage, 42).back(), "    ALL RECORDS IN USE: MONTH NOT SAVED!  ");
    EXPECT_EQ(screenName(), "VELM.002");
  });
  EXPECT_FALSE(runProgram());
  EXPECT_EQ(test::readBytes(ledgerFile()), before);
}

// Two programs correct the same month of 1997 shown to both: the other
// program first, then this one from the record as it was shown. This
// write-back finds the record changed, writes nothing and shows the month
// as the other left it; corrected again, its correction goes over the
// other's. Amount 1 of a month of nothing comes out the same whether the
// ledger adds a correction to it or replaces it, and the last amount adds in
// both.
TEST_P(BothLedgers, ACorrectionOfAMonthChangedElsewhereIsNotSavedAndTheMonthIsShownAsItStands) {
  const LedgerCase& c = GetParam();
  const std::size_t last = ledger().fields.size();
  auto correct = [last](HeadlessBackend& typing, std::size_t field, const char* amount) {
    typing.type("A");
    typing.typeLine("");  // the month kept
    for (std::size_t f = 1; f <= last; ++f) typing.typeLine(f == field ? amount : "");
    typing.type("E");
  };
  auto stored = [&](double first, double lastAmount) {
    StoredMonth m = month(1997, "JANUARY  ", 0, first + lastAmount);
    m.amounts.front() = first;
    m.amounts.back() += lastAmount;
    return test::recordFileBytes(ledger().layout, {m});
  };
  writeRecords({month(1997, "JANUARY  ", 0, 0)});
  typeLookup(c.mainMenuKey, "97");
  keys.then([&] {
    test::OtherProgram other(dir_.path());
    test::typeLookup(other.keys, c.mainMenuKey, "97");
    correct(other.keys, 1, "150");
    other.keys.then([&] { EXPECT_EQ(rowText(other.console.page(), 25).substr(0, 9), "VELM.002 "); });
    EXPECT_FALSE(other.run());
    EXPECT_EQ(test::readBytes(ledgerFile()), stored(150, 0));
    EXPECT_EQ(shownAmount(), "$      0.00");
    correct(keys, last, "25");
  });
  keys.then([&] {
    EXPECT_EQ(flashed(kMessage, 43), (std::vector<std::string>{"   RECORD CHANGED ELSEWHERE: NOT SAVED!    "}));
    EXPECT_EQ(shownAmount(), "$    150.00");
    EXPECT_EQ(test::readBytes(ledgerFile()), stored(150, 0));
    correct(keys, last, "25");
  });
  keys.then([&] { EXPECT_EQ(screenName(), "VELM.002"); });
  EXPECT_FALSE(runProgram());
  EXPECT_EQ(test::readBytes(ledgerFile()), stored(150, 25));
}

INSTANTIATE_TEST_SUITE_P(
    Ledgers, BothLedgers,
    testing::Values(LedgerCase{"Income", '3', kIncomeNewEntry, kIncomeLookup,
                               "  S=Save/Continue,  E=Save/Exit,  R=Redo",
                               "    You must type S, E, or R, try again    ", " You must type <--, --> or A ", 40, 40,
                               39},
                    LedgerCase{"Expense", '2', kExpenseNewEntry, kExpenseLookup,
                               "  S=Save/continue, E=Save/ Exit, R to Redo",
                               "    You must press S, E or R, try again   ", " You must press <--,--> or A ", 38, 39,
                               30}),
    [](const testing::TestParamInfo<LedgerCase>& c) { return std::string(c.param.name); });

}  // namespace
}  // namespace hb
