// How a PC attribute shows on a terminal: the terminal colour numbers and
// the attributes to use, for each depth of colour a terminal may offer.
//
//   colourDepthFor            the depth for the colours a terminal reports
//   styleFor, borderStyle     a cell's look, the border's look
//   ansiFromPc, xterm256FromPc, rgbFromPc   one PC colour at each depth
#pragma once

#include <cstdint>

#include "console/page.h"

namespace hb {

enum class ColourDepth {
  Mono,        // no colours: light backgrounds in reverse video
  Eight,       // ANSI 0-7; bright foregrounds by bold
  Sixteen,     // ANSI 0-15
  Palette256,  // the xterm palette: the colours nearest the PC's own
  Direct,      // 24-bit colour numbers: the PC's own colours
};

// The depth for a terminal that reports this many colours.
ColourDepth colourDepthFor(int colours);

// A cell's look on the terminal. fg and bg are terminal colour numbers
// (unused in Mono).
struct CellStyle {
  int fg = 0;
  int bg = 0;
  bool bold = false;
  bool blink = false;
  bool reverse = false;
  bool hidden = false;  // text the same colour as its background: show a blank
  friend bool operator==(const CellStyle&, const CellStyle&) = default;
};

CellStyle styleFor(Attribute attribute, ColourDepth depth);
// The blank cells around the page, in the border colour 0-15.
CellStyle borderStyle(int colour, ColourDepth depth);

// PC colour 0-15 in the other orders: ANSI swaps the red and blue bits.
int ansiFromPc(int pc);
int xterm256FromPc(int pc);
std::uint32_t rgbFromPc(int pc);  // 0xRRGGBB

}  // namespace hb
