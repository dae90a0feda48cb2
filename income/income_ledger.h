// The income ledger: INCOME.REC with three income amounts and their total a
// month, new income entry, and income look-up and correction.
#pragma once

#include "forms/form.h"
#include "records/ledger_layouts.h"

namespace hb {

// Its record file and its amounts form, which both its forms share.
extern const LedgerScreen kIncomeScreen;
extern const NewEntryForm kIncomeNewEntry;
extern const LookupForm kIncomeLookup;

}  // namespace hb
