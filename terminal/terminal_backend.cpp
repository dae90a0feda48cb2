#define NCURSES_WIDECHAR 1
#include "terminal/terminal_backend.h"

#include <curses.h>
#include <langinfo.h>
#include <poll.h>
#include <strings.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <cwchar>
#include <deque>
#include <map>
#include <set>
#include <string>
#include <system_error>
#include <utility>
#include <vector>

#include "console/cp437.h"
#include "terminal/terminal_colours.h"
#include "terminal/terminal_glyphs.h"
#include "terminal/terminal_signals.h"
#include "terminal/terminal_type.h"

namespace hb {
namespace {

// Row 25 of the page is decorative, so a terminal of 24 rows still runs the
// program, with that row cut.
constexpr int kMinRows = kRows - 1;
// Long enough for an escape sequence to arrive in one piece over ssh, short
// enough that Esc feels immediate.
constexpr int kEscapeDelayMs = 25;
constexpr std::chrono::milliseconds kBeepLength{250};
// The PC kept at most 15 keys typed ahead and dropped the rest. A paste is
// held to that, so that thousands of pasted keys at a menu, each refused
// with a chirp and a beep, cannot keep the program busy for an hour.
constexpr int kTypeAheadKeys = 15;
// Key codes past curses' own for the terminal's paste brackets.
constexpr int kPasteBegins = KEY_MAX + 1;
constexpr int kPasteEnds = KEY_MAX + 2;

bool localeIsUtf8() {
  const char* codeset = nl_langinfo(CODESET);
  return strcasecmp(codeset, "UTF-8") == 0 || strcasecmp(codeset, "utf8") == 0;
}

// A capability string without its padding ("$<5>"), which only curses'
// output routines understand.
std::string capability(const char* name) {
  const char* value = tigetstr(name);
  if (value == nullptr || value == reinterpret_cast<const char*>(-1)) return {};
  std::string out;
  for (const char* p = value; *p != '\0'; ++p) {
    if (p[0] == '$' && p[1] == '<') {
      const char* end = std::strchr(p, '>');
      if (end != nullptr) {
        p = end;
        continue;
      }
    }
    out += *p;
  }
  return out;
}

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

// What a code shows as: one character, with A_ALTCHARSET for the terminal's
// line-drawing set.
struct Glyph {
  wchar_t ch = L' ';
  attr_t attrs = A_NORMAL;
};

Glyph fallback(std::uint8_t code) {
  const FallbackGlyph f = fallbackGlyph(code);
  if (const cchar_t* line = lineGlyph(f.line)) {
    wchar_t text[CCHARW_MAX + 1] = {};
    attr_t attrs = A_NORMAL;
    short pair = 0;
    if (getcchar(line, text, &attrs, &pair, nullptr) == OK && text[0] != L'\0') return {text[0], attrs & A_ALTCHARSET};
  }
  return {static_cast<wchar_t>(static_cast<unsigned char>(f.ascii)), A_NORMAL};
}

std::array<Glyph, 256> glyphTable(bool utf8) {
  std::array<Glyph, 256> table{};
  for (int c = 0; c < 256; ++c) {
    const auto code = static_cast<std::uint8_t>(c);
    const auto unicode = static_cast<wchar_t>(cp437ToUnicode(code));
    // A glyph the locale does not know as one column wide would shift the
    // rest of its row.
    if (utf8 && wcwidth(unicode) == 1) table[code] = {unicode, A_NORMAL};
    else table[code] = fallback(code);
  }
  return table;
}

std::optional<Key> extendedKey(wint_t code) {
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

std::optional<Key> characterKey(wint_t ch) {
  if (ch == L'\r' || ch == L'\n') return Key::character(kEnter);
  if (ch == 0x08 || ch == 0x7F) return Key::character(kBackspace);
  if (ch < 0x80) return Key::character(static_cast<char>(ch));
  if (auto code = unicodeToCp437(static_cast<char32_t>(ch))) return Key::character(static_cast<char>(*code));
  return std::nullopt;
}

// The notice in lines no wider than the terminal: whole phrases where they
// fit, else broken at blanks.
std::vector<std::string> noticeLines(int rows, int cols) {
  const std::string phrases[] = {
      "homebooks needs a terminal of at least " + std::to_string(kCols) + "x" + std::to_string(kMinRows) + ";",
      "this one is " + std::to_string(cols) + "x" + std::to_string(rows) + ".", "Please enlarge it."};
  std::vector<std::string> lines(1);
  auto add = [&](const std::string& piece) {
    std::string& line = lines.back();
    if (line.empty()) line = piece;
    else if (static_cast<int>(line.size() + 1 + piece.size()) <= cols) line += " " + piece;
    else lines.push_back(piece);
  };
  for (const std::string& phrase : phrases) {
    if (static_cast<int>(phrase.size()) <= cols) {
      add(phrase);
      continue;
    }
    for (std::size_t pos = 0; pos < phrase.size();) {
      std::size_t end = std::min(phrase.find(' ', pos), phrase.size());
      add(phrase.substr(pos, end - pos));
      pos = end + 1;
    }
  }
  return lines;
}

// Ctrl-S would stop the terminal's output until Ctrl-Q, so the page would
// seem to hang; with flow control off both reach the program, which ignores
// them like the other control keys. Curses keeps the modes for its own
// returns to the program (after a suspend, say).
void passFlowControlKeys() {
  termios modes{};
  if (tcgetattr(STDIN_FILENO, &modes) != 0) return;
  modes.c_iflag &= ~static_cast<tcflag_t>(IXON);
  tcsetattr(STDIN_FILENO, TCSANOW, &modes);
  def_prog_mode();
}

}  // namespace

struct TerminalBackend::State {
  SCREEN* screen = nullptr;
  termios modes{};
  bool active = false;

