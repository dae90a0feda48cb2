#include "forms/entry_rules.h"

namespace hb {
namespace {

struct YearRow {
  float shortForm;
  float year;
};
constexpr std::array<YearRow, 6> kYearTable = {
    {{95, 1995}, {96, 1996}, {97, 1997}, {98, 1998}, {99, 1999}, {20, 2000}}};

}  // namespace

float normaliseYear(float typed) {
  for (const YearRow& row : kYearTable)
    if (typed == row.shortForm || typed == row.year) return row.year;
  return typed;
}

std::optional<Leave> leaveCode(std::string_view answer) {
  if (answer == "1111") return Leave::Program;
  if (answer == "2222") return Leave::MainMenu;
  return std::nullopt;
}

std::optional<Leave> leaveCode(float value) {
  if (value == 1111) return Leave::Program;
  if (value == 2222) return Leave::MainMenu;
  return std::nullopt;
}

FieldCode fieldCode(float value, NumberField field) {
  if (field.back && value == 3333) return FieldCode::Back;
  if (field.total && value == 4444) return FieldCode::Total;
  return FieldCode::None;
}

namespace {

// The current value of a field: the record's stored amount until a
// correction has completed the field, then what the field ended with.
double currentValue(AmountRule rule, FieldMemory memory, double stored) {
  bool correction = rule == AmountRule::IncomeCorrection || rule == AmountRule::ExpenseReplace ||
                    rule == AmountRule::ExpenseAdd;
  return correction && !memory.visited ? stored : memory.remembered;
}

// Replace rule of the expense corrections, its tests in their fixed order;
// comparisons use the stored amount at its full 8-byte precision.
float replaceAmount(float t, FieldMemory m, double stored) {
  const double answer = t;
  if (answer == -stored && !m.visited) return 0;
  if (t == -m.remembered && m.visited) return 0;
  if (t == 0 && m.remembered == 0 && !m.visited) return static_cast<float>(stored);
  if (t == 0 && m.remembered != 0) return m.remembered;
  return t;
}

// Add rule of the expense corrections, in its fixed order.
float addAmount(float t, FieldMemory m, double stored) {
  if (t != 0 && m.remembered == 0 && !m.visited) return static_cast<float>(static_cast<double>(t) + stored);
  if (t != 0 && m.remembered != 0) return t + m.remembered;
  if (t == 0 && m.remembered == 0 && !m.visited) return static_cast<float>(stored);
  if (t == 0 && m.remembered != 0) return m.remembered;
  return t;
}

}  // namespace

float applyAmountRule(AmountRule rule, float answer, FieldMemory memory, double stored) {
  switch (rule) {
    case AmountRule::NewIncome: {
      float amount = answer == 0 ? memory.remembered : answer;
      return amount < 0 ? 0.0f : amount;
    }
    case AmountRule::IncomeCorrection: {
      float current = static_cast<float>(currentValue(rule, memory, stored));
      return answer == 0 ? current : current + answer;
    }
    case AmountRule::NewExpense:
      if (answer == -memory.remembered) return 0;
      return answer == 0 ? memory.remembered : answer;
    case AmountRule::ExpenseReplace: return replaceAmount(answer, memory, stored);
    case AmountRule::ExpenseAdd: return addAmount(answer, memory, stored);
  }
  return answer;
}

}  // namespace hb
