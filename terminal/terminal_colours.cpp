/*
 * Turns PC text attributes and border colours into the colour numbers and video attributes a
 * terminal can show. The depth comes first, from the terminal's colour count; styleFor and
 * borderStyle then pass each PC colour through terminalColour, which picks its ANSI, xterm or RGB
 * form. Mono has no colour numbers and makes do with reverse, bold and hidden.
 */
#include "terminal/terminal_colours.h"

#include <array>

namespace hb {
namespace {

// The colours of the PC's colour text modes.
constexpr std::array<std::uint32_t, 16> kPcRgb = {
    0x000000, 0x0000AA, 0x00AA00, 0x00AAAA, 0xAA0000, 0xAA00AA, 0xAA5500, 0xAAAAAA,
    0x555555, 0x5555FF, 0x55FF55, 0x55FFFF, 0xFF5555, 0xFF55FF, 0xFFFF55, 0xFFFFFF};

constexpr int red(std::uint32_t rgb) { return static_cast<int>((rgb >> 16) & 0xFF); }
constexpr int green(std::uint32_t rgb) { return static_cast<int>((rgb >> 8) & 0xFF); }
constexpr int blue(std::uint32_t rgb) { return static_cast<int>(rgb & 0xFF); }

// The squared distance ranks candidates as well as the true one would, and stays in whole numbers.
constexpr int distance(std::uint32_t a, std::uint32_t b) {
  const int dr = red(a) - red(b), dg = green(a) - green(b), db = blue(a) - blue(b);
  return dr * dr + dg * dg + db * db;
}

// Colour n of the xterm palette from 16 up: a 6x6x6 cube, then 24 greys.
constexpr std::uint32_t xtermRgb(int n) {
  if (n >= 232) {
    const auto g = static_cast<std::uint32_t>(8 + 10 * (n - 232));
    return g << 16 | g << 8 | g;
  }
  constexpr std::array<std::uint32_t, 6> level = {0, 95, 135, 175, 215, 255};
  const int i = n - 16;
  return level[static_cast<std::size_t>(i / 36)] << 16 | level[static_cast<std::size_t>(i / 6 % 6)] << 8 |
         level[static_cast<std::size_t>(i % 6)];
}

// Only 16-255 are used: 0-15 follow the user's theme, which may be anything.
constexpr int nearestXterm(std::uint32_t rgb) {
  // Starts at 16, the cube's black; the strict comparison keeps the lower number on a tie.
  int best = 16;
  for (int n = 17; n < 256; ++n)
    if (distance(xtermRgb(n), rgb) < distance(xtermRgb(best), rgb)) best = n;
  return best;
}

constexpr std::array<int, 16> kXterm256 = [] {
  std::array<int, 16> t{};
  for (std::size_t i = 0; i < 16; ++i) t[i] = nearestXterm(kPcRgb[i]);
  return t;
}();
// Brown is 170, 85, 0; the nearest cube levels are 175, 95, 0, at steps 3, 1, 0, so 16 + 108 + 6 =
// 130.
static_assert(kXterm256[6] == 130, "brown must stay brown, not dark yellow");
// Light grey, 170 in each channel, is nearer to grey 248 (8 + 10 * 16 = 168) than to the cube's
// 175.
static_assert(kXterm256[7] == 248);

// Rec. 709 luma, 0-255.
constexpr int luma(int pc) {
  const std::uint32_t c = kPcRgb[static_cast<std::size_t>(pc)];
  return (2126 * red(c) + 7152 * green(c) + 722 * blue(c)) / 10000;
}

// Of the backgrounds 0-7 only cyan (luma 133) and light grey (170) count as light; green stops at
// 121.
constexpr bool isLight(int pc) { return luma(pc) >= 128; }

// The terminal colour number of PC colour pc at this depth.
int terminalColour(int pc, ColourDepth depth) {
  switch (depth) {
    case ColourDepth::Mono: return 0;
    // The mask drops the bright bit, as only 0-7 exist here; styleFor gives it back to foregrounds
    // as bold.
    case ColourDepth::Eight: return ansiFromPc(pc & 7);
    case ColourDepth::Sixteen: return ansiFromPc(pc);
    case ColourDepth::Palette256: return xterm256FromPc(pc);
    case ColourDepth::Direct: return static_cast<int>(rgbFromPc(pc));
  }
  return 0;
}

}  // namespace

ColourDepth colourDepthFor(int colours) {
  if (colours >= 0x1000000) return ColourDepth::Direct;
  if (colours >= 256) return ColourDepth::Palette256;
  if (colours >= 16) return ColourDepth::Sixteen;
  if (colours >= 8) return ColourDepth::Eight;
  return ColourDepth::Mono;
}

// Bits 1 and 3 stay, bits 0 and 2 change places: brown 6 (0110) becomes 3 (0011).
int ansiFromPc(int pc) { return (pc & 0x0A) | ((pc & 1) << 2) | ((pc >> 2) & 1); }
int xterm256FromPc(int pc) { return kXterm256[static_cast<std::size_t>(pc & 0x0F)]; }
std::uint32_t rgbFromPc(int pc) { return kPcRgb[static_cast<std::size_t>(pc & 0x0F)]; }

CellStyle styleFor(Attribute attribute, ColourDepth depth) {
  // Attribute 0x9E, for example, is foreground 14 on background 1, blinking.
  const int fg = attribute & 0x0F;
  const int bg = (attribute >> 4) & 0x07;
  CellStyle s;
  s.blink = (attribute & 0x80) != 0;
  if (depth == ColourDepth::Mono) {
    s.reverse = isLight(bg);
    s.bold = fg > 8;  // dark grey is the dim one of the bright half
    s.hidden = fg == bg;
    return s;
  }
  s.fg = terminalColour(fg, depth);
  s.bg = terminalColour(bg, depth);
  s.bold = depth == ColourDepth::Eight && fg >= 8;
  return s;
}

CellStyle borderStyle(int colour, ColourDepth depth) {
  CellStyle s;
  if (depth == ColourDepth::Mono) {
    s.reverse = isLight(colour & 0x0F);
    return s;
  }
  s.bg = terminalColour(colour & 0x0F, depth);
  s.fg = s.bg;  // the border holds only blanks: one pair per border colour
  return s;
}

}  // namespace hb
