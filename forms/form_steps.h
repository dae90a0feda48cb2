// Steps that every form takes in the same way: the heading markers and the
// heading choice, the hidden confirm field, the header line, the texts that
// all forms show.
#pragma once

#include <optional>
#include <string>

#include "forms/form.h"
#include "forms/services.h"

namespace hb {

// Where a step leaves the form.
enum class Next {
  GoOn,
  Again,  // the heading screen starts over
  Menu,   // the main menu
  Exit,   // leave the program
};

// Quit and menu codes lead out of the form; other answers go on.
Next nextFor(Escape escape);
Jump jumpFor(Next next);

inline constexpr Marker kMonthMarker{"T", {10, 19}};
inline constexpr Marker kYearMarker{"T", {12, 19}};
inline constexpr Marker kChoiceMarkers[] = {{"P", {16, 19}}, {"P", {18, 19}}};
inline constexpr Position kMonthField{14, 28};
inline constexpr Position kNewYearField{14, 52};
inline constexpr Position kLookupYearField{14, 27};
inline constexpr Position kConfirmField{3, 5};

inline constexpr std::string_view kBadEntry = "BAD ENTRY";

// Draws "P" twice and waits for key 1 (go on) or 2 (start again).
Next headingChoice(Console& console);

// Loads the instruction screen and reads the hidden confirm line until it is
// empty (the amounts form is then loaded) or an escape code.
Next confirmField(Services& services, const Ledger& ledger);

std::string headerLine(const HeaderLine& form, const MonthName& month, float year);
void printHeaderLine(Console& console, const HeaderLine& form, const MonthName& month, float year);

}  // namespace hb
