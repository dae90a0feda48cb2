// The console services as the screens use them: number forms, typed
// numbers, the character set, printing and line entry.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <string>

#include "forms/conventions.h"
#include "console/cp437.h"
#include "console/number_text.h"
#include "tests/support/fixture.h"
#include "tests/support/table_test.h"

namespace hb {
namespace {

using test::expectResultMatches;

// A value in the amount, the total and the box masks.
using Masked = std::array<std::string, 3>;

// Puts one value through the three masks in the order Masked holds them, so a table row below
// reads amount, total, box.
Masked inEveryMask(double value) {
  return {formatMoney(value, MoneyMask::Amount), formatMoney(value, MoneyMask::Total),
          formatMoney(value, MoneyMask::Box)};
}

// The amount mask leaves ten places after the dollar sign and the total mask twelve; the box mask
// is the amount with a blank on either side. A number too wide for its places is printed whole
// behind a % and is not cut: 1,000,000.00 takes twelve characters, so it overflows the amount but
// just fits the total. A value that rounds to zero, such as -0.001, loses its minus sign.
TEST(MoneyMasks, ShowEveryWorkedValue) {
  expectResultMatches<double, Masked>(
      {
          {0, {"$      0.00", "$        0.00", " $      0.00 "}},
          {0.5, {"$      0.50", "$        0.50", " $      0.50 "}},
          {2500, {"$  2,500.00", "$    2,500.00", " $  2,500.00 "}},
          {10000, {"$ 10,000.00", "$   10,000.00", " $ 10,000.00 "}},
          {-2500, {"$ -2,500.00", "$   -2,500.00", " $ -2,500.00 "}},
          {350.5, {"$    350.50", "$      350.50", " $    350.50 "}},
          {999999, {"$999,999.00", "$  999,999.00", " $999,999.00 "}},
          {1000000, {"$%1,000,000.00", "$1,000,000.00", " $%1,000,000.00 "}},
          {-100000, {"$%-100,000.00", "$ -100,000.00", " $%-100,000.00 "}},  // the sign takes a place
          {-0.001, {"$      0.00", "$        0.00", " $      0.00 "}},
      },
      inEveryMask);
}

TEST(MoneyMasks, ShowTypedCentsExactly) {
  // Every amount under one hundred thousand typed with two decimals shows as typed.
  for (const char* typed : {"12.34", "0.01", "99999.99", "1234.56", "0.1", "5.05"}) {
    // The amount passes through single precision on its way to the mask. Just under 100,000
    // neighbouring floats lie 1/128 apart, so the error stays below half a cent and two decimals
    // come back as typed. Near one million they lie 1/16 apart, and 999999.99 lands on 1000000.
    float value = *parseTypedNumber(typed);
    std::string shown = formatMoney(value, MoneyMask::Amount);
    std::string digits = shown.substr(shown.find_first_not_of("$ "));
    // The commas must go before std::stod, which stops at the first one: "1,234.56" would read as
    // 1.
    digits.erase(std::remove(digits.begin(), digits.end(), ','), digits.end());
    EXPECT_EQ(std::stod(digits), std::stod(typed)) << typed;
  }
  // The largest six-digit amount with cents is the single one million.
  EXPECT_EQ(formatMoney(*parseTypedNumber("999999.99"), MoneyMask::Amount), "$%1,000,000.00");
}

// A number that is not negative has a blank where the minus would stand, so 5 and -5 take the same
// width.
TEST(PlainNumber, IsSignDigitsAndBlank) {
  expectResultMatches<float, std::string>(
      {{1995, " 1995 "}, {0, " 0 "}, {-5, "-5 "}, {95.5f, " 95.5 "}, {2000, " 2000 "}}, plainNumber);
}

// Blank text counts as zero and is not refused, while a lone sign, a lone point or an unfinished
// exponent is. Both E and D introduce an exponent. 16777217 is 2^24 + 1, which a float cannot
// hold, and the tie goes to the even neighbour 16777216. Too small a number becomes 0, but one
// beyond the float range, such as 1e39, is refused.
TEST(TypedNumbers, AreCorrectlyRoundedOrRefused) {
  const auto none = std::optional<float>();
  expectResultMatches<std::string_view, std::optional<float>>(
      {
          {"", 0.0f},     {"   ", 0.0f},     {"12.34", 12.34f}, {" 7 ", 7.0f},  {"-30", -30.0f},
          {"+5", 5.0f},   {".5", 0.5f},      {"5.", 5.0f},      {"1e3", 1000.0f}, {"2D2", 200.0f},
          {"1e-50", 0.0f}, {"16777217", 16777216.0f}, {"abc", none}, {"1,000", none}, {"1e39", none},
          {"nan", none},  {"inf", none},     {"-", none},       {".", none},    {"1e", none},
          {"0x10", none}, {"12 34", none},   {"3.4e38", 3.4e38f},
      },
      parseTypedNumber);
}

TEST(CodePage437, MapsEveryCodeToADistinctGlyphAndBack) {
  EXPECT_EQ(cp437ToUnicode(0x00), U' ');
  EXPECT_EQ(cp437ToUnicode(0x01), U'\u263A');
  EXPECT_EQ(cp437ToUnicode(0x7F), U'\u2302');
  EXPECT_EQ(cp437ToUnicode(0xC9), U'\u2554');
  EXPECT_EQ(cp437ToUnicode(0xDB), U'\u2588');
  EXPECT_EQ(cp437ToUnicode(0xFF), U'\u00A0');
  // The way back also proves the glyphs distinct, since two codes sharing one could not both
  // return. Code 0 is left out because it shows as a space, which belongs to code 32.
  for (int code = 1; code < 256; ++code)
    EXPECT_EQ(unicodeToCp437(cp437ToUnicode(static_cast<std::uint8_t>(code))), code) << code;
  EXPECT_EQ(unicodeToCp437(U'\u20AC'), std::nullopt);  // the euro sign is not in the set
}

class ConsoleTest : public ::testing::Test {
 protected:
  // The backend must stay declared before the console, which is built on a reference to it;
  // members are initialised in order of declaration.
  HeadlessBackend keys;
  Console console{keys};
  std::string text(Position at, int n) { return textAt(console.page(), at, n); }
};

TEST_F(ConsoleTest, PrintNeverScrollsPastRow23) {
  // Columns 75 to 80 take the digits 0 to 5, and the last four are dropped.
  console.putCursor(23, 75);
  console.print("0123456789", true);
  EXPECT_EQ(text({23, 75}, 6), "012345");
  EXPECT_EQ(text({24, 1}, 4), "    ");
  console.print("more");  // the cursor is below row 23: nothing is written
  EXPECT_EQ(text({24, 1}, 4), "    ");
  // Row 1 is looked at too, in case the lost text came round to the top.
  EXPECT_EQ(text({1, 1}, 4), "    ");
  console.putCursor(25, 1);  // the screen image's rows
  console.print("x");
  EXPECT_EQ(text({25, 1}, 1), " ");
}

TEST_F(ConsoleTest, PrintWrapsAFullRowOntoTheNext) {
  console.putCursor(3, 78);
  console.print("ABCDE");
  EXPECT_EQ(text({3, 78}, 3), "ABC");
  EXPECT_EQ(text({4, 1}, 2), "DE");
}

TEST_F(ConsoleTest, LineInputEchoesInTheCurrentColoursAndEditsWithBackspace) {
  console.putCursor(5, 28);
  console.setColours(0, 7);
  // The backspace takes out the x, so the 3 lands in its cell and the fourth cell stays blank.
  keys.type("12x\b3\r");
  EXPECT_EQ(console.inputLine(), "123");
  EXPECT_EQ(text({5, 28}, 4), "123 ");
  EXPECT_EQ(coloursAt(console.page(), {5, 28}), (Colours{0, 7}));
}

TEST_F(ConsoleTest, LineInputStopsAtColumn80IgnoresControlKeysAndRefusesExtendedOnes) {
  // Five cells are left on the row. A to E fill them, F and G are refused, the backspace frees the
  // cell of E for X, and Y and Z are refused again. The control key between B and the arrows makes
  // no beep.
  console.putCursor(7, 76);
  keys.type("AB\x01");
  keys.press(Key::extended(scan::kLeft));
  keys.press(Key::extended(scan::kRight));
  keys.type("CDEFG\bXYZ\r");
  EXPECT_EQ(console.inputLine(), "ABCDX");
  EXPECT_EQ(text({7, 76}, 5), "ABCDX");
  EXPECT_EQ(text({8, 1}, 3), "   ");
  EXPECT_EQ(keys.beeps(), 3u);  // one for the two arrows, one for F and G, one for Y and Z
}

TEST_F(ConsoleTest, LineInputAfterAPrintThatFilledRow23StaysOnIt) {
  console.putCursor(23, 79);
  console.print("AB");  // the cursor is now below row 23
  keys.type("XY\r");
  EXPECT_EQ(console.inputLine(), "XY");
  // Entry begins again at column 1 of row 23, and AB still standing at the row's end shows that
  // nothing scrolled.
  EXPECT_EQ(text({23, 1}, 2), "XY");
  EXPECT_EQ(text({23, 79}, 2), "AB");
  EXPECT_EQ(text({24, 1}, 2), "  ");
}

TEST_F(ConsoleTest, NumberInputRefusesTextThatIsNoNumberAndAsksAtTheSameCell) {
  console.putCursor(14, 52);
  keys.typeLine("12a");
  // This form is well written but too large for a float. Its four characters also make the last
  // check below prove that a refused entry is wiped, as 97 covers only two of the cells.
  keys.typeLine("1e39");
  keys.typeLine("97");
  EXPECT_EQ(console.inputNumber(), 97.0f);
  EXPECT_EQ(keys.beeps(), 2u);
  EXPECT_EQ(text({14, 52}, 4), "97  ");
}

TEST_F(ConsoleTest, ForcedCapsLockTurnsLettersUpperCase) {
  keys.type("sA1");
  EXPECT_EQ(console.pollKey(), Key::character('s'));
  // The lock acts on keys read from here on, even those already waiting. The s was read before it
  // and kept its case.
  console.forceCapsLock();
  EXPECT_EQ(console.pollKey(), Key::character('A'));
  EXPECT_EQ(console.pollKey(), Key::character('1'));
  EXPECT_TRUE(console.pollKey().empty());
}

TEST_F(ConsoleTest, DateIsReadAfreshAsMonthDayYear) {
  keys.setDate({2026, 12, 22});
  EXPECT_EQ(console.currentDate(), "12-22-2026");
  // The second date catches a console that keeps its first answer, and its single digits show the
  // zero padding.
  keys.setDate({2027, 1, 3});
  EXPECT_EQ(console.currentDate(), "01-03-2027");
}

TEST_F(ConsoleTest, ChirpIsFiveRisingHalfTickTones) {
  chirp(console);
  std::vector<int> hertz;
  for (const Sound& s : keys.sounds()) {
    EXPECT_EQ(s.kind, Sound::Tone);
    EXPECT_EQ(s.ticks, 0.5);
    hertz.push_back(s.hertz);
  }
  // Each tone is 75 hertz above the one before: 40 + 4 * 75 = 340.
  EXPECT_EQ(hertz, (std::vector<int>{40, 115, 190, 265, 340}));
}

TEST_F(ConsoleTest, FlashBeepsShowsForTwoSecondsAndBlanksOut) {
  flash(console, {"BAD ENTRY", {14, 28}, colour::kFlash, 10});
  EXPECT_EQ(keys.beeps(), 1u);
  EXPECT_EQ(keys.clock(), 2.0);
  EXPECT_EQ(text({14, 28}, 10), std::string(10, ' '));
  // The picture last shown still has the flash, while the console's page is already blanked.
  // Column 37 is the tenth cell from 28, one past the nine letters of the text.
  EXPECT_EQ(coloursAt(keys.shown(), {14, 28}), colour::kFlash);  // shown during the wait
  EXPECT_EQ(coloursAt(console.page(), {14, 37}), colour::kBlankOut);
}

}  // namespace
}  // namespace hb
