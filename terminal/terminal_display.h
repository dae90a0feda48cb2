// The page on the terminal's screen, drawn with curses: each code in a glyph
// the terminal can show, each attribute in its colours, the border colour
// around the page, the caret, and the notice when the terminal is too
// small. Only what changed since the last page is sent. Curses must be
// running while one lives.
//
//   TerminalDisplay::start          colours and glyphs for this terminal
//   TerminalDisplay::show           the page and the caret
//   TerminalDisplay::fitToTerminal  the terminal's size, read again
//   TerminalDisplay::afterResize    the size read again and all sent again
#pragma once

#include <array>

#include "console/backend.h"
#include "console/page.h"
#include "terminal/terminal_colours.h"
#include "terminal/terminal_pairs.h"

namespace hb {

class TerminalDisplay {
 public:
  void start();
  void show(const Page& page, Caret caret);
  void fitToTerminal();
  void afterResize();

  // What a code shows as: one character, perhaps of the terminal's
  // line-drawing set.
  struct Glyph {
    wchar_t ch = L' ';
    bool lineDrawing = false;
  };

 private:
  void draw(bool repaint);
  void drawNotice();
  void paintBorder(int top, int left, int visibleRows);
  void placeCursor(int y, int x, bool visible, bool& changed);
  void showCursor(bool visible);
  // The colour pair of the style, defined when new; 0 in Mono.
  short pairFor(const CellStyle& style);

  ColourDepth depth_ = ColourDepth::Mono;
  std::array<Glyph, 256> glyphs_{};
  ColourPairs pairs_;

  // The last page the program showed, drawn again after a resize.
  Page page_{};
  Caret caret_{};
  bool havePage_ = false;

  // What the terminal shows now.
  std::array<Cell, kCells> drawn_{};
  int drawnBorder_ = -1;
  bool pageDrawn_ = false;
  bool noticeDrawn_ = false;
  int rows_ = 0;
  int cols_ = 0;
  int cursorY_ = -1;
  int cursorX_ = -1;
  bool cursorVisible_ = true;
};

}  // namespace hb
