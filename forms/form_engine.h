// The engine that runs every entry form from its table: the heading screen,
// the instruction screen with its hidden confirm field, the amounts form with
// its decision prompt, the record search and paging of the look-ups, the
// correction and the category year total. New entry is in new_entry.cpp,
// look-up and correction in lookup.cpp; the steps they share are in
// form_steps.h and the amounts form in amounts_form.h.
#pragma once

#include "forms/form.h"
#include "forms/leave.h"
#include "forms/services.h"

namespace hb {

// New entry: month and year, the amounts, the save; after a save with S it
// starts over for the next month. Returns where the form is left to.
Leave runNewEntry(Services& services, const NewEntryForm& form);

// Look-up and correction: a year, its records paged through, the record on
// show corrected and written back in place.
Leave runLookup(Services& services, const LookupForm& form);

}  // namespace hb
