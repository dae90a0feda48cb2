// homebooks itself on a real terminal, along the main roads of both ledgers:
// the built program runs in tmux in a fresh records directory; the tests type
// as a user does and check what the terminal shows and the bytes of the
// record files.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/homebooks_session.h"

namespace hb::e2e {
namespace {

// A typed amount as the program holds and stores it: single precision.
double single(double typed) { return static_cast<float>(typed); }

std::vector<std::string> blanks(int count) { return std::vector<std::string>(static_cast<std::size_t>(count)); }

void typeAll(Homebooks& app, const std::vector<std::string>& lines) {
  for (const std::string& line : lines) app.typeLine(line);
}

std::string ledgerName(const LedgerScreens* ledger) { return ledger->name; }

TEST(ProgramE2e, StartsShowsTheDateAndLeavesTheTerminalAsItWas) {
  Homebooks app;
  ASSERT_TRUE(app.startAtMainMenu());
  EXPECT_EQ(app.lookAt(kMenuDate.at.row, kMenuDate.at.col).fg, "38;5;231");  // bright white
  app.type("1");
  app.expectLeftCleanly(0);
}

// One month typed on the form: its heading answers, its amounts, what the
// form shows once the last amount is in, and how it is stored.
struct TypedMonth {
  const char* code;
  const char* year;
  std::vector<std::string> amounts;
  const char* header;  // at (3, 29)
  const char* total;   // at the ledger's total cell
  StoredMonth stored;
};

struct NewMonthsCase {
  const LedgerScreens* ledger;
  const char* prompt;       // the decision prompt at (5, 28)
  const char* totalColour;  // the foreground of the total
  TypedMonth first;    // saved with S
  TypedMonth second;   // saved with E
};

void PrintTo(const NewMonthsCase& c, std::ostream* out) { *out << c.ledger->name; }

class NewMonths : public testing::TestWithParam<NewMonthsCase> {};

TEST_P(NewMonths, SSavesAndStartsTheNextMonthESavesAndGoesToTheMainMenu) {
  const NewMonthsCase& c = GetParam();
  const LedgerScreens& ledger = *c.ledger;
  Homebooks app;
  ASSERT_TRUE(app.startAtMainMenu());

  app.openNewMonth(ledger, c.first.code, c.first.year);
  typeAll(app, c.first.amounts);
  ASSERT_TRUE(app.expectText(c.first.header, kHeaderLine.at));
  app.expectText(c.first.total, ledger.total());
  EXPECT_EQ(app.lookAt(ledger.total().row, ledger.total().col), (CellLook{c.totalColour, "48;5;19"}));
  app.expectText(c.prompt, kMessageLine.at);
  app.type("S");
  // S leads to the heading of the next month, E back to the main menu.
  app.typeLines({c.second.code, c.second.year});
  app.type("1");
  app.press({"Enter"});
  typeAll(app, c.second.amounts);
  ASSERT_TRUE(app.expectText(c.second.header, kHeaderLine.at));
  app.expectText(c.second.total, ledger.total());
  app.type("E");
  ASSERT_TRUE(app.atMainMenu());
  app.expectRecords(ledger, {c.first.stored, c.second.stored});
  app.type("1");
  app.expectLeftCleanly(0);
}

std::vector<std::string> expenseAmounts(std::initializer_list<std::pair<int, const char*>> typed) {
  std::vector<std::string> answers = blanks(17);
  for (auto [k, text] : typed) answers[static_cast<std::size_t>(k - 1)] = text;
  return answers;
}

std::vector<std::string> oneToSeventeen() {
  std::vector<std::string> answers;
  for (int k = 1; k <= 17; ++k) answers.push_back(std::to_string(k));
  return answers;
}

INSTANTIATE_TEST_SUITE_P(
    Ledgers, NewMonths,
    testing::Values(
        NewMonthsCase{&kIncome, "  S=Save/Continue,  E=Save/Exit,  R=Redo", "38;5;227",  // yellow
                      {"1", "95", {"100.5", "", "250"}, "JANUARY   1995", "$      350.50",
                       {1995, "JANUARY", {100.5, 0, 250}, 350.5}},
                      // A negative income amount is 0.
                      {"2", "20", {"-5", "12.25", "1"}, "FEBRUARY  2000", "$       13.25",
                       {2000, "FEBRUARY", {0, 12.25, 1}, 13.25}}},
        NewMonthsCase{&kExpense, "  S=Save/continue, E=Save/ Exit, R to Redo", "38;5;231",  // bright white
                      {"9", "97", expenseAmounts({{1, "12.34"}, {8, "100"}}), "  SEPTEMBER   1997",
                       "$      112.34",
                       {1997, "SEPTEMBER",
                        {single(12.34), 0, 0, 0, 0, 0, 0, 100, 0, 0, 0, 0, 0, 0, 0, 0, 0},
                        single(12.34f + 100.0f)}},
                      {"12", "20", oneToSeventeen(), "  DECEMBER   2000", "$      153.00",
                       {2000, "DECEMBER", {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17}, 153}}}),
    [](const testing::TestParamInfo<NewMonthsCase>& c) { return ledgerName(c.param.ledger); });

// A look-up of 1996 over records of 1996, 1997 and 1996 on a real terminal:
// the arrow keys as the terminal sends them page over the other year and
// stop at the end with the message blinking, and a correction is written
// back in place and shown again in the amounts' colours. The rules of
// paging, correcting and the year total, both ledgers over, are tested
// headless.
TEST(ProgramE2e, TheArrowKeysPageALookUpAndACorrectionIsShownAgainInItsColours) {
  const std::vector<StoredMonth> stored = {{1996, "JANUARY", {100, 50, 25}, 175},
                                           {1997, "FEBRUARY", {1, 2, 3}, 6},
                                           {1996, "MARCH", {10, 20, 30}, 60}};
  // Income amounts add to what is stored; a negative one lowers it.
  const StoredMonth corrected{1996, "JANUARY", {110, 0, 0}, 110};
  Homebooks app;
  app.writeRecords(kIncome, stored);
  ASSERT_TRUE(app.startAtMainMenu());
  app.openLookup(kIncome, "96");
  ASSERT_TRUE(app.expectText("JANUARY     1996", kHeaderLine.at));

  app.press({"Right"});  // over the record of 1997
  ASSERT_TRUE(app.expectText("MARCH       1996", kHeaderLine.at));
  app.press({"Right"});
  app.expectText("    We have reached the highest record", kMessageLine.at);
  EXPECT_EQ(app.lookAt(5, 32), (CellLook{"38;5;19", "48;5;248", false, true}));  // blinking blue on white
  app.press({"Left"});
  ASSERT_TRUE(app.expectText("JANUARY     1996", kHeaderLine.at));

  app.type("A");
  typeAll(app, {"", "10", "-50", "-25"});
  app.type("S");
  app.expectRecords(kIncome, {corrected, stored[1], stored[2]});
  // Read back and shown again as stored, amounts in yellow on blue.
  app.expectText("$    110.00", kIncome.amount(1));
  EXPECT_EQ(app.lookAt(kIncome.amount(1).row, kIncome.amount(1).col), (CellLook{"38;5;227", "48;5;19"}));

  app.type("A");  // the month prompt takes the quit code
  app.typeLine("1111");
  app.expectLeftCleanly(0);
  app.expectRecords(kIncome, {corrected, stored[1], stored[2]});
}

// The quit and menu codes typed into a field: out of the program or to the
// main menu, and nothing saved or rewritten.
struct EscapeCase {
  const char* name;
  const LedgerScreens* ledger;
  bool lookUp;  // the ledger holds the months of 1996 to correct
  void (*reach)(Homebooks&);
  const char* code;
};

void PrintTo(const EscapeCase& c, std::ostream* out) { *out << c.name; }

class EscapeCodes : public testing::TestWithParam<EscapeCase> {};

TEST_P(EscapeCodes, LeaveOrGoToTheMainMenuSavingNothing) {
  const EscapeCase& c = GetParam();
  const std::vector<StoredMonth> stored =
      c.lookUp ? std::vector<StoredMonth>{{1996, "JUNE", std::vector<double>(17, 1), 17}} : std::vector<StoredMonth>{};
  Homebooks app;
  if (c.lookUp) app.writeRecords(*c.ledger, stored);
  ASSERT_TRUE(app.startAtMainMenu());
  c.reach(app);
  app.typeLine(c.code);
  if (std::string_view(c.code) == "2222") {
    ASSERT_TRUE(app.atMainMenu());
    app.type("1");
  }
  app.expectLeftCleanly(0);
  app.expectRecords(*c.ledger, stored);
}

INSTANTIATE_TEST_SUITE_P(
    Fields, EscapeCodes,
    testing::Values(
        EscapeCase{"IncomeMonthCode", &kIncome, false, [](Homebooks& app) { app.type("33"); }, "1111"},
        EscapeCase{"ExpenseYear", &kExpense, false,
                   [](Homebooks& app) {
                     app.type("23");
                     app.typeLine("5");
                   },
                   "2222"},
        EscapeCase{"IncomeConfirmField", &kIncome, false,
                   [](Homebooks& app) {
                     app.type("33");
                     app.typeLines({"1", "95"});
                     app.type("1");
                   },
                   "1111"},
        EscapeCase{"ExpenseNewAmount", &kExpense, false,
                   [](Homebooks& app) {
                     app.openNewMonth(kExpense, "3", "98");
                     app.typeLines({"10", "20"});
                   },
                   "2222"},
        EscapeCase{"IncomeCorrectionMonth", &kIncome, true,
                   [](Homebooks& app) {
                     app.openLookup(kIncome, "96");
                     app.type("A");
                   },
                   "2222"},
        EscapeCase{"ExpenseCorrectionAmount", &kExpense, true,
                   [](Homebooks& app) {
                     app.openLookup(kExpense, "96");
                     app.type("A");
                     app.typeLines({"", "20", "30"});
                   },
                   "1111"}),
    [](const testing::TestParamInfo<EscapeCase>& c) { return std::string(c.param.name); });

}  // namespace
}  // namespace hb::e2e
