// The cells of the screen images that the program writes over, in one
// table: the forms and the shell take their positions from here, and the
// test of the shipped images checks every run against the images, so a
// field that moves takes its check along. Each ledger's own cells, its amount
// fields and its total, are rows of its LedgerScreen table (form.h).
#pragma once

#include "console/page.h"
#include "forms/conventions.h"

namespace hb {

// A run of cells on one row that the program writes over, as wide as the
// image keeps it clear for what is printed or typed there.
struct CellRun {
  Position at;
  int width;
};

// The main menu: the date, MM-DD-YYYY.
inline constexpr CellRun kMenuDate{{4, 62}, 10};

// The heading screens: "T" by the month and the year, "P" by the two
// choices, and the answers.
inline constexpr Marker kMonthMarker{"T", {10, 19}};
inline constexpr Marker kYearMarker{"T", {12, 19}};
inline constexpr Marker kChoiceMarkers[] = {{"P", {16, 19}}, {"P", {18, 19}}};
inline constexpr CellRun kMonthField{{14, 28}, 10};
inline constexpr CellRun kNewYearField{{14, 52}, 8};
inline constexpr CellRun kLookupYearField{{14, 27}, 8};

// The instruction screens: the hidden confirm line, to the end of the row.
inline constexpr CellRun kConfirmField{{3, 5}, 76};

// The amounts forms. The header line with the month and the year.
inline constexpr CellRun kHeaderLine{{3, 29}, 30};
// Row 5 from column 28 to its end: prompts, messages and typed amounts.
inline constexpr CellRun kMessageLine{{5, 28}, 53};
// Where the look-ups take a typed month, on the message line.
inline constexpr CellRun kMonthAnswer{{5, 57}, 24};
// The category year total box over the message line, and its prompt.
inline constexpr CellRun kTotalBox{{5, 27}, 48};
inline constexpr Position kTotalBoxPromptAt{5, 40};

}  // namespace hb
