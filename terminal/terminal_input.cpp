#define NCURSES_WIDECHAR 1
#include "terminal/terminal_input.h"

#include <curses.h>

#include <cstdio>
#include <utility>

#include "terminal/terminal_type.h"

namespace hb {
namespace {

// Key codes past curses' own for the terminal's paste marks.
constexpr int kPasteBegins = KEY_MAX + 1;
constexpr int kPasteEnds = KEY_MAX + 2;

std::optional<Key> functionKey(wint_t code) {
  if (code >= static_cast<wint_t>(KEY_F(1)) && code <= static_cast<wint_t>(KEY_F(10)))
    return Key::extended(static_cast<char>(scan::kF1 + (code - KEY_F(1))));
  switch (code) {
    case KEY_LEFT: return Key::extended(scan::kLeft);
    case KEY_RIGHT: return Key::extended(scan::kRight);
    case KEY_UP: return Key::extended(scan::kUp);
    case KEY_DOWN: return Key::extended(scan::kDown);
    case KEY_HOME: case KEY_A1: return Key::extended(scan::kHome);
    case KEY_END: case KEY_C1: return Key::extended(scan::kEnd);
    case KEY_PPAGE: case KEY_A3: return Key::extended(scan::kPageUp);
    case KEY_NPAGE: case KEY_C3: return Key::extended(scan::kPageDown);
    case KEY_IC: return Key::extended(scan::kInsert);
    case KEY_DC: return Key::extended(scan::kDelete);
    case KEY_ENTER: return Key::character(kEnter);
    case KEY_BACKSPACE: return Key::character(kBackspace);
    default: return std::nullopt;  // KEY_RESIZE among them: SIGWINCH does that work
  }
}

}  // namespace

void TerminalInput::start() {
  const std::string begins = terminfoString("PS");
  const std::string ends = terminfoString("PE");
  const std::string on = terminfoString("BE");
  if (begins.empty() || ends.empty() || on.empty()) return;
  define_key(begins.c_str(), kPasteBegins);
  define_key(ends.c_str(), kPasteEnds);
  marksOff_ = terminfoString("BD");
  std::fputs(on.c_str(), stdout);
  std::fflush(stdout);
}

void TerminalInput::drain() {
  wint_t ch = 0;
  for (int status; (status = wget_wch(stdscr, &ch)) != ERR;) {
    std::optional<Key> key;
    if (status != KEY_CODE_YES) key = characterKey(static_cast<char32_t>(ch));
    else if (ch == kPasteBegins) typeAhead_.pasteBegins();
    else if (ch == kPasteEnds) typeAhead_.pasteEnds();
    else key = functionKey(ch);
    // A paste past the type-ahead gets one bell, as the PC gave.
    if (key && typeAhead_.take(std::move(*key))) ::beep();
  }
}

}  // namespace hb
