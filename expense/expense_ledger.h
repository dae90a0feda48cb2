// The expense ledger: EXPENSE.REC with seventeen expense categories and their
// total a month, new expense entry, and expense look-up and correction.
#pragma once

#include "forms/form.h"
#include "records/ledger_layouts.h"

namespace hb::expense {

inline constexpr std::size_t kCategories = std::size(kExpenseAmounts);

// EXPENSE.REC as the records layer lays it out.
inline constexpr const RecordLayout& kExpenseRecord = kExpenseLayout;

extern const Ledger kLedger;
extern const NewEntryForm kNewEntry;
extern const LookupForm kLookup;

}  // namespace hb::expense
