// Colour pairs: curses draws a cell in a numbered pair of foreground and
// background colours, and a terminal has few pairs (some only 64), so they
// are handed out as the page needs them and taken back when they run out.
// No curses here: the caller defines a pair's colours when told it is new.
//
//   ColourPairs::pairFor   the pair for a foreground on a background
//   coloursOnPage          the combinations a page and its border show
#pragma once

#include <map>
#include <set>
#include <utility>
#include <vector>

#include "console/page.h"
#include "terminal/terminal_colours.h"

namespace hb {

// A foreground and a background, as terminal colour numbers.
using ColourCombination = std::pair<int, int>;

// The combinations the cells and the border of this page show at this depth.
std::set<ColourCombination> coloursOnPage(const Page& page, ColourDepth depth);

struct PairChoice {
  short pair = 0;      // 0: curses' default colours, when no pair is left
  bool isNew = false;  // the terminal must be told the pair's colours
  friend bool operator==(const PairChoice&, const PairChoice&) = default;
};

class ColourPairs {
 public:
  ColourPairs() = default;
  // Pairs 1 to limit are the program's; pair 0 stays the user's theme.
  ColourPairs(ColourDepth depth, int limit) : depth_(depth), limit_(limit) {}

  // The pair that shows fg on bg. When every pair is given out, those whose
  // colours the page being shown has no more are taken back first.
  PairChoice pairFor(int fg, int bg, const Page& showing);

 private:
  void reclaim(const Page& showing);

  ColourDepth depth_ = ColourDepth::Mono;
  int limit_ = 0;
  short next_ = 1;
  std::map<ColourCombination, short> given_;
  std::vector<short> free_;
};

}  // namespace hb
