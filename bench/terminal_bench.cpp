// What a screen costs the terminal: a screen image loaded and shown through
// the real terminal backend in a pseudo-terminal, counting the bytes that
// reach the terminal against the cells that changed.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <pty.h>
#include <unistd.h>

#include <cerrno>
#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

#include "console/console.h"
#include "forms/conventions.h"
#include "console/cp437.h"
#include "screens/screen_image.h"
#include "terminal/terminal_backend.h"

namespace hb::bench {
namespace {

// A common terminal type with 256 colours in a UTF-8 locale, as the program
// mostly meets, so that the figures do not depend on the terminal and the
// locale the benchmarks are started from.
constexpr const char* kTerminalType = "xterm-256color";
constexpr const char* kLocale = "C.UTF-8";

// Two screens the program goes between: the main menu and the expense
// amounts form.
constexpr std::string_view kMenuScreen = "VELM.002";
constexpr std::string_view kFormScreen = "VELMEXP.ENT";

// An amount field of the expense form, written with one amount and another.
constexpr Position kAmountField{9, 23};
constexpr double kAmounts[] = {12.34, 567.89};

// Standard input and output are a pseudo-terminal while it lives, with the
// terminal backend running on them; the bytes the backend sends are read
// back from the master side.
class PseudoTerminal {
 public:
  PseudoTerminal() {
    winsize size{};
    size.ws_row = kRows;
    size.ws_col = kCols;
    if (::openpty(&master_, &slave_, nullptr, nullptr, &size) != 0) throw std::runtime_error("openpty failed");
    ::fcntl(master_, F_SETFL, ::fcntl(master_, F_GETFL) | O_NONBLOCK);
    std::fflush(stdout);
    savedIn_ = ::dup(STDIN_FILENO);
    savedOut_ = ::dup(STDOUT_FILENO);
    ::dup2(slave_, STDIN_FILENO);
    ::dup2(slave_, STDOUT_FILENO);
    if (const char* term = std::getenv("TERM")) savedTerm_ = term;
    ::setenv("TERM", kTerminalType, 1);
    savedLocale_ = std::setlocale(LC_ALL, nullptr);
    if (!std::setlocale(LC_ALL, kLocale)) throw std::runtime_error(std::string("no locale ") + kLocale);
  }

  ~PseudoTerminal() {
    std::fflush(stdout);
    drain();
    ::dup2(savedIn_, STDIN_FILENO);
    ::dup2(savedOut_, STDOUT_FILENO);
    for (int fd : {savedIn_, savedOut_, slave_, master_}) ::close(fd);
    if (savedTerm_) ::setenv("TERM", savedTerm_->c_str(), 1);
    else ::unsetenv("TERM");
    std::setlocale(LC_ALL, savedLocale_.c_str());
  }

  PseudoTerminal(const PseudoTerminal&) = delete;
  PseudoTerminal& operator=(const PseudoTerminal&) = delete;

  // The bytes the terminal has received since the last call. A read of the
  // master waits for what the slave side has written, so nothing written
  // before the call is missed.
  std::size_t drain() {
    std::size_t total = 0;
    char bytes[4096];
    for (;;) {
      const ssize_t got = ::read(master_, bytes, sizeof bytes);
      if (got > 0) {
        total += static_cast<std::size_t>(got);
        continue;
      }
      if (got < 0 && errno == EINTR) continue;
      return total;
    }
  }

 private:
  int master_ = -1;
  int slave_ = -1;
  int savedIn_ = -1;
  int savedOut_ = -1;
  std::optional<std::string> savedTerm_;
  std::string savedLocale_;
};

// The cells that differ between two pages, and the UTF-8 bytes of their
// glyphs: what a terminal must be sent at the least, with no cursor motion
// and no colours.
struct Change {
  int cells = 0;
  int glyphBytes = 0;
};

int utf8Length(char32_t c) { return c < 0x80 ? 1 : c < 0x800 ? 2 : c < 0x10000 ? 3 : 4; }

Change changeBetween(const Page& a, const Page& b) {
  Change change;
  for (std::size_t i = 0; i < a.cells.size(); ++i) {
    if (a.cells[i] == b.cells[i]) continue;
    ++change.cells;
    change.glyphBytes += utf8Length(cp437ToUnicode(b.cells[i].ch));
  }
  return change;
}

Page pageOf(const ScreenLibrary& screens, std::string_view name) {
  Page page;
  placeScreenImage(page, screens.load(name), Placement::PageStart);
  return page;
}

void reportBytes(benchmark::State& state, std::size_t bytes, std::size_t shows, Change change) {
  const double perShow = static_cast<double>(bytes) / static_cast<double>(shows);
  state.counters["bytes"] = perShow;
  state.counters["cells_changed"] = change.cells;
  state.counters["glyph_bytes"] = change.glyphBytes;
  state.counters["bytes_per_glyph_byte"] = perShow / change.glyphBytes;
}

// The menu and the form in turn, each loaded from its image file and shown
// as the console shows a page: what going from one screen to the next costs.
// The bytes are those of the changes from the menu to the form, whose cells
// are counted; the way back sends a few bytes more or less.
void fullScreenChange(benchmark::State& state) {
  const ScreenLibrary screens({HOMEBOOKS_BUILT_SCREENS});
  const Change change = changeBetween(pageOf(screens, kMenuScreen), pageOf(screens, kFormScreen));
  PseudoTerminal pty;
  std::size_t bytes = 0, shows = 0;
  {
    TerminalBackend terminal(SoundMode::Bell);
    Console console(terminal);
    placeScreenImage(console.page(), screens.load(kMenuScreen), Placement::PageStart);
    console.flush();
    pty.drain();
    for (auto _ : state) {
      const bool toForm = shows % 2 == 0;
      placeScreenImage(console.page(), screens.load(toForm ? kFormScreen : kMenuScreen), Placement::PageStart);
      console.flush();
      const std::size_t sent = pty.drain();
      if (toForm) bytes += sent;
      ++shows;
    }
  }
  reportBytes(state, bytes, (shows + 1) / 2, change);
}

// One amount printed into its field of the form, as a correction prints it,
// and shown.
void fieldUpdate(benchmark::State& state) {
  const ScreenLibrary screens({HOMEBOOKS_BUILT_SCREENS});
  PseudoTerminal pty;
  std::size_t bytes = 0, shows = 0;
  Change change;
  {
    TerminalBackend terminal(SoundMode::Bell);
    Console console(terminal);
    placeScreenImage(console.page(), screens.load(kFormScreen), Placement::PageStart);
    printAt(console, kAmountField, colour::kAmount, formatMoney(kAmounts[1], MoneyMask::Amount));
    console.flush();
    pty.drain();
    const Page before = console.page();
    for (auto _ : state) {
      printAt(console, kAmountField, colour::kAmount, formatMoney(kAmounts[shows % 2], MoneyMask::Amount));
      console.flush();
      bytes += pty.drain();
      ++shows;
    }
    printAt(console, kAmountField, colour::kAmount, formatMoney(kAmounts[0], MoneyMask::Amount));
    change = changeBetween(before, console.page());
  }
  reportBytes(state, bytes, shows, change);
}

BENCHMARK(fullScreenChange)->Name("screen/full_change")->Unit(benchmark::kMicrosecond);
BENCHMARK(fieldUpdate)->Name("screen/field_update")->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace hb::bench
