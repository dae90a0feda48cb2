// The terminal backend's lifecycle and waits; the drawing is in
// terminal_display, the keys in terminal_input.
//
//   TerminalBackend(sound)   refuses a terminal that cannot run the program,
//                            else takes it over
//   restore                  gives it back as it was
//   readKey                  keys, blocking without spinning
//   beep, tone               sounds on the speaker, which waits as sleepFor does
//   waitSeconds, pause,      waits that keep keys queued and still answer
//   sleepFor                 signals and resizes
//   serviceEvents            a resize redraws, a termination unwinds
#define NCURSES_WIDECHAR 1
#include "terminal/terminal_backend.h"

#include <curses.h>
#include <poll.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>
#include <system_error>
#include <utility>

#include "terminal/terminal_display.h"
#include "terminal/terminal_input.h"
#include "terminal/terminal_signals.h"
#include "terminal/terminal_type.h"

namespace hb {
namespace {

// Ctrl-S would stop the terminal's output until Ctrl-Q, so the page would
// seem to hang; with flow control off both reach the program, which ignores
// them like the other control keys. Ctrl-\ would raise SIGQUIT, ending the
// program with the month being typed lost and a core file among the books;
// with the quit character off it is a key no screen takes. Curses keeps
// the modes for its own returns to the program (after a suspend, say); the
// terminal's own modes come back on every way out.
void passFlowControlAndQuitKeys() {
  termios modes{};
  if (tcgetattr(STDIN_FILENO, &modes) != 0) return;
  modes.c_iflag &= ~static_cast<tcflag_t>(IXON);
  modes.c_cc[VQUIT] = _POSIX_VDISABLE;
  tcsetattr(STDIN_FILENO, TCSANOW, &modes);
  def_prog_mode();
}

void setInputModes() {
  cbreak();  // ^C stays SIGINT
  noecho();
  nonl();
  passFlowControlAndQuitKeys();
  // Keypad transmit mode (terminfo smkx), which curses gives back (rmkx)
  // on leaving and sets again on its returns: st sends Delete, Insert and
  // Home as the other terminals do only in it. The keys are still decoded
  // here, not by curses.
  keypad(stdscr, TRUE);
  intrflush(stdscr, FALSE);
  noqiflush();
  // ncurses stops an update half-way when input is waiting; with keys
  // queued while the program was busy the page would stay half drawn.
  typeahead(-1);
  leaveok(stdscr, FALSE);
  scrollok(stdscr, FALSE);
}

}  // namespace

struct TerminalBackend::State {
  // The speaker rings this terminal's bell while it is ours, and waits out
  // its sounds as every other wait does, so that keys typed meanwhile stay
  // queued.
  explicit State(SoundMode sound)
      : speaker(sound, {.ringBell =
                            [this] {
                              if (active) ::beep();
                            },
                        .wait = [this](std::chrono::nanoseconds length) { sleepFor(length); }}) {}

  SCREEN* screen = nullptr;
  termios modes{};
  bool active = false;
  TerminalDisplay display;
  TerminalInput input;
  Speaker speaker;

  void setUp();
  std::string leaveSequence() const;
  void serviceEvents();
  void readKeys();
  void sleepFor(std::chrono::nanoseconds duration);
};

void TerminalBackend::State::setUp() {
  setInputModes();
  display.start();
  input.start();
  display.fitToTerminal();
}

std::string TerminalBackend::State::leaveSequence() const {
  return input.modesOff() + terminfoString("rmkx") + terminfoString("sgr0") + terminfoString("cnorm") +
         terminfoString("rmcup");
}

void TerminalBackend::State::serviceEvents() {
  drainSignalWake();
  if (takeWindowResize()) display.afterResize();
  if (const int signo = notedTermination()) throw Interrupted{signo};
}

// What the terminal has sent goes into the type-ahead; a terminal that has
// hung up ends the program as its SIGHUP would.
void TerminalBackend::State::readKeys() {
  input.read();
  if (input.gone()) throw Interrupted{SIGHUP};
}

// Keys typed meanwhile are read as they come, so that the type-ahead sees
// them when they were typed.
void TerminalBackend::State::sleepFor(std::chrono::nanoseconds duration) {
  using Clock = std::chrono::steady_clock;
  const auto deadline = Clock::now() + duration;
  for (;;) {
    serviceEvents();
    readKeys();
    const auto left = deadline - Clock::now();
    if (left <= std::chrono::nanoseconds::zero()) return;
    const auto seconds = std::chrono::duration_cast<std::chrono::seconds>(left);
    const timespec timeout{static_cast<time_t>(seconds.count()),
                           static_cast<long>(std::chrono::nanoseconds(left - seconds).count())};
    pollfd fds[2] = {{STDIN_FILENO, POLLIN, 0}, {signalWakeFd(), POLLIN, 0}};
    ppoll(fds, 2, &timeout, nullptr);
  }
}

TerminalBackend::TerminalBackend(SoundMode sound) : state_(std::make_unique<State>(sound)) {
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
  installSignalHandlers();
  s.screen = newterm(term, stdout, stdin);
  if (s.screen == nullptr) {
    uninstallSignalHandlers();
    throw TerminalUnavailable(std::string("curses cannot start on the terminal type \"") + term + "\"");
  }
  s.active = true;
  try {
    s.setUp();
    armTerminalRestore(s.modes, s.leaveSequence());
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
  std::fputs(s.input.modesOff().c_str(), stdout);
  std::fflush(stdout);
  endwin();
  delscreen(s.screen);
  s.screen = nullptr;
  tcsetattr(STDIN_FILENO, TCSADRAIN, &s.modes);
  uninstallSignalHandlers();
}

void TerminalBackend::show(const Page& page, Caret caret) {
  if (state_->active) state_->display.show(page, caret);
}

std::optional<Key> TerminalBackend::readKey(bool wait) {
  State& s = *state_;
  if (!s.active) throw std::logic_error("the terminal has been restored");
  for (;;) {
    s.serviceEvents();
    s.input.read();
    if (auto key = s.input.next()) return key;
    if (s.input.gone()) throw Interrupted{SIGHUP};  // once the keys it sent are read
    if (!wait) return std::nullopt;
    // Blocks until a key or a signal, or until a lone Esc is known to be
    // one: an idle program wakes for nothing.
    const auto escape = s.input.untilEscapeExpires();
    pollfd fds[2] = {{STDIN_FILENO, POLLIN, 0}, {signalWakeFd(), POLLIN, 0}};
    if (poll(fds, 2, escape ? static_cast<int>(escape->count()) : -1) < 0 && errno != EINTR)
      throw std::system_error(errno, std::generic_category(), "poll");
  }
}

// Each lasts as long as it did on the PC, whichever voice sounds it: the
// opening screens stay up only while their beeps sound.
void TerminalBackend::beep() { state_->speaker.beep(); }

void TerminalBackend::tone(int hertz, double ticks) { state_->speaker.tone(hertz, ticks); }

void TerminalBackend::waitSeconds(int seconds) { state_->sleepFor(std::chrono::seconds(seconds)); }

void TerminalBackend::pause(std::chrono::milliseconds duration) { state_->sleepFor(duration); }

Date TerminalBackend::today() {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  tzset();
  localtime_r(&now, &local);
  return Date{local.tm_year + 1900, local.tm_mon + 1, local.tm_mday};
}

}  // namespace hb
