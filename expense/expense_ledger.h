// The expense ledger: EXPENSE.REC with seventeen expense categories and their
// total a month, new expense entry, and expense look-up and correction.
#pragma once

#include "forms/form.h"

namespace hb::expense {

inline constexpr std::size_t kCategories = 17;

// ExpenseRecord, 197 bytes: the 17 amounts and the total first, then the
// month name, and the year last.
inline constexpr Field kAmountFields[kCategories] = {
    {0, 10},   {10, 10},  {20, 10},  {30, 10},  {40, 10},  {50, 10},  {60, 10},  {70, 10},  {80, 10},
    {90, 10},  {100, 10}, {110, 10}, {120, 10}, {130, 10}, {140, 10}, {150, 10}, {160, 10}};
inline constexpr Field kTotal{170, 10};
inline constexpr Field kMonth{180, 9};
inline constexpr Field kYear{189, 8};
inline constexpr RecordLayout kExpenseRecord{"EXPENSE.REC", 197, kYear, kMonth, kAmountFields, kTotal};

extern const Ledger kLedger;
extern const NewEntryForm kNewEntry;
extern const LookupForm kLookup;

}  // namespace hb::expense
