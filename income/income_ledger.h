// The income ledger: INCOME.REC with three income amounts and their total a
// month, new income entry, and income look-up and correction.
#pragma once

#include "forms/form.h"

namespace hb::income {

// IncomeRecord, 57 bytes: the year first, then the month name, the three
// amounts and the total.
inline constexpr Field kYear{0, 8};
inline constexpr Field kMonth{8, 9};
inline constexpr Field kAmountFields[] = {{17, 10}, {27, 10}, {37, 10}};
inline constexpr Field kTotal{47, 10};
inline constexpr RecordLayout kIncomeRecord{"INCOME.REC", 57, kYear, kMonth, kAmountFields, kTotal};

extern const Ledger kLedger;
extern const NewEntryForm kNewEntry;
extern const LookupForm kLookup;

}  // namespace hb::income
