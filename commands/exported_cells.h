// An imported CSV's cells told against the stored values they were
// exported from, by the values the cells give and without writing the
// export's text again, so that an unchanged export imports as the ledger
// it came from; and what a single keeps of a value typed anew.
#pragma once

#include <optional>
#include <string_view>

#include "records/month_name.h"

namespace hb {

// A value the screens could have stored: a finite single, widened.
std::optional<float> asSingle(double value);

// Whether a cell holds the text the export wrote for a stored amount.
bool isExportedAmount(std::string_view cell, double stored);

// The stored amount, when its cell is the export's text of its cents.
std::optional<float> keptCents(std::string_view cell, double stored);

// Whether a cell holds the text the export wrote for a stored year.
bool isExportedYear(std::string_view cell, double stored);

// Whether a cell holds the text the export wrote for a stored month field.
bool isExportedMonth(std::string_view cell, const MonthName& month);

// What a single holds of a typed value, when it is not what was typed: its
// cents as the screens show them differ, or for a value that has none, its
// digits.
bool isInexact(double typed, float single);

}  // namespace hb
