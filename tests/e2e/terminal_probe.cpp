// A small program on the real terminal backend, for the end-to-end tests: it
// shows a known page (a double frame, every code page 437 character, the
// colours) and writes each key it reads to a log, one line of hex bytes per
// key. Some keys make it do what the tests need to watch:
//   C  toggles the caret at (6,20)        W  waits a second
//   Z  logs how many bytes showing an unchanged page and a one-cell change write
//   A  aborts   S  crashes with SIGSEGV   Q  quits
#include <sys/syscall.h>
#include <unistd.h>

#include <clocale>
#include <csignal>
#include <cstdio>
#include <fstream>
#include <string>
#include <string_view>

#include "console/page.h"
#include "terminal/terminal_backend.h"

namespace {

using hb::Caret;
using hb::Page;
using hb::Position;

void put(Page& page, Position at, hb::Attribute attr, std::string_view text) {
  for (char c : text) {
    page.at(at) = hb::Cell{static_cast<std::uint8_t>(c), attr};
    ++at.col;
  }
}

Page probePage() {
  Page page;
  page.border = 6;  // brown
  for (auto& cell : page.cells) cell = {' ', 0x1F};
  constexpr hb::Attribute kFrame = 0x1F;  // bright white on blue
  put(page, {1, 1}, kFrame, "\xC9" + std::string(78, '\xCD') + "\xBB");
  for (int row = 2; row < 25; ++row) {
    put(page, {row, 1}, kFrame, "\xBA");
    put(page, {row, 80}, kFrame, "\xBA");
  }
  put(page, {25, 1}, kFrame, "\xC8" + std::string(78, '\xCD') + "\xBC");
  put(page, {2, 3}, kFrame, "terminal probe \x01");
  put(page, {3, 3}, 0x6F, "BROWN");      // bright white on brown
  put(page, {3, 10}, 0x9E, "BLINK");     // blinking yellow on blue
  put(page, {3, 17}, 0x11, "HIDDEN");    // blue on blue
  put(page, {3, 25}, 0x74, "RED ON WHITE");
  // Every code, 32 to a row, on rows 8 to 15.
  for (int code = 0; code < 256; ++code)
    page.at({8 + code / 32, 3 + code % 32}) = hb::Cell{static_cast<std::uint8_t>(code), 0x07};
  put(page, {24, 3}, kFrame, "ROW24");
  put(page, {25, 3}, kFrame, "ROW25");
  return page;
}

std::string hex(const std::string& bytes) {
  std::string out;
  char two[4];
  for (unsigned char b : bytes) {
    std::snprintf(two, sizeof two, "%s%02x", out.empty() ? "" : " ", b);
    out += two;
  }
  return out;
}

// Bytes sent to the terminal so far, counted by write() below.
long long gTerminalBytes = 0;

void logOutputSizes(hb::TerminalBackend& terminal, Page& page, Caret caret, std::ofstream& log) {
  const long long before = gTerminalBytes;
  for (int i = 0; i < 3; ++i) terminal.show(page, caret);
  const long long unchanged = gTerminalBytes - before;
  put(page, {4, 40}, 0x1E, "*");
  terminal.show(page, caret);
  const long long oneCell = gTerminalBytes - before - unchanged;
  log << "unchanged " << unchanged << "\none-cell " << oneCell << std::endl;
}

int run(const char* logPath) {
  hb::TerminalBackend terminal(hb::SoundMode::Bell);
  std::ofstream log(logPath);
  Page page = probePage();
  Caret caret{{6, 20}, false};
  int count = 0;
  for (;;) {
    put(page, {5, 3}, 0x1F, "keys: " + std::to_string(count) + "  ");
    terminal.show(page, caret);
    const hb::Key key = *terminal.readKey(true);
    log << hex(key.code()) << std::endl;
    ++count;
    switch (key.plain()) {
      case 'Q': return 0;
      case 'C': caret.visible = !caret.visible; break;
      case 'W': terminal.waitSeconds(1); break;
      case 'Z': logOutputSizes(terminal, page, caret, log); break;
      case 'A': std::abort();
      case 'S': std::raise(SIGSEGV); break;
      default: break;
    }
  }
}

}  // namespace

// Stands in for the C library's write(), so that the probe counts exactly what
// curses sends to the terminal.
extern "C" ssize_t write(int fd, const void* data, std::size_t size) {
  const auto n = static_cast<ssize_t>(syscall(SYS_write, fd, data, size));
  if (fd == STDOUT_FILENO && n > 0) gTerminalBytes += n;
  return n;
}

int main(int argc, char** argv) {
  std::setlocale(LC_ALL, "");
  if (argc != 2) {
    std::fprintf(stderr, "usage: terminal_probe KEY-LOG\n");
    return 2;
  }
  try {
    return run(argv[1]);
  } catch (const hb::TerminalUnavailable& reason) {
    std::fprintf(stderr, "terminal_probe: %s\n", reason.what());
    return 1;
  } catch (const hb::Interrupted& interrupted) {
    // The backend is gone with the stack: end by the same signal.
    std::signal(interrupted.signal, SIG_DFL);
    std::raise(interrupted.signal);
    return 128 + interrupted.signal;
  }
}
