// Where the page goes on a terminal of some size and which of its cells must
// be sent again: the decisions of drawing that need no curses.
//
//   placementFor   the page centred, or cut to 24 rows, or too big to show
//   changedRuns    the runs of cells that differ from what the terminal shows
//   noticeLines    what a terminal too small for the page shows instead
#pragma once

#include <array>
#include <string>
#include <vector>

#include "console/page.h"

namespace hb {

// Row 25 of the page is decorative, so a terminal of 24 rows still runs the
// program, with that row cut.
inline constexpr int kMinRows = kRows - 1;

struct Placement {
  bool fits = false;    // otherwise the notice shows
  int top = 0;          // terminal row and column of the page's top left,
  int left = 0;         // counted from 0 as curses counts them
  int visibleRows = 0;  // 24 or 25
  friend bool operator==(const Placement&, const Placement&) = default;
};

Placement placementFor(int rows, int cols);

// Cells from `at` along one row of the page.
struct CellRun {
  Position at;
  int length = 0;
  friend bool operator==(const CellRun&, const CellRun&) = default;
};

// Row by row, the longest runs of the visible rows whose cells differ from
// those drawn; with everything, each visible row whole.
std::vector<CellRun> changedRuns(const Page& page, const std::array<Cell, kCells>& drawn, int visibleRows,
                             bool everything);

// The notice in lines no wider than the terminal: whole phrases where they
// fit, else broken at blanks.
std::vector<std::string> noticeLines(int rows, int cols);

}  // namespace hb
