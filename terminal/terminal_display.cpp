// Draws the page on the terminal through curses and sends only what has changed. start() settles
// the colour depth and the glyph table, and fitToTerminal() takes the size; show() then keeps a
// copy of the page and caret, and draw() compares that copy with the cells last drawn, turns the
// differing runs into curses cells and places the cursor. A resize forgets what was drawn, so that
// the kept page is painted afresh. While the terminal is too small a notice stands in for the
// page.
#define NCURSES_WIDECHAR 1
#include "terminal/terminal_display.h"

#include <curses.h>
#include <langinfo.h>
#include <strings.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <algorithm>
#include <cstddef>
#include <cwchar>
#include <string>
#include <vector>

#include "console/cp437.h"
#include "terminal/terminal_glyphs.h"
#include "terminal/terminal_layout.h"

namespace hb {
namespace {

using Glyph = TerminalDisplay::Glyph;

// Asks the current locale, so setlocale() must have run before; without it the program is in the C
// locale.
bool localeIsUtf8() {
  const char* codeset = nl_langinfo(CODESET);
  return strcasecmp(codeset, "UTF-8") == 0 || strcasecmp(codeset, "utf8") == 0;
}

// The WACS_ names point into a table that curses fills when it starts, so this must not run
// earlier. Null sends fallback() to the ASCII character.
const cchar_t* lineGlyph(LineGlyph glyph) {
  switch (glyph) {
    case LineGlyph::None: break;
    case LineGlyph::HLine: return WACS_HLINE;
    case LineGlyph::VLine: return WACS_VLINE;
    case LineGlyph::ULCorner: return WACS_ULCORNER;
    case LineGlyph::URCorner: return WACS_URCORNER;
    case LineGlyph::LLCorner: return WACS_LLCORNER;
    case LineGlyph::LRCorner: return WACS_LRCORNER;
    case LineGlyph::LTee: return WACS_LTEE;
    case LineGlyph::RTee: return WACS_RTEE;
    case LineGlyph::TTee: return WACS_TTEE;
    case LineGlyph::BTee: return WACS_BTEE;
    case LineGlyph::Plus: return WACS_PLUS;
    case LineGlyph::Board: return WACS_BOARD;
    case LineGlyph::CheckerBoard: return WACS_CKBOARD;
    case LineGlyph::Block: return WACS_BLOCK;
    case LineGlyph::Bullet: return WACS_BULLET;
    case LineGlyph::Diamond: return WACS_DIAMOND;
    case LineGlyph::Degree: return WACS_DEGREE;
    case LineGlyph::PlusMinus: return WACS_PLMINUS;
    case LineGlyph::LessEqual: return WACS_LEQUAL;
    case LineGlyph::GreaterEqual: return WACS_GEQUAL;
    case LineGlyph::Pi: return WACS_PI;
    case LineGlyph::Sterling: return WACS_STERLING;
    case LineGlyph::LeftArrow: return WACS_LARROW;
    case LineGlyph::RightArrow: return WACS_RARROW;
    case LineGlyph::UpArrow: return WACS_UARROW;
    case LineGlyph::DownArrow: return WACS_DARROW;
  }
  return nullptr;
}

// The terminal's line-drawing character where it has the one wanted, else
// the ASCII look-alike.
Glyph fallback(std::uint8_t code) {
  const FallbackGlyph f = fallbackGlyph(code);
  if (const cchar_t* line = lineGlyph(f.line)) {
    wchar_t text[CCHARW_MAX + 1] = {};
    attr_t attrs = A_NORMAL;
    short pair = 0;
    // Only the character and its A_ALTCHARSET bit are kept, since rendered() adds the colour pair
    // and the other attributes cell by cell. Without that bit a line piece could show as the
    // letter that encodes it.
    if (getcchar(line, text, &attrs, &pair, nullptr) == OK && text[0] != L'\0')
      return {text[0], (attrs & A_ALTCHARSET) != 0};
  }
  return {static_cast<wchar_t>(static_cast<unsigned char>(f.ascii)), false};
}

std::array<Glyph, 256> glyphTable(bool utf8) {
  std::array<Glyph, 256> table{};
  for (int c = 0; c < 256; ++c) {
    const auto code = static_cast<std::uint8_t>(c);
    const auto unicode = static_cast<wchar_t>(cp437ToUnicode(code));
    // A glyph the locale does not know as one column wide would shift the
    // rest of its row.
    if (utf8 && wcwidth(unicode) == 1) table[code] = {unicode, false};
    else table[code] = fallback(code);
  }
  return table;
}

cchar_t rendered(const CellStyle& style, Glyph glyph, short pair) {
  attr_t attrs = glyph.lineDrawing ? A_ALTCHARSET : A_NORMAL;
  if (style.bold) attrs |= A_BOLD;
  if (style.blink) attrs |= A_BLINK;
  if (style.reverse) attrs |= A_REVERSE;
  const wchar_t text[2] = {glyph.ch, L'\0'};
  cchar_t out{};
  setcchar(&out, text, attrs, pair, nullptr);
  return out;
}

// Positions count from 1 and cells from 0, row after row: row 2, column 1 is cell kCols.
std::size_t indexOf(Position at) { return static_cast<std::size_t>((at.row - 1) * kCols + (at.col - 1)); }

}  // namespace

void TerminalDisplay::start() {
  showCursor(false);
  if (has_colors() && start_color() == OK) {
    // Only pair 0, used for the too-small notice, is left to the user's
    // theme; curses then also resets to the theme's colours after updates.
    use_default_colors();
    // COLORS and COLOR_PAIRS are set by start_color(), so they are read only after it.
    depth_ = colourDepthFor(COLORS);
    // Pair 0 is taken off the count, and the cap keeps pair numbers within a short: 256 pairs give
    // 255, 65536 give 32766.
    pairs_ = ColourPairs(depth_, std::min(COLOR_PAIRS - 1, 32766));
  }
  glyphs_ = glyphTable(localeIsUtf8());
}

void TerminalDisplay::show(const Page& page, Caret caret) {
  page_ = page;
  caret_ = caret;
  havePage_ = true;
  draw(false);
}

// Curses learns the size at start; after that, and after every SIGWINCH, it
// is read from the terminal itself.
void TerminalDisplay::fitToTerminal() {
  winsize size{};
  // A terminal may report a size of 0 by 0 when it does not know it; the size curses already has
  // then stands.
  if (ioctl(STDOUT_FILENO, TIOCGWINSZ, &size) == 0 && size.ws_row > 0 && size.ws_col > 0)
    resizeterm(size.ws_row, size.ws_col);
  getmaxyx(stdscr, rows_, cols_);
  // With both flags down the next draw() either paints the page in full or writes the notice for
  // the new size.
  pageDrawn_ = false;
  noticeDrawn_ = false;
}

void TerminalDisplay::afterResize() {
  fitToTerminal();
  // The terminal may have reflowed what it showed: clear and send it all.
  clearok(curscr, TRUE);
  if (havePage_) draw(true);
}

short TerminalDisplay::pairFor(const CellStyle& style) {
  if (depth_ == ColourDepth::Mono) return 0;
  const PairChoice choice = pairs_.pairFor(style.fg, style.bg, page_);
  // A new pair must be defined before a cell uses it. The extended call takes int colours, as a
  // Direct colour such as 0xFFFFFF does not fit in a short.
  if (choice.isNew) init_extended_pair(choice.pair, style.fg, style.bg);
  return choice.pair;
}

void TerminalDisplay::showCursor(bool visible) {
  if (visible == cursorVisible_) return;
  curs_set(visible ? 1 : 0);
  cursorVisible_ = visible;
}

void TerminalDisplay::paintBorder(int top, int left, int visibleRows) {
  const CellStyle style = borderStyle(page_.border, depth_);
  const cchar_t blank = rendered(style, Glyph{}, pairFor(style));
  const std::vector<cchar_t> line(static_cast<std::size_t>(cols_), blank);
  for (int y = 0; y < rows_; ++y) {
    if (y >= top && y < top + visibleRows) {
      // With left at 10 and cols_ at kCols + 21, the strips are 10 cells on the left and 11 on the
      // right. Rows above and below the page are filled right across.
      if (left > 0) mvwadd_wchnstr(stdscr, y, 0, line.data(), left);
      if (cols_ > left + kCols) mvwadd_wchnstr(stdscr, y, left + kCols, line.data(), cols_ - left - kCols);
    } else {
      mvwadd_wchnstr(stdscr, y, 0, line.data(), cols_);
    }
  }
}

// Sets changed when the cursor moves but never clears it, so the caller's own changes still count.
// Showing or hiding needs no update, as curs_set() writes to the terminal itself.
void TerminalDisplay::placeCursor(int y, int x, bool visible, bool& changed) {
  showCursor(visible);
  if (y != cursorY_ || x != cursorX_) {
    wmove(stdscr, y, x);
    cursorY_ = y;
    cursorX_ = x;
    changed = true;
  }
}

void TerminalDisplay::draw(bool repaint) {
  const Placement place = placementFor(rows_, cols_);
  if (!place.fits) {
    drawNotice();
    return;
  }
  // A new border colour also needs a full paint: the border is not among the page's cells, so
  // comparing them would miss it.
  const bool full = repaint || !pageDrawn_ || page_.border != drawnBorder_;
  bool changed = full;
  if (full) {
    werase(stdscr);
    paintBorder(place.top, place.left, place.visibleRows);
  }

  std::vector<cchar_t> cells;
  for (const CellRun& run : changedRuns(page_, drawn_, place.visibleRows, full)) {
    cells.clear();
    for (std::size_t i = indexOf(run.at), end = i + static_cast<std::size_t>(run.length); i < end; ++i) {
      const CellStyle style = styleFor(page_.cells[i].attr, depth_);
      // Hidden text becomes a blank: in Mono both colours are gone, and text meant to vanish into
      // its background would be readable.
      const Glyph glyph = style.hidden ? Glyph{} : glyphs_[page_.cells[i].ch];
      cells.push_back(rendered(style, glyph, pairFor(style)));
      drawn_[i] = page_.cells[i];
    }
    // The call does not wrap at the end of a row, so a run has to lie within one row.
    mvwadd_wchnstr(stdscr, place.top + run.at.row - 1, place.left + run.at.col - 1, cells.data(), run.length);
    changed = true;
  }
  drawnBorder_ = page_.border;
  pageDrawn_ = true;
  noticeDrawn_ = false;

  const Position at = caret_.at;
  const bool caretOnScreen = caret_.visible && at.row <= place.visibleRows;
  if (changed) cursorY_ = -1;  // adding cells moved curses' cursor
  placeCursor(place.top + at.row - 1, place.left + at.col - 1, caretOnScreen, changed);
  if (!changed) return;  // nothing to send: an idle program writes nothing
  wnoutrefresh(stdscr);
  doupdate();
}

void TerminalDisplay::drawNotice() {
  // The notice is written once for each size. Pages shown meanwhile are only kept, and the cleared
  // pageDrawn_ has the latest one painted in full when there is room.
  if (noticeDrawn_) return;
  werase(stdscr);
  int y = 0;
  for (const std::string& line : noticeLines(rows_, cols_))
    if (y < rows_) mvwaddnstr(stdscr, y++, 0, line.c_str(), cols_);
  showCursor(false);
  cursorY_ = cursorX_ = -1;
  wnoutrefresh(stdscr);
  doupdate();
  noticeDrawn_ = true;
  pageDrawn_ = false;
}

}  // namespace hb
