// The income ledger on the headless console: new months, look-up,
// corrections written back in place, and the category year total. What both
// ledgers do alike, the decision's refusal and paging, is tested over both in
// ledger_flow_test.cpp.
#include <gtest/gtest.h>

#include "forms/conventions.h"
#include "records/record_file.h"
#include "tests/support/fixture.h"

namespace hb {
namespace {

using test::numberBytes;
using test::readBytes;
using test::StoredMonth;

constexpr Position kMessage{5, 28};

// Fixes the ledger key to 3 and reads records straight from the bytes of INCOME.REC, so the tests
// check the file's layout and not just what the program reads back. A record is 57 bytes: the year
// in 8, the month in 9, then three amounts and the total in 10 each.
class IncomeTest : public test::ProgramTest {
 protected:
  // The qualified call is needed: this two-argument name hides the base's, which also takes the
  // ledger key.
  void typeNewMonth(const char* code, const char* year) { ProgramTest::typeNewMonth('3', code, year); }
  void typeLookup(const char* year) { ProgramTest::typeLookup('3', year); }
  // Records count from 1, so record 2 is bytes 57 to 113. The file must hold at least n records,
  // or the iterators run past its end.
  std::vector<std::uint8_t> record(int n) {
    auto bytes = readBytes(file("INCOME.REC"));
    return {bytes.begin() + (n - 1) * 57, bytes.begin() + n * 57};
  }
  // Amounts count from 1 and lie 10 bytes apart, the number in the first 8: amount 2 starts at 17
  // + 10 = 27.
  double storedAmount(int n, int k) {
    auto r = record(n);
    return fromEightBytes(std::span<const std::uint8_t, 8>(r.data() + 17 + (k - 1) * 10, 8));
  }
  // The month keeps its padding to nine characters, so comparisons need the blanks, as in "MAY
  // ".
  std::string storedMonth(int n) {
    auto r = record(n);
    return std::string(r.begin() + 8, r.begin() + 17);
  }
  // The total follows the three amounts, at 17 + 3 * 10 = 47.
  double storedTotal(int n) {
    auto r = record(n);
    return fromEightBytes(std::span<const std::uint8_t, 8>(r.data() + 47, 8));
  }
};

// The steps given to keys.then are only queued here; they run inside runProgram, each after the
// keys queued before it. Keys typed inside a step are used before the next step, which is how S
// gets pressed between the two sets of checks.
TEST_F(IncomeTest, ANewMonthGoesFromTheMainMenuToItsSavedRecord) {
  typeNewMonth("1", "95");
  typeAmounts({"100.5", "", "250"});
  keys.then([&] {
    EXPECT_EQ(screenName(), "VELMINC.ENT");
    EXPECT_EQ(text({3, 29}, 15), "JANUARY   1995 ");
    EXPECT_EQ(colours({3, 29}), colour::kFormDone);
    EXPECT_EQ(text({9, 23}, 11), "$    100.50");
    EXPECT_EQ(text({11, 23}, 11), "$      0.00");
    EXPECT_EQ(text({13, 23}, 11), "$    250.00");
    EXPECT_EQ(colours({13, 23}), colour::kAmount);
    EXPECT_EQ(text({23, 9}, 13), "$      350.50");
    EXPECT_EQ(text(kMessage, 40), "  S=Save/Continue,  E=Save/Exit,  R=Redo");
    EXPECT_EQ(colours(kMessage), colour::kPrompt);
    for (Position marker : {Position{9, 8}, Position{11, 8}, Position{13, 8}})
      EXPECT_EQ(colours(marker), colour::kFormDone);
    EXPECT_FALSE(std::filesystem::exists(file("INCOME.REC")));  // nothing saved before S
    keys.type("S");
  });
  keys.then([&] {
    // A fresh heading screen for the next month.
    EXPECT_EQ(screenName(), "VELMINC.NEW");
    EXPECT_EQ(colours({10, 19}), colour::kHeadingAwaited);
  });
  // False means the program had not ended by itself when the script ran out; only the quit code
  // makes it true.
  EXPECT_FALSE(runProgram());
  // The whole file is rebuilt by hand: 8 bytes of year, 9 of month and four numbers of 10 make 57.
  // The amount left empty is stored as 0, and the total is 100.5 + 250 = 350.5.
  std::vector<std::uint8_t> expected = numberBytes(1995, false);
  for (char c : std::string("JANUARY  ")) expected.push_back(static_cast<std::uint8_t>(c));
  for (double v : {100.5, 0.0, 250.0, 350.5}) {
    auto b = numberBytes(v, true);
    expected.insert(expected.end(), b.begin(), b.end());
  }
  EXPECT_EQ(readBytes(file("INCOME.REC")), expected);
}

// The year 20 becomes 2000, while 95, 96 and 97 in the other tests become 1995, 1996 and 1997. The
// third marker is still awaited, because the heading choice has not been made.
TEST_F(IncomeTest, TheHeadingShowsTheMonthAndTheNormalisedYear) {
  keys.type("x33");
  keys.typeLine("10");
  keys.typeLine("20");
  keys.then([&] {
    EXPECT_EQ(text({14, 28}, 9), "OCTOBER  ");
    EXPECT_EQ(colours({14, 28}), colour::kAnswer);
    EXPECT_EQ(text({14, 52}, 6), " 2000 ");
    EXPECT_EQ(colours({10, 19}), colour::kHeadingDone);
    EXPECT_EQ(colours({12, 19}), colour::kHeadingDone);
    EXPECT_EQ(colours({16, 19}), colour::kHeadingAwaited);
    EXPECT_EQ(text({18, 19}, 1), "P");
  });
  EXPECT_FALSE(runProgram());
}

// The month fills nine cells and the year has a blank on either side, so "MAY" and 100000 take 9 +
// 8 = 17 cells. The code 2222 leaves the form, which lets the same run try a second year.
TEST_F(IncomeTest, AYearWithTrailingZerosShowsAllItsDigits) {
  typeNewMonth("5", "100000");
  keys.then([&] {
    EXPECT_EQ(text({3, 29}, 17), "MAY       100000 ");
    keys.typeLine("2222");
    keys.type("x33");
    keys.typeLine("5");
    keys.typeLine("-2000000");
  });
  // A minus sign takes the place of the leading blank: eight characters and the blank after them.
  keys.then([&] { EXPECT_EQ(text({14, 52}, 9), "-2000000 "); });
  EXPECT_FALSE(runProgram());
}

// The code must be written exactly: 01 is refused although its value is 1, and so is an empty
// answer. Sounds are cleared on each round because the beep count would otherwise carry over.
TEST_F(IncomeTest, ABadMonthCodeFlashesAndReloadsTheHeading) {
  for (const char* bad : {"13", "01", "JANUARY", ""}) {
    keys.clearSounds();
    keys.type("x33");
    keys.typeLine(bad);
    keys.then([&] {
      EXPECT_EQ(keys.beeps(), 4u + 1u) << bad;  // the opening screens, then the refusal
      // By the time this step runs the flash is over, so it is read from the last page the program
      // waited on, while text() shows the page as it is now.
      EXPECT_EQ(textAt(keys.waitedOn().back(), {14, 28}, 9), "BAD ENTRY");
      EXPECT_EQ(coloursAt(keys.waitedOn().back(), {14, 28}), colour::kFlash);
      // Loaded afresh: the blank-out is gone under the image again.
      EXPECT_EQ(text({14, 28}, 9), ".........");
      EXPECT_EQ(colours({10, 19}), colour::kHeadingAwaited);
    });
    EXPECT_FALSE(runProgram());
  }
}

TEST_F(IncomeTest, AYearOfZeroIsRefusedBecauseItWouldBeSavedAsAFreeSlot) {
  keys.type("x33");
  keys.typeLine("3");
  keys.typeLine("0");
  keys.typeLine("");
  keys.typeLine("96");
  keys.then([&] {
    // One flash for the 0 and one for the empty line; the third answer, 96, is taken.
    EXPECT_EQ(flashed({14, 52}, 9), (std::vector<std::string>{"BAD ENTRY", "BAD ENTRY"}));
    EXPECT_EQ(text({14, 52}, 6), " 1996 ");
    // "BAD ENTRY" covers columns 52 to 60 and the year only 52 to 57, so the last three cells tell
    // whether the image was put back.
    EXPECT_EQ(text({14, 58}, 3), "...");  // the image again, not a blank-out
  });
  EXPECT_FALSE(runProgram());
}

TEST_F(IncomeTest, KeyTwoAtTheHeadingChoiceStartsTheHeadingOver) {
  keys.type("x33");
  keys.typeLine("1");
  keys.typeLine("95");
  keys.type("x2");  // x is refused with a beep, 2 starts again
  keys.then([&] {
    EXPECT_EQ(text({14, 28}, 9), ".........");
    EXPECT_EQ(keys.beeps(), 4u + 2u);
  });
  EXPECT_FALSE(runProgram());
}

// The key 1 accepts the heading and leads to the confirm field. Blanks and letters are each
// refused with a beep, so two come on top of the opening screens' four; only the empty line goes
// on to the amounts form.
TEST_F(IncomeTest, TheConfirmFieldTakesOnlyEnterAndShowsNothing) {
  keys.type("x33");
  keys.typeLine("1");
  keys.typeLine("95");
  keys.type("1");
  keys.typeLine("  ");
  keys.typeLine("abc");
  keys.then([&] {
    EXPECT_EQ(screenName(), "VELMINPR.ENT");
    EXPECT_EQ(keys.beeps(), 4u + 2u);
    // The line typed is gone from under the cursor, the image's cells back.
    EXPECT_EQ(text({3, 5}, 76), std::string(76, '.'));
    EXPECT_EQ(colours({3, 5}), (Colours{7, 1}));
    keys.typeLine("");
  });
  keys.then([&] { EXPECT_EQ(screenName(), "VELMINC.ENT"); });
  EXPECT_FALSE(runProgram());
}

TEST_F(IncomeTest, BackCodeReturnsToThePreviousFieldKeepingItsAmount) {
  typeNewMonth("2", "1996");
  typeAmounts({"3333", "20", "3333"});  // 3333 in field 1 is an amount
  keys.then([&] {
    EXPECT_EQ(colours({11, 8}), colour::kFormAwaited);  // field 2 again
    EXPECT_EQ(colours({13, 8}), colour::kFormDone);
    EXPECT_EQ(text({9, 23}, 11), "$  3,333.00");
    typeAmounts({"", "3333", "", "4444"});  // field 2 kept, back to 1, kept, 4444 is an amount
    keys.type("E");
  });
  keys.then([&] { EXPECT_EQ(screenName(), "VELM.002"); });
  EXPECT_FALSE(runProgram());
  // The first 3333 is stored because field 1 has no field before it, while at field 3 it was taken
  // as the code. 4444, which asks for the year total during a correction, is a plain amount in a
  // new month, so the total is 3333 + 20 + 4444 = 7797.
  EXPECT_EQ(storedAmount(1, 1), 3333);
  EXPECT_EQ(storedAmount(1, 2), 20);
  EXPECT_EQ(storedAmount(1, 3), 4444);
  EXPECT_EQ(storedTotal(1), 7797);
}

// The first pass leaves 10, 0 and 30. After R, Enter keeps the 10, 7 replaces the 0, and -1
// replaces the 30 with 0 instead of keeping it or subtracting from it, so the total is 17.
TEST_F(IncomeTest, RedoKeepsTheAmountsAndEnterKeepsEachOne) {
  typeNewMonth("5", "97");
  typeAmounts({"10", "-4", "30"});
  keys.type("R");
  typeAmounts({"", "7", "-1"});
  keys.type("S");
  EXPECT_FALSE(runProgram());
  EXPECT_EQ(storedAmount(1, 1), 10);
  EXPECT_EQ(storedAmount(1, 2), 7);
  EXPECT_EQ(storedAmount(1, 3), 0);  // a negative amount becomes 0
  EXPECT_EQ(storedTotal(1), 17);
  EXPECT_EQ(storedMonth(1), "MAY      ");
}

// The lists stop in turn at the month, the year, the confirm field and each of the three amounts.
// The heading choice is not among them, since it takes a single key and no typed line.
TEST_F(IncomeTest, QuitAndMenuCodesFromAnyFieldSaveNothing) {
  // How far to type before the code, in the order of the form's fields.
  const std::vector<std::vector<const char*>> before = {
      {}, {"1"}, {"1", "95", "1"}, {"1", "95", "1", ""}, {"1", "95", "1", "", "5"}, {"1", "95", "1", "", "5", "6"}};
  for (const char* code : {"1111", "2222"}) {
    for (const auto& answers : before) {
      keys.type("x33");
      std::size_t i = 0;
      for (const char* a : answers) {
        if (i++ == 2)
          keys.type(a);  // the heading choice is a key
        else
          keys.typeLine(a);
      }
      keys.typeLine(code);
      keys.then([&] { EXPECT_EQ(screenName(), "VELM.002") << code << " after " << answers.size(); });
      // Both codes are checked to show VELM.002; what tells them apart is that the run ends after
      // 1111 and goes on after 2222.
      const bool ended = runProgram();
      EXPECT_EQ(ended, std::string_view(code) == "1111") << code << " after " << answers.size();
      EXPECT_FALSE(std::filesystem::exists(file("INCOME.REC")));
    }
  }
}

TEST_F(IncomeTest, AYearWithNoRecordsIsNotFoundAndTheLookUpStartsAgain) {
  typeLookup("1995");
  keys.then([&] {
    EXPECT_EQ(flashed(kMessage, 38), (std::vector<std::string>{" No such record could be found, sorry!"}));
    EXPECT_EQ(screenName(), "VELMINC.RET");
    EXPECT_EQ(colours({10, 19}), colour::kHeadingAwaited);
  });
  EXPECT_FALSE(runProgram());
  // The missing file has been created empty.
  EXPECT_EQ(std::filesystem::file_size(file("INCOME.REC")), 0u);
}

TEST_F(IncomeTest, ACorrectionIsWrittenBackInPlaceAndShownAgain) {
  // The year looked for is in the second slot, so a correction written to the wrong place would
  // show in record 1 or in the file's length.
  writeIncome({{1996, "MAY      ", {1, 1, 1}, 3}, {1995, "JUNE     ", {100, 200, 300}, 600}});
  typeLookup("1995");
  keys.type("A");
  keys.typeLine("");
  keys.then([&] {
    EXPECT_EQ(text({3, 29}, 17), "JUNE        1995 ");
    EXPECT_EQ(text(kMessage, 27), std::string(27, ' '));
    typeAmounts({"", "50", "-300"});
  });
  // In a correction, what is typed is added to the stored amount: 200 + 50 = 250 and 300 - 300 =
  // 0. With the 100 kept, the total is 350.
  keys.then([&] {
    EXPECT_EQ(text({23, 9}, 13), "$      350.00");
    EXPECT_EQ(text(kMessage, 43), "    S=Save/Continue, E= Save/Exit, R=REDO  ");
    keys.type("S");
  });
  keys.then([&] {
    // Shown again at once, from the file.
    EXPECT_EQ(text({11, 23}, 11), "$    250.00");
    EXPECT_EQ(text({13, 23}, 11), "$      0.00");
    EXPECT_EQ(text({23, 9}, 13), "$      350.00");
    EXPECT_EQ(std::filesystem::file_size(file("INCOME.REC")), 114u);
    // A second correction starts from the new stored amounts.
    keys.type("A");
    keys.typeLine("MAY");
    typeAmounts({"5", "", ""});
    keys.type("E");
  });
  keys.then([&] { EXPECT_EQ(screenName(), "VELM.002"); });
  EXPECT_FALSE(runProgram());
  // The second correction adds 5 to the stored 100 and keeps 250 and 0, which makes 355. Had it
  // started from the amounts first looked up, amount 2 would be 200 again.
  EXPECT_EQ(storedAmount(2, 1), 105);
  EXPECT_EQ(storedAmount(2, 2), 250);
  EXPECT_EQ(storedAmount(2, 3), 0);
  EXPECT_EQ(storedTotal(2), 355);
  EXPECT_EQ(storedMonth(2), "MAY      ");
  EXPECT_EQ(storedAmount(1, 1), 1);  // the other record is untouched
}

// A correction takes the month as a full word, so neither the short form JAN nor the number 7 will
// do, although a new month is entered by number.
TEST_F(IncomeTest, ABadMonthWordFlashesAtTheMonthAnswerAndAsksAgain) {
  writeIncome({{1995, "JUNE     ", {1, 2, 3}, 6}});
  typeLookup("95");
  keys.type("A");
  keys.typeLine("JAN");
  keys.typeLine("7");
  keys.then([&] {
    EXPECT_EQ(flashed({5, 57}, 9), (std::vector<std::string>{"BAD ENTRY", "BAD ENTRY"}));
    EXPECT_EQ(text(kMessage, 27), " Type month, or just ENTER ");
    keys.typeLine("2222");
  });
  keys.then([&] { EXPECT_EQ(screenName(), "VELM.002"); });
  EXPECT_FALSE(runProgram());
}

TEST_F(IncomeTest, TheYearTotalCountsStoredAmountsOfTheYearOnly) {
  // For 1995, category 2 adds up to 100 + 200.5 + 0 = 300.5 and category 3 to 7; the 50 of 1996
  // would show if the year were ignored.
  writeIncome({{1995, "JANUARY  ", {1, 100, 7}, 108},
               {1996, "JANUARY  ", {2, 50, 0}, 52},
               {1995, "FEBRUARY ", {3, 200.5, 0}, 203.5},
               {1995, "MARCH    ", {4, 0, 0}, 4}});
  typeLookup("95");
  keys.type("A");
  keys.typeLine("");
  typeAmounts({"", "4444"});
  keys.then([&] {
    EXPECT_EQ(text({5, 27}, 13), " $    300.50 ");
    EXPECT_EQ(colours({5, 27}), colour::kTotalBox);
    EXPECT_EQ(text({5, 40}, 35), " PRESS ANY KEY TO RESUME PROGRAM!  ");
    EXPECT_EQ(console.page().border, 7);
    keys.clearSounds();
    keys.press(Key::extended(scan::kF1));  // any key closes the box
  });
  keys.then([&] {
    EXPECT_TRUE(keys.sounds().empty());  // no chirp for the total code
    // The 48 cells are the 13 of the total box and the 35 of the prompt beside it.
    EXPECT_EQ(text({5, 27}, 48), std::string(48, ' '));
    EXPECT_EQ(colours({5, 27}), colour::kPrompt);
    // Field 2 is being corrected but the total counts what is stored.
    typeAmounts({"50", "3333", "4444"});
  });
  // The 50 just typed makes field 2 150 on the form, but the file still holds 100, so the total
  // has not moved. Enter then passes on to field 3, where the same code totals category 3.
  keys.then([&] {
    EXPECT_EQ(text({5, 27}, 13), " $    300.50 ");
    keys.type("x");
    typeAmounts({"", "4444"});
  });
  keys.then([&] {
    EXPECT_EQ(text({5, 27}, 13), " $      7.00 ");  // category 3
    keys.type("x");
    keys.typeLine("");
    keys.type("S");
    keys.type("A");
    keys.typeLine("");
    typeAmounts({"", "4444"});
  });
  keys.then([&] {
    EXPECT_EQ(text({5, 27}, 13), " $    350.50 ");  // the written-back 150 counts now
    keys.type("x");
    typeAmounts({"", ""});
    keys.type("E");
  });
  keys.then([&] { EXPECT_EQ(console.page().border, 7); });  // white for good
  EXPECT_FALSE(runProgram());
  // The second save typed nothing for field 2, so the 50 was added only once.
  EXPECT_EQ(storedAmount(1, 2), 150);
  EXPECT_EQ(storedAmount(3, 2), 200.5);
}

// Records 1 to 10000 all in use, none of them of 1995.
class FullIncomeLedgerTest : public IncomeTest {
 protected:
  // Every record has a year other than 0 and other than 1995, so the search meets neither a free
  // slot nor a match before the last one.
  void SetUp() override { writeIncome(std::vector<StoredMonth>(10000, {2001, "MAY      ", {1, 2, 3}, 6})); }
};

// Unlike a year missing from a shorter file, this look-up reaches the decision with no record on
// show. A then has nothing to correct and is refused, and the amount cells still hold the image's
// dots.
TEST_F(FullIncomeLedgerTest, ALookUpPastRecord10000ShowsNothingAndRefusesA) {
  typeLookup("95");
  keys.type("A");
  keys.then([&] {
    EXPECT_EQ(flashed(kMessage, 29).back(), " You must type <--, --> or A ");
    EXPECT_EQ(text({9, 23}, 11), "...........");  // no record on show
  });
  EXPECT_FALSE(runProgram());
}

}  // namespace
}  // namespace hb
