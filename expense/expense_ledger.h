// The expense ledger: EXPENSE.REC with seventeen expense categories and their
// total a month, new expense entry, and expense look-up and correction.
#pragma once

#include "forms/form.h"
#include "records/ledger_layouts.h"

namespace hb::expense {

inline constexpr std::size_t kCategories = std::size(kExpenseAmounts);

// Its record file and its amounts form, which both its forms share.
extern const LedgerScreen kScreens;
extern const NewEntryForm kNewEntry;
extern const LookupForm kLookup;

}  // namespace hb::expense
