// The rules that every entry form shares: year normalisation, the escape
// codes, and the amount rules with their remembered amounts and visited
// flags.
#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>

#include "forms/leave.h"
#include "records/month_name.h"

namespace hb {

// Two-digit years of the late 1990s, and 20 for 2000, become four digits;
// every other number stays exactly as typed.
float normaliseYear(float typed);

// The leave codes, honoured in every field: 1111 leaves the program, 2222
// goes to the main menu. A text field (month code, month word, confirm line)
// takes them only as exactly the four digits.
std::optional<Leave> leaveCode(std::string_view answer);
std::optional<Leave> leaveCode(float value);

// The codes that only some number fields take.
enum class FieldCode {
  None,
  Back,   // 3333: the previous amount field
  Total,  // 4444: the category year total, in a correction
};

// Which of those codes a number field honours.
struct NumberField {
  bool back = false;
  bool total = false;
};
FieldCode fieldCode(float value, NumberField field);

// What an amount field holds between passes.
struct FieldMemory {
  float remembered = 0;  // the last amount accepted in the field
  bool visited = false;  // corrections: completed since the last reset
};

enum class AmountRule {
  NewIncome,         // a negative amount becomes 0
  IncomeCorrection,  // the answer is added to the current value
  NewExpense,        // taken as typed; the exact negative clears
  ExpenseReplace,    // corrections of fields 1-6: as new expense
  ExpenseAdd,        // corrections of fields 7-17: added, as income
};

// The field's new amount for an answer (0 for Enter alone). stored is the
// record's amount, the current value of a correction field not yet visited.
float applyAmountRule(AmountRule rule, float answer, FieldMemory memory, double stored = 0);

}  // namespace hb
