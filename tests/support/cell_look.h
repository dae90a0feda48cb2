// How the cells of a tmux pane look, read from `capture-pane -e`: the SGR
// sequences in its rows turned into each cell's colours and attributes. Every
// colour assertion of the end-to-end tests rests on this reading.
#pragma once

#include <iosfwd>
#include <string>
#include <string_view>
#include <vector>

namespace hb::e2e {

// Each colour as the SGR parameters that set it ("43", "38;5;130",
// "48;2;170;85;0"; empty for the terminal's default colour).
struct CellLook {
  std::string fg;
  std::string bg;
  bool bold = false;
  bool blink = false;
  bool reverse = false;
  friend bool operator==(const CellLook&, const CellLook&) = default;
};
std::ostream& operator<<(std::ostream& out, const CellLook& look);

// Applies the parameters of one SGR sequence ("1;38;5;130") to a look.
void applySgr(CellLook& look, std::string_view parameters);

// The look of each cell of the rows, one cell a glyph. Attributes carry over
// from one row to the next: tmux sends only what changes.
std::vector<std::vector<CellLook>> cellLooks(const std::vector<std::string>& rows);

}  // namespace hb::e2e
