// The rules every form shares: month tables, years, escape codes and the
// amount rules with remembered amounts and visited flags.
#include <gtest/gtest.h>

#include <ostream>

#include "forms/entry_rules.h"
#include "tests/support/table_test.h"

namespace hb {
namespace {

using test::expectResultMatches;

TEST(MonthCodes, OnlyOneToTwelveExactly) {
  EXPECT_EQ(MonthName::fromCode("1")->text(), "JANUARY  ");
  EXPECT_EQ(MonthName::fromCode("9")->text(), "SEPTEMBER");
  EXPECT_EQ(MonthName::fromCode("10")->text(), "OCTOBER  ");
  EXPECT_EQ(MonthName::fromCode("12")->word(), "DECEMBER");
  for (const char* bad : {"01", "010", "13", "0", "JAN", "JANUARY", "", " 1", "1 "})
    EXPECT_EQ(MonthName::fromCode(bad), std::nullopt) << '"' << bad << '"';
}

TEST(MonthWords, OnlyTheTwelveWordsExactly) {
  EXPECT_EQ(MonthName::fromWord("MAY")->text(), "MAY      ");
  EXPECT_EQ(MonthName::fromWord("SEPTEMBER")->text(), "SEPTEMBER");
  EXPECT_EQ(MonthName::fromWord("JULY")->word(), "JULY");
  for (const char* bad : {"JAN", "1", "13", "may", "MAY ", ""})
    EXPECT_EQ(MonthName::fromWord(bad), std::nullopt) << '"' << bad << '"';
  // A stored month keeps its bytes, blanks included.
  EXPECT_EQ(MonthName::stored("MARCH    ").text(), "MARCH    ");
}

TEST(YearNormalisation, TableYearsBecomeFourDigitsOthersStay) {
  expectResultMatches<float, float>({{95, 1995}, {1995, 1995}, {96, 1996}, {97, 1997}, {98, 1998}, {99, 1999},
                                     {1999, 1999}, {20, 2000}, {2000, 2000}, {0, 0}, {19, 19}, {21, 21}, {94, 94},
                                     {100, 100}, {95.5f, 95.5f}, {3333, 3333}},
                                    normaliseYear);
}

TEST(EscapeCodes, AreHonouredOnlyWhereTheFieldTakesThem) {
  using test::expectResultMatches;
  using Leaves = std::optional<Leave>;
  expectResultMatches<std::string_view, Leaves>(
      {{"1111", Leave::Program}, {"2222", Leave::MainMenu}, {"3333", std::nullopt}, {"4444", std::nullopt},
       {"1111 ", std::nullopt}, {"01111", std::nullopt}, {"1111.0", std::nullopt}, {"", std::nullopt}},
      [](std::string_view answer) { return leaveCode(answer); });

  // The leave codes count in every number field, the others only where the
  // field takes them.
  expectResultMatches<float, Leaves>(
      {{1111, Leave::Program}, {2222, Leave::MainMenu}, {3333, std::nullopt}, {1111.5f, std::nullopt}},
      [](float value) { return leaveCode(value); });
  const NumberField year{}, firstAmount{}, laterAmount{.back = true}, correction{.back = true, .total = true};
  EXPECT_EQ(fieldCode(3333, year), FieldCode::None);
  EXPECT_EQ(fieldCode(3333, firstAmount), FieldCode::None);
  EXPECT_EQ(fieldCode(3333, laterAmount), FieldCode::Back);
  EXPECT_EQ(fieldCode(4444, laterAmount), FieldCode::None);
  EXPECT_EQ(fieldCode(4444, correction), FieldCode::Total);
  EXPECT_EQ(fieldCode(1111, correction), FieldCode::None);
}

// An answer typed into an amount field under a rule, with what the field
// remembers and the amount stored for it.
struct Answer {
  AmountRule rule;
  float answer;
  FieldMemory memory;
  double stored;
};

void PrintTo(const Answer& a, std::ostream* out) {
  *out << "answer " << a.answer << " remembered " << a.memory.remembered << " visited " << a.memory.visited
       << " stored " << a.stored;
}

float amountFor(const Answer& a) { return applyAmountRule(a.rule, a.answer, a.memory, a.stored); }

const FieldMemory kFresh{};

TEST(AmountRules, NewIncomeKeepsTheRememberedAmountAndRefusesNegatives) {
  using enum AmountRule;
  expectResultMatches<Answer, float>(
      {
          {{NewIncome, 0, kFresh, 0}, 0},
          {{NewIncome, 250, kFresh, 0}, 250},
          {{NewIncome, -5, kFresh, 0}, 0},
          {{NewIncome, 0, {80, false}, 0}, 80},  // Enter after R keeps the first pass
          {{NewIncome, -5, {80, false}, 0}, 0},
          {{NewIncome, 3333, kFresh, 0}, 3333},
      },
      amountFor);
}

TEST(AmountRules, IncomeCorrectionAddsToTheCurrentValue) {
  using enum AmountRule;
  expectResultMatches<Answer, float>(
      {
          {{IncomeCorrection, 0, kFresh, 100}, 100},
          {{IncomeCorrection, 50, kFresh, 100}, 150},
          {{IncomeCorrection, -30, kFresh, 100}, 70},
          {{IncomeCorrection, -150, kFresh, 100}, -50},
          // Once visited, the current value is what the field ended with.
          {{IncomeCorrection, 10, {150, true}, 100}, 160},
          {{IncomeCorrection, 0, {150, true}, 100}, 150},
          {{IncomeCorrection, 0, {0, true}, 100}, 0},
      },
      amountFor);
}

TEST(AmountRules, NewExpenseTakesAnswersAsTypedAndClearsWithTheExactNegative) {
  using enum AmountRule;
  expectResultMatches<Answer, float>(
      {
          {{NewExpense, 0, kFresh, 0}, 0},
          {{NewExpense, 25, kFresh, 0}, 25},
          {{NewExpense, -10, kFresh, 0}, -10},
          {{NewExpense, 0, {25, false}, 0}, 25},
          {{NewExpense, -25, {25, false}, 0}, 0},
          {{NewExpense, -10, {25, false}, 0}, -10},
      },
      amountFor);
}

TEST(AmountRules, ExpenseCorrectionReplacesFieldsOneToSixAndAddsToTheRest) {
  using enum AmountRule;
  // A stored 100 on a first pass.
  expectResultMatches<Answer, float>(
      {
          {{ExpenseReplace, 0, kFresh, 100}, 100},
          {{ExpenseReplace, 25, kFresh, 100}, 25},
          {{ExpenseReplace, -100, kFresh, 100}, 0},
          {{ExpenseReplace, -30, kFresh, 100}, -30},
          {{ExpenseAdd, 0, kFresh, 100}, 100},
          {{ExpenseAdd, 25, kFresh, 100}, 125},
          {{ExpenseAdd, -100, kFresh, 100}, 0},
          {{ExpenseAdd, -30, kFresh, 100}, 70},
      },
      amountFor);
  // Later passes work from the amount the field ended with.
  expectResultMatches<Answer, float>(
      {
          {{ExpenseReplace, 0, {25, true}, 100}, 25},
          {{ExpenseReplace, -25, {25, true}, 100}, 0},
          {{ExpenseReplace, 40, {25, true}, 100}, 40},
          {{ExpenseReplace, 0, {0, true}, 100}, 0},
          {{ExpenseAdd, 0, {125, true}, 100}, 125},
          {{ExpenseAdd, 5, {125, true}, 100}, 130},
          {{ExpenseAdd, 7, {0, true}, 100}, 7},
      },
      amountFor);
}

TEST(AmountRules, ExpenseCorrectionComparesTheStoredAmountAtItsFullPrecision) {
  using enum AmountRule;
  // A stored value that is no single: its negative typed as a single is not
  // its exact negative, so the field takes the answer.
  const double stored = 0.1;  // binary64 0.1, not the single 0.1f
  expectResultMatches<Answer, float>(
      {
          {{ExpenseReplace, -0.1f, kFresh, stored}, -0.1f},
          {{ExpenseReplace, -0.1f, kFresh, static_cast<double>(0.1f)}, 0},
      },
      amountFor);
}

}  // namespace
}  // namespace hb
