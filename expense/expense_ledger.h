// The expense ledger: EXPENSE.REC with seventeen expense categories and their
// total a month, new expense entry, and expense look-up and correction.
#pragma once

#include "forms/form.h"
#include "records/ledger_layouts.h"

namespace hb {

// Its record file and its amounts form, which both its forms share.
extern const LedgerScreen kExpenseScreen;
extern const NewEntryForm kExpenseNewEntry;
extern const LookupForm kExpenseLookup;

}  // namespace hb
