// The expense ledger on the headless console: new months over 17 fields,
// the replace and add rules of a correction and the year total. What both
// ledgers do alike is in ledger_flow_test.cpp.
#include <gtest/gtest.h>

#include "forms/conventions.h"
#include "records/record_file.h"
#include "expense/expense_ledger.h"
#include "tests/support/fixture.h"

namespace hb {
namespace {

using test::readBytes;

constexpr Position kMessage{5, 28};

class ExpenseTest : public test::ProgramTest {
 protected:
  void typeNewMonth(const char* code, const char* year) { ProgramTest::typeNewMonth('2', code, year); }
  void typeLookup(const char* year) { ProgramTest::typeLookup('2', year); }
  std::vector<std::uint8_t> record(int n) {
    auto bytes = readBytes(file("EXPENSE.REC"));
    return {bytes.begin() + (n - 1) * 197, bytes.begin() + n * 197};
  }
  double stored(int n, std::size_t offset) {
    auto r = record(n);
    return fromEightBytes(std::span<const std::uint8_t, 8>(r.data() + offset, 8));
  }
  double storedAmount(int n, int k) { return stored(n, static_cast<std::size_t>(k - 1) * 10); }
  double storedTotal(int n) { return stored(n, 170); }
  std::string storedMonth(int n) {
    auto r = record(n);
    return std::string(r.begin() + 180, r.begin() + 189);
  }
  std::string shownAmount(int k) { return text(kExpenseScreen.fields[static_cast<std::size_t>(k - 1)].value, 11); }
};

TEST_F(ExpenseTest, ANewMonthOfSeventeenAmountsIsSavedWithItsTotal) {
  typeNewMonth("9", "97");
  keys.then([&] {
    EXPECT_EQ(text({3, 29}, 19), "  SEPTEMBER   1997 ");  // two blanks around the word and after the year
    EXPECT_EQ(colours({9, 8}), colour::kFormAwaited);
    typeAmounts({"12.34", "1", "2", "3", "4", "5", "6", "7", "8", "9", "10", "11", "12", "13", "14", "15", "-16"});
  });
  keys.then([&] {
    EXPECT_EQ(shownAmount(1), "$     12.34");
    EXPECT_EQ(shownAmount(17), "$    -16.00");
    EXPECT_EQ(text({16, 40}, 2), "17");
    EXPECT_EQ(colours({16, 40}), colour::kFormDone);
    EXPECT_EQ(text({17, 62}, 13), "$      116.34");
    EXPECT_EQ(colours({17, 62}), colour::kExpenseTotal);
    EXPECT_EQ(text({17, 52}, 8), std::string(8, ' '));
    EXPECT_EQ(text(kMessage, 42), "  S=Save/continue, E=Save/ Exit, R to Redo");
    keys.type("S");
  });
  keys.then([&] {
    EXPECT_EQ(screenName(), "VELMEXP.NEW");
    EXPECT_EQ(std::filesystem::file_size(file("EXPENSE.REC")), 197u);
    // After S the next month starts from nothing remembered.
    keys.typeLine("10");
    keys.typeLine("97");
    keys.type("1");
    keys.typeLine("");
    typeEnters(17);
    keys.type("E");
  });
  keys.then([&] { EXPECT_EQ(screenName(), "VELM.002"); });
  EXPECT_FALSE(runProgram());
  EXPECT_EQ(storedAmount(1, 1), static_cast<double>(12.34f));
  EXPECT_EQ(storedAmount(1, 17), -16);
  EXPECT_EQ(storedTotal(1), static_cast<double>(116.34f));
  EXPECT_EQ(storedMonth(1), "SEPTEMBER");
  EXPECT_EQ(stored(1, 189), 1997);
  EXPECT_EQ(storedTotal(2), 0);
  EXPECT_EQ(storedMonth(2), "OCTOBER  ");
  EXPECT_EQ(std::filesystem::file_size(file("EXPENSE.REC")), 394u);
}

TEST_F(ExpenseTest, TheTotalIsTwoPartialSumsInSinglePrecision) {
  typeNewMonth("1", "2000");
  // Eight amounts that lose their cents in a large sum, then nine more.
  typeAmounts({"16777216", "0.4", "0.4", "0.4", "0.4", "0.4", "0.4", "0.4",
               "1", "0.4", "0.4", "0.4", "0.4", "0.4", "0.4", "0.4", "0.4"});
  keys.type("E");
  EXPECT_FALSE(runProgram());
  // The first eight come to 16777216, each 0.4 lost, the other nine to
  // 4.2000003; one running sum would lose the 1 and every 0.4.
  EXPECT_EQ(storedTotal(1), 16777220);
}

TEST_F(ExpenseTest, ABadMonthCodeIsAskedAgainOnTheSameScreen) {
  keys.type("x23");
  keys.typeLine("13");
  keys.then([&] {
    EXPECT_EQ(flashed({14, 28}, 9), (std::vector<std::string>{"BAD ENTRY"}));
    EXPECT_EQ(text({14, 28}, 10), std::string(10, ' '));  // not loaded again
    EXPECT_EQ(colours({14, 37}), colour::kBlankOut);
  });
  EXPECT_FALSE(runProgram());
}

TEST_F(ExpenseTest, RedoKeepsAmountsAndTheExactNegativeClears) {
  typeNewMonth("5", "96");
  typeAmounts({"100", "25"});
  typeEnters(15);
  keys.type("R");
  keys.then([&] {
    EXPECT_EQ(text(kMessage, 42), std::string(42, ' '));
    EXPECT_EQ(colours({9, 8}), colour::kFormAwaited);
    EXPECT_EQ(colours({10, 8}), colour::kFormDone);
    typeAmounts({"", "-25", "-10"});
    typeEnters(14);
    keys.type("E");
  });
  EXPECT_FALSE(runProgram());
  EXPECT_EQ(storedAmount(1, 1), 100);
  EXPECT_EQ(storedAmount(1, 2), 0);
  EXPECT_EQ(storedAmount(1, 3), -10);
  EXPECT_EQ(storedTotal(1), 90);
  EXPECT_EQ(storedMonth(1), "MAY      ");
}

TEST_F(ExpenseTest, BackCodeCrossesTheColumnsAndReturnsToFieldOneWithTheHeader) {
  typeNewMonth("3", "98");
  typeAmounts({"3333", "2"});  // 3333 in field 1 is an amount
  typeEnters(7);
  typeAmounts({"3333"});  // field 10 back to 9
  keys.then([&] {
    EXPECT_EQ(colours({17, 8}), colour::kFormAwaited);
    EXPECT_EQ(colours({9, 40}), colour::kFormDone);
    typeAmounts({"9"});  // field 9, then field 10 again
    typeAmounts({"10"});
  });
  keys.then([&] {
    EXPECT_EQ(shownAmount(9), "$      9.00");
    EXPECT_EQ(shownAmount(10), "$     10.00");
    // Back to field 1 from field 2: the header line is printed again.
    console.putCursor(kHeaderLine.at);
    console.print("overwritten");
    for (int i = 0; i < 8; ++i) typeAmounts({"3333"});  // 11 back to 3
    typeAmounts({"3333", "3333"});                       // 3 to 2, 2 to 1
  });
  keys.then([&] {
    EXPECT_EQ(text({3, 29}, 17), "  MARCH   1998   ");
    EXPECT_EQ(colours({9, 8}), colour::kFormAwaited);
    EXPECT_EQ(shownAmount(1), "$  3,333.00");
  });
  EXPECT_FALSE(runProgram());
}

// Records of 1996, 1997, 1996 with a stored 100 in every field.
class ExpenseCorrectionTest : public ExpenseTest {
 protected:
  void SetUp() override {
    std::vector<double> hundreds(17, 100);
    writeExpense({{1996, "JANUARY  ", hundreds, 1700}, {1997, "MAY      ", hundreds, 1700},
                  {1996, "JULY     ", std::vector<double>(17, 1), 17}});
  }
};

TEST_F(ExpenseCorrectionTest, ReplaceRuleForBillsAndAddRuleForRunningCosts) {
  typeLookup("96");
  keys.type("A");
  keys.then([&] {
    EXPECT_EQ(text(kMessage, 27), "Type month, or just ENTER -");
    keys.typeLine("7");  // a month code is no month word
    keys.typeLine("JULY");
  });
  keys.then([&] {
    EXPECT_EQ(flashed({5, 57}, 9).back(), "BAD ENTRY");
    EXPECT_EQ(text({3, 29}, 19), "JULY        1996   ");
    // Fields 1-6 replace: 0, 25, -100, -30; fields 7-17 add: 0, 25, -100, -30.
    typeAmounts({"", "25", "-100", "-30", "", "", "0", "25", "-100", "-30"});
    typeEnters(7);
  });
  keys.then([&] {
    EXPECT_EQ(text(kMessage, 42), "    S=Save/Continue, E=Save/Exit, R=Redo  ");
    keys.type("S");
  });
  keys.then([&] {
    EXPECT_EQ(shownAmount(2), "$     25.00");
    EXPECT_EQ(text({3, 29}, 17), "JULY        1996 ");
  });
  EXPECT_FALSE(runProgram());
  const double expected[17] = {100, 25, 0, -30, 100, 100, 100, 125, 0, 70, 100, 100, 100, 100, 100, 100, 100};
  for (int k = 1; k <= 17; ++k) EXPECT_EQ(storedAmount(1, k), expected[k - 1]) << "field " << k;
  EXPECT_EQ(storedTotal(1), 1290);  // worked out again, not the stored 1700
  EXPECT_EQ(storedMonth(1), "JULY     ");
  EXPECT_EQ(std::filesystem::file_size(file("EXPENSE.REC")), 3u * 197u);
  EXPECT_EQ(storedAmount(2, 1), 100);
}

TEST_F(ExpenseCorrectionTest, LaterPassesWorkFromTheAmountTheFieldEndedWith) {
  typeLookup("96");
  keys.type("A");
  keys.typeLine("");
  typeAmounts({"", "25"});
  typeEnters(5);
  typeAmounts({"25", "3333", ""});  // field 8 adds 25, back from 9, Enter keeps 125
  keys.then([&] {
    EXPECT_EQ(shownAmount(8), "$    125.00");
    typeAmounts({"3333", "5"});  // back from 9 again, 5 is added to 125
    typeEnters(9);
    keys.type("R");
    typeAmounts({"", "-25"});  // after R field 2 holds 25: its negative clears it
    typeEnters(15);
    keys.type("E");
  });
  EXPECT_FALSE(runProgram());
  EXPECT_EQ(storedAmount(1, 2), 0);
  EXPECT_EQ(storedAmount(1, 8), 130);
  EXPECT_EQ(storedMonth(1), "JANUARY  ");  // Enter kept the stored month
}

// The correction's back code only moves the markers: unlike new entry it
// prints no header line and no field blanks; its decision prompt is blanked
// after every key and its refusal is covered by the prompt, not blanked.
TEST_F(ExpenseCorrectionTest, BackCodeMovesOnlyTheMarkersAndTheDecisionRedrawsItsPrompt) {
  typeLookup("96");
  keys.type("A");
  keys.typeLine("MAY");
  typeAmounts({"1"});
  keys.then([&] {
    console.putCursor(kHeaderLine.at);
    console.print("overwritten");
    console.putCursor({5, 40});
    console.print("kept");
    typeAmounts({"3333"});  // field 2 back to 1
  });
  keys.then([&] {
    EXPECT_EQ(text({3, 29}, 11), "overwritten");
    EXPECT_EQ(text(kMessage, 7), std::string(7, ' '));  // 7 blanks in 0 on 7 over the answer
    EXPECT_EQ(colours({5, 34}), colour::kAnswer);
    EXPECT_EQ(colours({5, 35}), colour::kBlankOut);
    EXPECT_EQ(text({5, 40}, 4), "kept");
    EXPECT_EQ(colours({9, 8}), colour::kFormAwaited);
    EXPECT_EQ(colours({10, 8}), colour::kFormDone);
    typeEnters(17);
    keys.type("Q");
  });
  keys.then([&] {
    EXPECT_EQ(flashed(kMessage, 39).back(), "   You must press S, E, or R. Try again");
    EXPECT_EQ(text(kMessage, 43), "    S=Save/Continue, E=Save/Exit, R=Redo   ");
    keys.type("R");
  });
  keys.then([&] {
    EXPECT_EQ(text({3, 29}, 19), "MAY         1996   ");  // two blanks after the year
    EXPECT_EQ(text(kMessage, 43), std::string(43, ' '));
    EXPECT_EQ(colours({9, 8}), colour::kFormAwaited);
    EXPECT_EQ(colours({16, 40}), colour::kFormDone);  // marker 17 untouched
  });
  EXPECT_FALSE(runProgram());
}

// Only records of the year up to the first free slot count, with their sign.
TEST_F(ExpenseTest, TheYearTotalStopsAtTheFirstFreeSlot) {
  writeExpense({{1996, "JANUARY  ", std::vector<double>(17, -2.5), 0},
                {1997, "MAY      ", std::vector<double>(17, 7), 0},
                {1996, "MARCH    ", std::vector<double>(17, 10), 0},
                {0, "", {}, 0},
                {1996, "MAY      ", std::vector<double>(17, 1000), 0}});
  typeLookup("96");
  keys.type("A");
  keys.typeLine("");
  typeEnters(16);
  typeAmounts({"4444"});  // field 17
  keys.then([&] {
    EXPECT_EQ(text({5, 27}, 13), " $      7.50 ");
    keys.type(" ");
    typeAmounts({"4444"});  // the same sum again
  });
  keys.then([&] { EXPECT_EQ(text({5, 27}, 13), " $      7.50 "); });
  EXPECT_FALSE(runProgram());
}

TEST_F(ExpenseCorrectionTest, TheYearTotalOfAnyCategoryKeepsTheRecordOnShow) {
  typeLookup("96");
  keys.press(Key::extended(scan::kRight));  // record 3 on show
  keys.type("A");
  keys.typeLine("");
  typeEnters(11);
  typeAmounts({"4444"});  // field 12
  keys.then([&] {
    EXPECT_EQ(text({5, 27}, 13), " $    101.00 ");
    EXPECT_EQ(console.page().border, 7);
    keys.type(" ");
    typeAmounts({"4"});  // field 12 again: 1 + 4
    typeEnters(5);
    keys.type("S");
  });
  keys.then([&] { EXPECT_EQ(shownAmount(12), "$      5.00"); });
  EXPECT_FALSE(runProgram());
  EXPECT_EQ(storedAmount(3, 12), 5);
  EXPECT_EQ(storedAmount(1, 12), 100);  // written to the record shown, not the last one scanned
}

TEST_F(ExpenseCorrectionTest, TheTotalCodeInFieldOneAndMenuCodeWriteNothing) {
  typeLookup("96");
  keys.type("A");
  keys.typeLine("");
  typeAmounts({"4444"});
  keys.then([&] {
    EXPECT_EQ(text({5, 27}, 13), " $    101.00 ");
    keys.type("k");
    typeAmounts({"7", "2222"});
  });
  keys.then([&] { EXPECT_EQ(screenName(), "VELM.002"); });
  auto before = readBytes(file("EXPENSE.REC"));
  EXPECT_FALSE(runProgram());
  EXPECT_EQ(readBytes(file("EXPENSE.REC")), before);
}

}  // namespace
}  // namespace hb
