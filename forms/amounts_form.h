// The amounts form: the amount fields typed one after another on the message
// line, the total, and the decision prompt.
#pragma once

#include <optional>
#include <vector>

#include "forms/form.h"
#include "forms/form_steps.h"
#include "forms/services.h"

namespace hb {

// The working values of the amount fields, global to a form until a reset.
struct AmountsState {
  explicit AmountsState(std::size_t fields) : amounts(fields, 0.0f), memory(fields) {}
  // Clears the remembered amounts, visited flags and the category selector;
  // the amounts themselves stay.
  void entryReset();

  std::vector<float> amounts;
  std::vector<FieldMemory> memory;
  float total = 0;
  int selector = 0;  // corrections: the field being typed, from 1; 0 for none
};

// What a correction adds to the form: the record's stored amounts and the
// category year total.
class Correction {
 public:
  virtual ~Correction() = default;
  virtual double storedAmount(std::size_t field) = 0;
  virtual void showYearTotal(std::size_t field) = 0;
};

// How the amounts form ends: S and E save the month, and E then leaves for
// the main menu; a leave code typed into a field leaves with nothing saved.
struct AmountsEnd {
  bool save = false;
  std::optional<Leave> leave;  // none: the form that ran it goes on after the save
};

// Runs the amounts form until the user saves or leaves; R goes round again
// with every amount and remembered amount kept.
AmountsEnd runAmountsForm(Services& services, const LedgerScreen& ledger, const AmountsRules& rules,
                          AmountsState& state, const MonthName& month, float year, Correction* correction);

}  // namespace hb
