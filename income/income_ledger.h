// The income ledger: INCOME.REC with three income amounts and their total a
// month, new income entry, and income look-up and correction.
#pragma once

#include "forms/form.h"
#include "records/ledger_layouts.h"

namespace hb::income {

// INCOME.REC as the records layer lays it out.
inline constexpr const RecordLayout& kIncomeRecord = kIncomeLayout;

extern const Ledger kLedger;
extern const NewEntryForm kNewEntry;
extern const LookupForm kLookup;

}  // namespace hb::income