  ColourDepth depth = ColourDepth::Mono;
  std::array<Glyph, 256> glyphs{};
  // Colour pairs are allocated as the page needs them: some terminals have
  // only 64.
  std::map<std::pair<int, int>, short> pairs;
  std::vector<short> freePairs;
  int pairLimit = 0;
  short nextPair = 1;

  std::deque<Key> keys;
  // Terminals that can mark a paste are asked to (terminfo BE/BD, PS/PE).
  std::string pasteMarksOn;
  std::string pasteMarksOff;
  bool inPaste = false;
  int pastedKeys = 0;
  bool pasteCut = false;

  // The last page the program showed, drawn again after a resize.
  Page page{};
  Caret caret{};
  bool havePage = false;

  // What the terminal shows now.
  std::array<Cell, kCells> drawn{};
  int drawnBorder = -1;
  bool pageDrawn = false;
  bool noticeDrawn = false;
  int rows = 0;
  int cols = 0;
  int cursorY = -1;
  int cursorX = -1;
  bool cursorVisible = true;

  void setUp();
  std::string leaveSequence() const;

  short pairFor(int fg, int bg);
  void reclaimPairs();
  cchar_t render(const CellStyle& style, Glyph glyph);
  cchar_t render(Cell cell);

  void draw(bool repaint);
  void drawNotice();
  void paintBorder(int top, int left, int visibleRows);
  void placeCursor(int y, int x, bool visible, bool& changed);
  void fitToTerminal();

