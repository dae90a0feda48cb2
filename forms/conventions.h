// What every screen shares: the colours by use, flash messages and
// blank-outs, field markers, the chirp, and the money masks. Where the
// screens show them is in cells.h.
#pragma once

#include <string>
#include <string_view>

#include "console/console.h"
#include "console/page.h"

namespace hb {

namespace colour {
inline constexpr Colours kDate{15, 0};            // the date on the main menu
inline constexpr Colours kLeaving{7, 0};          // the last clear screen
inline constexpr Colours kHeadingAwaited{31, 6};  // "T" and "P" while awaited
inline constexpr Colours kHeadingDone{15, 6};     // "T" once its field is done
inline constexpr Colours kPrompt{4, 7};           // typed heading answers, steady prompts
inline constexpr Colours kAnswer{0, 7};           // amounts typed, values shown back
inline constexpr Colours kFlash{17, 7};           // flash messages
inline constexpr Colours kBlankOut{7, 7};         // blank-outs of the message line and fields
inline constexpr Colours kHidden{1, 1};           // the confirm field; an amount cell before printing
inline constexpr Colours kFormAwaited{28, 1};     // amounts-form markers while awaited
inline constexpr Colours kFormDone{10, 1};        // amounts-form markers once done; header line
inline constexpr Colours kAmount{14, 1};          // amounts, and the income total
inline constexpr Colours kExpenseTotal{15, 1};    // the expense total
inline constexpr Colours kTotalBox{15, 4};        // the category year total box
inline constexpr int kTotalBoxBorder = 7;
}  // namespace colour

// Prints count blanks at a cell: how the program removes a text again.
void blankOut(Console& console, Position at, int count, Colours colours = colour::kBlankOut);

// A text printed at a cell and ended with a new line.
void printAt(Console& console, Position at, Colours colours, std::string_view text);

struct FlashMessage {
  std::string_view text;
  Position at;
  Colours colours;
  int blanks;  // the blank-out after the 2 seconds; 0 leaves the text
};

// Beep, the text for 2 seconds, then its blank-out.
void flash(Console& console, const FlashMessage& message);

struct Marker {
  std::string_view text;
  Position at;
};

void drawMarker(Console& console, const Marker& marker, Colours colours);

// Five rising tones after the keys and entries that are read.
void chirp(Console& console);

// The three money masks. A value too wide for its places shows as "%" and
// the whole value, wider than the mask.
enum class MoneyMask {
  Amount,  // "$###,###.##", every category amount
  Total,   // "$#,###,###.##", the form totals
  Box,     // " $###,###.## ", the category year total
};

std::string formatMoney(double value, MoneyMask mask);
void printMoney(Console& console, double value, MoneyMask mask);

}  // namespace hb
