// Steps that every form takes in the same way: the heading markers and the
// heading choice, the hidden confirm field, the header line, the texts that
// all forms show.
#pragma once

#include <optional>
#include <string>

#include "forms/form.h"
#include "forms/services.h"

namespace hb {

inline constexpr Marker kMonthMarker{"T", {10, 19}};
inline constexpr Marker kYearMarker{"T", {12, 19}};
inline constexpr Marker kChoiceMarkers[] = {{"P", {16, 19}}, {"P", {18, 19}}};
inline constexpr Position kMonthField{14, 28};
inline constexpr Position kNewYearField{14, 52};
inline constexpr Position kLookupYearField{14, 27};
inline constexpr Position kConfirmField{3, 5};

inline constexpr std::string_view kBadEntry = "BAD ENTRY";

// Draws "P" twice and waits for key 1 (true: go on) or 2 (false: the
// heading starts again).
bool headingChoice(Console& console);

// Loads the instruction screen and reads the hidden confirm line until it is
// empty (the amounts form is then loaded) or a leave code, whose Leave it
// returns.
std::optional<Leave> confirmField(Services& services, const Ledger& ledger);

std::string headerLine(const HeaderLine& form, const MonthName& month, float year);
void printHeaderLine(Console& console, const HeaderLine& form, const MonthName& month, float year);

}  // namespace hb