  void serviceEvents();
  void markPastes();
  void drainInput();
  void takeKey(std::optional<Key> key);
  void sleepFor(std::chrono::nanoseconds duration);
};

void TerminalBackend::State::setUp() {
  cbreak();  // ^C stays SIGINT
  noecho();
  nonl();
  passFlowControlKeys();
  intrflush(stdscr, FALSE);
  keypad(stdscr, TRUE);
  nodelay(stdscr, TRUE);
  noqiflush();
  // ncurses stops an update half-way when input is waiting; with keys
  // queued while the program was busy the page would stay half drawn.
  typeahead(-1);
  set_escdelay(kEscapeDelayMs);
  leaveok(stdscr, FALSE);
  scrollok(stdscr, FALSE);
  curs_set(0);
  cursorVisible = false;

  if (has_colors() && start_color() == OK) {
    // Only pair 0, used for the too-small notice, is left to the user's
    // theme; curses then also resets to the theme's colours after updates.
    use_default_colors();
    depth = colourDepthFor(COLORS);
    pairLimit = std::min(COLOR_PAIRS - 1, 32766);
  }
  glyphs = glyphTable(localeIsUtf8());
  markPastes();
  fitToTerminal();
}

void TerminalBackend::State::markPastes() {
  const std::string begins = capability("PS");
  const std::string ends = capability("PE");
  const std::string on = capability("BE");
  if (begins.empty() || ends.empty() || on.empty()) return;
  define_key(begins.c_str(), kPasteBegins);
  define_key(ends.c_str(), kPasteEnds);
  pasteMarksOn = on;
  pasteMarksOff = capability("BD");
  std::fputs(pasteMarksOn.c_str(), stdout);
  std::fflush(stdout);
}

std::string TerminalBackend::State::leaveSequence() const {
  return pasteMarksOff + capability("sgr0") + capability("rmkx") + capability("cnorm") + capability("rmcup");
}

void TerminalBackend::State::reclaimPairs() {
  std::set<std::pair<int, int>> inUse;
  for (const Cell& cell : page.cells) {
    const CellStyle style = styleFor(cell.attr, depth);
    inUse.insert({style.fg, style.bg});
  }
  const CellStyle border = borderStyle(page.border, depth);
  inUse.insert({border.fg, border.bg});
  for (auto it = pairs.begin(); it != pairs.end();) {
    if (inUse.count(it->first) != 0) {
      ++it;
      continue;
    }
    freePairs.push_back(it->second);
    it = pairs.erase(it);
  }
}

short TerminalBackend::State::pairFor(int fg, int bg) {
  if (auto it = pairs.find({fg, bg}); it != pairs.end()) return it->second;
  if (freePairs.empty() && nextPair > pairLimit) reclaimPairs();
  short pair = 0;
  if (!freePairs.empty()) {
    pair = freePairs.back();
    freePairs.pop_back();
  } else if (nextPair <= pairLimit) {
    pair = nextPair++;
  } else {
    return 0;  // more colour combinations on one page than pairs: default colours
  }
  init_extended_pair(pair, fg, bg);
  pairs[{fg, bg}] = pair;
  return pair;
}

cchar_t TerminalBackend::State::render(const CellStyle& style, Glyph glyph) {
  attr_t attrs = glyph.attrs;
  if (style.bold) attrs |= A_BOLD;
  if (style.blink) attrs |= A_BLINK;
  if (style.reverse) attrs |= A_REVERSE;
  const short pair = depth == ColourDepth::Mono ? 0 : pairFor(style.fg, style.bg);
  const wchar_t text[2] = {glyph.ch, L'\0'};
  cchar_t out{};
  setcchar(&out, text, attrs, pair, nullptr);
  return out;
}

cchar_t TerminalBackend::State::render(Cell cell) {
  const CellStyle style = styleFor(cell.attr, depth);
  return render(style, style.hidden ? Glyph{} : glyphs[cell.ch]);
}

void TerminalBackend::State::paintBorder(int top, int left, int visibleRows) {
  const cchar_t blank = render(borderStyle(page.border, depth), Glyph{});
  const std::vector<cchar_t> line(static_cast<std::size_t>(cols), blank);
  for (int y = 0; y < rows; ++y) {
    if (y >= top && y < top + visibleRows) {
      if (left > 0) mvwadd_wchnstr(stdscr, y, 0, line.data(), left);
      if (cols > left + kCols) mvwadd_wchnstr(stdscr, y, left + kCols, line.data(), cols - left - kCols);
    } else {
      mvwadd_wchnstr(stdscr, y, 0, line.data(), cols);
    }
  }
}

void TerminalBackend::State::placeCursor(int y, int x, bool visible, bool& changed) {
  if (visible != cursorVisible) {
    curs_set(visible ? 1 : 0);
    cursorVisible = visible;
  }
  if (y != cursorY || x != cursorX) {
    wmove(stdscr, y, x);
    cursorY = y;
    cursorX = x;
    changed = true;
  }
}

void TerminalBackend::State::draw(bool repaint) {
  if (rows < kMinRows || cols < kCols) {
    drawNotice();
    return;
  }
  const int top = std::max(0, (rows - kRows) / 2);
  const int left = (cols - kCols) / 2;
  const int visibleRows = std::min(kRows, rows);
  const bool full = repaint || !pageDrawn || page.border != drawnBorder;
  bool changed = full;
  if (full) {
    werase(stdscr);
    paintBorder(top, left, visibleRows);
  }

  std::vector<cchar_t> run;
  for (int row = 0; row < visibleRows; ++row) {
    for (int col = 0; col < kCols;) {
      const auto at = static_cast<std::size_t>(row * kCols + col);
      if (!full && page.cells[at] == drawn[at]) {
        ++col;
        continue;
      }
      const int start = col;
      run.clear();
      for (; col < kCols; ++col) {
        const auto i = static_cast<std::size_t>(row * kCols + col);
        if (!full && page.cells[i] == drawn[i]) break;
        run.push_back(render(page.cells[i]));
        drawn[i] = page.cells[i];
      }
      mvwadd_wchnstr(stdscr, top + row, left + start, run.data(), static_cast<int>(run.size()));
      changed = true;
    }
  }
  drawnBorder = page.border;
  pageDrawn = true;
  noticeDrawn = false;

  const Position at = caret.at;
  const bool caretOnScreen = caret.visible && at.row <= visibleRows;
  if (changed) cursorY = -1;  // adding cells moved curses' cursor
  placeCursor(top + at.row - 1, left + at.col - 1, caretOnScreen, changed);
  if (!changed) return;  // nothing to send: an idle program writes nothing
  wnoutrefresh(stdscr);
  doupdate();
}

void TerminalBackend::State::drawNotice() {
  if (noticeDrawn) return;
  werase(stdscr);
  int y = 0;
  for (const std::string& line : noticeLines(rows, cols))
    if (y < rows) mvwaddnstr(stdscr, y++, 0, line.c_str(), cols);
  if (cursorVisible) {
    curs_set(0);
    cursorVisible = false;
  }
  cursorY = cursorX = -1;
  wnoutrefresh(stdscr);
  doupdate();
  noticeDrawn = true;
  pageDrawn = false;
}

// Curses learns the size at start; after that, and after every SIGWINCH, it
// is read from the terminal itself.
void TerminalBackend::State::fitToTerminal() {
  winsize size{};
  if (ioctl(STDOUT_FILENO, TIOCGWINSZ, &size) == 0 && size.ws_row > 0 && size.ws_col > 0)
    resizeterm(size.ws_row, size.ws_col);
  getmaxyx(stdscr, rows, cols);
  pageDrawn = false;
  noticeDrawn = false;
}

void TerminalBackend::State::serviceEvents() {
  terminal_signals::drainWake();
  if (terminal_signals::takeResize()) {
    fitToTerminal();
    // The terminal may have reflowed what it showed: clear and send it all.
    clearok(curscr, TRUE);
    if (havePage) draw(true);
  }
  if (const int signo = terminal_signals::termination()) throw Interrupted(signo);
}

void TerminalBackend::State::drainInput() {
  wint_t ch = 0;
  for (int status; (status = wget_wch(stdscr, &ch)) != ERR;) {
    if (status != KEY_CODE_YES) {
      takeKey(characterKey(ch));
    } else if (ch == kPasteBegins) {
      inPaste = true;
      pastedKeys = 0;
      pasteCut = false;
    } else if (ch == kPasteEnds) {
      inPaste = false;
    } else {
      takeKey(extendedKey(ch));
    }
  }
}

// Keys of a paste past the type-ahead are dropped, with one bell as the PC
// gave when its keyboard buffer was full.
void TerminalBackend::State::takeKey(std::optional<Key> key) {
  if (!key) return;
  if (inPaste && pastedKeys == kTypeAheadKeys) {
    if (!pasteCut) ::beep();
    pasteCut = true;
    return;
  }
  if (inPaste) ++pastedKeys;
  keys.push_back(std::move(*key));
}

void TerminalBackend::State::sleepFor(std::chrono::nanoseconds duration) {
  using Clock = std::chrono::steady_clock;
  const auto deadline = Clock::now() + duration;
  for (;;) {
    serviceEvents();
    const auto left = deadline - Clock::now();
    if (left <= std::chrono::nanoseconds::zero()) return;
    const auto seconds = std::chrono::duration_cast<std::chrono::seconds>(left);
    const timespec timeout{static_cast<time_t>(seconds.count()),
                           static_cast<long>(std::chrono::nanoseconds(left - seconds).count())};
    pollfd wake{terminal_signals::wakeFd(), POLLIN, 0};
    ppoll(&wake, 1, &timeout, nullptr);
  }
}

TerminalBackend::TerminalBackend() : state_(std::make_unique<State>()) {
  if (!isatty(STDIN_FILENO)) throw TerminalUnavailable("standard input is not a terminal");
  if (!isatty(STDOUT_FILENO)) throw TerminalUnavailable("standard output is not a terminal");
  const char* term = std::getenv("TERM");
  if (term == nullptr || *term == '\0')
    throw TerminalUnavailable("TERM is not set, so the type of the terminal is unknown");
  if (auto problem = terminalTypeProblem(term)) throw TerminalUnavailable(*problem);

  State& s = *state_;
  if (tcgetattr(STDIN_FILENO, &s.modes) != 0)
    throw TerminalUnavailable(std::string("the terminal's modes cannot be read: ") + std::strerror(errno));
  // Before curses starts, so that it leaves these signals to us.
  terminal_signals::install();
  s.screen = newterm(term, stdout, stdin);
  if (s.screen == nullptr) {
    terminal_signals::uninstall();
    throw TerminalUnavailable(std::string("curses cannot start on the terminal type \"") + term + "\"");
  }
  s.active = true;
  try {
    s.setUp();
    terminal_signals::arm(s.modes, s.leaveSequence());
  } catch (...) {
    restore();
    throw;
  }
}

TerminalBackend::~TerminalBackend() { restore(); }

void TerminalBackend::restore() {
  if (!state_ || !state_->active) return;
  State& s = *state_;
  s.active = false;
  curs_set(1);
  std::fputs(s.pasteMarksOff.c_str(), stdout);
  std::fflush(stdout);
  endwin();
  delscreen(s.screen);
  s.screen = nullptr;
  tcsetattr(STDIN_FILENO, TCSADRAIN, &s.modes);
  terminal_signals::uninstall();
}

void TerminalBackend::show(const Page& page, Caret caret) {
  State& s = *state_;
  if (!s.active) return;
  s.page = page;
  s.caret = caret;
  s.havePage = true;
  s.draw(false);
}

std::optional<Key> TerminalBackend::readKey(bool wait) {
  State& s = *state_;
  if (!s.active) throw std::logic_error("the terminal has been restored");
  for (;;) {
    s.serviceEvents();
    s.drainInput();
    if (!s.keys.empty()) {
      Key key = std::move(s.keys.front());
      s.keys.pop_front();
      return key;
    }
    if (!wait) return std::nullopt;
    // Blocks until a key or a signal: an idle program wakes for nothing.
    pollfd fds[2] = {{STDIN_FILENO, POLLIN, 0}, {terminal_signals::wakeFd(), POLLIN, 0}};
    if (poll(fds, 2, -1) < 0 && errno != EINTR) throw std::system_error(errno, std::generic_category(), "poll");
    if ((fds[0].revents & (POLLHUP | POLLERR | POLLNVAL)) != 0) {
      s.drainInput();
      if (s.keys.empty()) throw Interrupted(SIGHUP);  // the terminal went away
    }
  }
}

// The bell, then the quarter second the PC speaker's beep lasted: the
// opening screens stay up only while their beeps sound.
void TerminalBackend::beep() {
  if (state_->active) ::beep();
  state_->sleepFor(kBeepLength);
}

// A terminal has no speaker: the tone is its duration, so that a run of
// tones takes the time it did.
void TerminalBackend::tone(int /*hertz*/, double ticks) {
  if (ticks > 0) state_->sleepFor(std::chrono::nanoseconds(static_cast<long long>(ticks / 18.2 * 1e9)));
}

void TerminalBackend::waitSeconds(int seconds) { state_->sleepFor(std::chrono::seconds(seconds)); }

Date TerminalBackend::today() {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  tzset();
  localtime_r(&now, &local);
  return Date{local.tm_year + 1900, local.tm_mon + 1, local.tm_mday};
}

}  // namespace hb
