// The terminal backend on a pseudo-terminal that the test plays the terminal
// of: the sequences an xterm sends as the keys the PC reported, the escape
// delay, storms and pastes too big for the type-ahead, a page drawn and redrawn, the terminals it refuses, and every
// way out, each giving the terminal back. Standard input and output are the
// pseudo-terminal while a test runs, so the tests collect what they see and
// check it afterwards.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cerrno>
#include <clocale>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <map>
#include <optional>
#include <ostream>
#include <stdexcept>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "terminal/terminal_backend.h"
#include "terminal/terminal_keys.h"
#include "tests/support/table_test.h"

namespace hb {

void PrintTo(const Key& key, std::ostream* out) {
  for (unsigned char c : key.code()) *out << (c < 0x10 ? " 0" : " ") << std::hex << static_cast<int>(c) << std::dec;
}

namespace {

using test::expectResultMatches;

// Standard input and output are the slave side of an 80x25 pseudo-terminal
// while one lives, with TERM and a UTF-8 locale set; the test writes what
// the terminal would send to the master side and reads what it was sent.
class PseudoTerminal {
 public:
  explicit PseudoTerminal(std::optional<std::string> term = "xterm-256color") {
    winsize size{};
    size.ws_row = 25;
    size.ws_col = 80;
    if (::openpty(&master_, &slave_, nullptr, nullptr, &size) != 0) throw std::runtime_error("openpty failed");
    std::fflush(stdout);
    savedIn_ = ::dup(STDIN_FILENO);
    savedOut_ = ::dup(STDOUT_FILENO);
    ::dup2(slave_, STDIN_FILENO);
    ::dup2(slave_, STDOUT_FILENO);
    if (const char* saved = std::getenv("TERM")) savedTerm_ = saved;
    if (term) ::setenv("TERM", term->c_str(), 1);
    else ::unsetenv("TERM");
    savedLocale_ = std::setlocale(LC_ALL, nullptr);
    std::setlocale(LC_ALL, "C.UTF-8");
  }

  ~PseudoTerminal() {
    std::fflush(stdout);
    ::dup2(savedIn_, STDIN_FILENO);
    ::dup2(savedOut_, STDOUT_FILENO);
    std::clearerr(stdout);  // after a hang-up
    for (int fd : {savedIn_, savedOut_, slave_, master_, pipe_[0], pipe_[1]})
      if (fd >= 0) ::close(fd);
    if (savedTerm_) ::setenv("TERM", savedTerm_->c_str(), 1);
    else ::unsetenv("TERM");
    std::setlocale(LC_ALL, savedLocale_.c_str());
  }

  PseudoTerminal(const PseudoTerminal&) = delete;
  PseudoTerminal& operator=(const PseudoTerminal&) = delete;

  void type(std::string_view bytes) {
    while (!bytes.empty()) {
      const ssize_t n = ::write(master_, bytes.data(), bytes.size());
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) throw std::runtime_error("the pseudo-terminal takes no more keys");
      bytes.remove_prefix(static_cast<std::size_t>(n));
    }
  }

  // Everything the terminal was sent since the last call. Reading the master
  // waits for what the slave side has written.
  std::string received() {
    std::fflush(stdout);
    std::string out;
    char bytes[4096];
    for (;;) {
      pollfd ready{master_, POLLIN, 0};
      if (::poll(&ready, 1, 0) <= 0 || (ready.revents & POLLIN) == 0) return out;
      const ssize_t n = ::read(master_, bytes, sizeof bytes);
      if (n <= 0) return out;
      out.append(bytes, static_cast<std::size_t>(n));
    }
  }

  // Bytes typed that the program has not read yet.
  int unread() const {
    int count = 0;
    ::ioctl(slave_, FIONREAD, &count);
    return count;
  }

  termios modes() const {
    termios t{};
    ::tcgetattr(slave_, &t);
    return t;
  }

  void resize(int rows, int cols) {
    winsize size{};
    size.ws_row = static_cast<unsigned short>(rows);
    size.ws_col = static_cast<unsigned short>(cols);
    ::ioctl(master_, TIOCSWINSZ, &size);
  }

  // The terminal window closes.
  void hangUp() {
    ::close(master_);
    master_ = -1;
  }

  // Standard input or output a pipe instead of the terminal.
  void pipeOnto(int fd) {
    if (::pipe(pipe_) != 0) throw std::runtime_error("pipe failed");
    ::dup2(pipe_[fd == STDIN_FILENO ? 0 : 1], fd);
  }

 private:
  int master_ = -1;
  int slave_ = -1;
  int savedIn_ = -1;
  int savedOut_ = -1;
  int pipe_[2] = {-1, -1};
  std::optional<std::string> savedTerm_;
  std::string savedLocale_;
};

bool sameModes(const termios& a, const termios& b) {
  return a.c_iflag == b.c_iflag && a.c_oflag == b.c_oflag && a.c_cflag == b.c_cflag && a.c_lflag == b.c_lflag &&
         std::equal(std::begin(a.c_cc), std::end(a.c_cc), std::begin(b.c_cc));
}

// Typed after each row of keys: a character no sequence holds, so that the
// row's keys are known to have been read when it comes.
const Key kEndOfRow = Key::character('\x01');

std::vector<Key> keysRead(TerminalBackend& terminal, PseudoTerminal& pty, const std::string& typed) {
  pty.type(typed);
  pty.type(kEndOfRow.code());
  std::vector<Key> keys;
  for (Key key; (key = *terminal.readKey(true)) != kEndOfRow;) keys.push_back(key);
  return keys;
}

Key ext(int scan) { return Key::extended(static_cast<char>(scan)); }
Key chr(char c) { return Key::character(c); }

TEST(TerminalBackendKeys, AnXtermsSequencesArriveAsThePcKeyboardReportsThem) {
  using namespace scan;
  const std::initializer_list<test::TestCase<std::string, std::vector<Key>>> typed = {
      {"\x1bOD\x1b[C\x1bOA\x1b[B", {ext(kLeft), ext(kRight), ext(kUp), ext(kDown)}},
      {"\x1bOH\x1b[F\x1b[5~\x1b[6~\x1b[2~\x1b[3~",
       {ext(kHome), ext(kEnd), ext(kPageUp), ext(kPageDown), ext(kInsert), ext(kDelete)}},
      // The keypad in transmit mode, Num Lock off: Home, End, Enter.
      {"\x1bOw\x1bOq\x1bOM", {ext(kHome), ext(kEnd), chr(kEnter)}},
      {"\x1bOP\x1bOQ\x1b[21~\x1b[23~\x1b[1;2P", {ext(kF1), ext(kF1 + 1), ext(kF1 + 9), ext(0x85), ext(0x54)}},
      {"\x1b" "1\x1b[1;5D", {ext(0x78), ext(0x73)}},  // Alt-1, Ctrl-Left
      {"\r\n\x7f\x08\t", {chr(kEnter), chr(kEnter), chr(kBackspace), chr(kBackspace), chr('\t')}},
      {"a\xc3\xa9\xc2\xbd\xe2\x95\xac\xe2\x82\xac\x1b[99~",
       {chr('a'), chr('\x82'), chr('\xAB'), chr('\xCE'), kUnnamedKey, kUnnamedKey}},
      {"\x13\x11", {chr('\x13'), chr('\x11')}},  // Ctrl-S and Ctrl-Q: flow control is off
  };
  std::map<std::string, std::vector<Key>> read;
  Key escape, afterEscape;
  {
    PseudoTerminal pty;
    TerminalBackend terminal(SoundMode::Bell);
    for (const auto& row : typed) read[row.in] = keysRead(terminal, pty, row.in);
    // Esc with nothing after it is the Esc key once the escape delay is
    // over; what comes later is a key of its own.
    pty.type("\x1b");
    escape = *terminal.readKey(true);
    pty.type("1");
    afterEscape = *terminal.readKey(true);
  }
  expectResultMatches(typed, [&](const std::string& bytes) { return read.at(bytes); });
  EXPECT_EQ(escape, chr('\x1b'));
  EXPECT_EQ(afterEscape, chr('1'));
}

// Keys are read in the waits too: a storm typed during a beep gets its bell
// while the beep sounds.
TEST(TerminalBackendKeys, TheTypeAheadDropsStormsAndPastesTooBigWithOneBell) {
  std::vector<Key> bigPaste, paste, afterStorm;
  std::string ofPastes, ofBeepAndStorm, sent;
  int unread = -1;
  {
    PseudoTerminal pty;
    TerminalBackend terminal(SoundMode::Bell);
    bigPaste = keysRead(terminal, pty, "\x1b[200~" + std::string(1000, '9') + "\x1b[201~");
    // Fifteen fill the type-ahead: the row's end would be one too many.
    pty.type("\x1b[200~" + std::string(15, '9') + "\x1b[201~");
    for (int i = 0; i < 15; ++i) paste.push_back(*terminal.readKey(true));
    ofPastes = pty.received();
    pty.type(std::string(1000, '8'));
    terminal.beep();
    ofBeepAndStorm = pty.received();
    unread = pty.unread();
    // Longer than the quiet that ends a storm.
    std::this_thread::sleep_for(std::chrono::milliseconds(700));
    afterStorm = keysRead(terminal, pty, "x");
    terminal.restore();
    sent = pty.received();
  }
  EXPECT_EQ(bigPaste, std::vector<Key>{});
  EXPECT_EQ(paste, std::vector<Key>(15, chr('9')));
  auto bells = [](const std::string& bytes) { return std::count(bytes.begin(), bytes.end(), '\a'); };
  EXPECT_EQ(bells(ofPastes), 1);
  EXPECT_EQ(bells(ofBeepAndStorm), 2);
  EXPECT_EQ(unread, 0) << "the beep read the storm";
  EXPECT_EQ(afterStorm, std::vector<Key>{chr('x')});
  EXPECT_EQ(bells(sent), 0);
}

// What showing a page sends once the terminal shows it: nothing for the
// same page, a few bytes for a cell or the caret, the notice after a resize
// to a terminal too small.
TEST(TerminalBackendDisplay, SendsOnlyWhatChanged) {
  std::string unchanged, oneCell, caret, resized;
  {
    PseudoTerminal pty;
    TerminalBackend terminal(SoundMode::Bell);
    Page page;
    terminal.show(page, {});
    pty.received();
    terminal.show(page, {});
    unchanged = pty.received();
    page.at({4, 40}) = {0x01, 0x1E};
    terminal.show(page, {});
    oneCell = pty.received();
    terminal.show(page, {{6, 20}, true});
    caret = pty.received();
    pty.resize(20, 60);
    std::raise(SIGWINCH);
    terminal.readKey(false);
    resized = pty.received();
  }
  EXPECT_EQ(unchanged, "");
  EXPECT_NE(oneCell.find("\xE2\x98\xBA"), std::string::npos) << testing::PrintToString(oneCell);  // the smiley
  EXPECT_LT(oneCell.size(), 100u);
  EXPECT_NE(caret.find("\x1b[6;20H"), std::string::npos) << testing::PrintToString(caret);
  EXPECT_NE(caret.find("\x1b[?25h"), std::string::npos) << testing::PrintToString(caret);
  EXPECT_NE(resized.find("homebooks needs a terminal of at least 80x24;"), std::string::npos)
      << testing::PrintToString(resized);
}

// What the terminal is sent at the start and at the end: the alternate
// screen, the paste marks, keypad transmit mode, Esc for Alt, the cursor.
TEST(TerminalBackendLifecycle, TheTerminalIsGivenBackAsItWas) {
  std::string atStart, atEnd;
  bool echoedWhileRunning = true;
  bool modesGivenBack = false;
  {
    PseudoTerminal pty;
    const termios before = pty.modes();
    {
      TerminalBackend terminal(SoundMode::Bell);
      atStart = pty.received();
      echoedWhileRunning = (pty.modes().c_lflag & ECHO) != 0;
      terminal.restore();
      atEnd = pty.received();
      terminal.restore();  // again: nothing more
      atEnd += pty.received();
    }
    modesGivenBack = sameModes(pty.modes(), before);
  }
  EXPECT_FALSE(echoedWhileRunning);
  EXPECT_TRUE(modesGivenBack);
  for (std::string_view s : {"\x1b[?1049h", "\x1b[?2004h", "\x1b[?25l", "\x1b[?1h\x1b=", "\x1b[?1036s\x1b[?1036h"})
    EXPECT_NE(atStart.find(s), std::string::npos) << testing::PrintToString(s) << " in " << testing::PrintToString(atStart);
  for (std::string_view s : {"\x1b[?1049l", "\x1b[?2004l", "\x1b[?25h", "\x1b[?1l\x1b>", "\x1b[?1036r"})
    EXPECT_NE(atEnd.find(s), std::string::npos) << testing::PrintToString(s) << " in " << testing::PrintToString(atEnd);
  EXPECT_EQ(atEnd.find("\x1b[?2004l"), atEnd.rfind("\x1b[?2004l")) << "the marks turned off once";
}

// One way out while the program runs: a signal noted, or the terminal gone.
struct WayOut {
  const char* name;
  std::function<void(TerminalBackend&, PseudoTerminal&)> leave;
};

void PrintTo(const WayOut& way, std::ostream* out) { *out << way.name; }

TEST(TerminalBackendLifecycle, EverySignalUnwindsAsInterruptedNotAsAnError) {
  const std::initializer_list<test::TestCase<WayOut, int>> ways = {
      {{"Ctrl-C at a key", [](TerminalBackend& t, PseudoTerminal&) {
          std::raise(SIGINT);
          t.readKey(true);
        }}, SIGINT},
      {{"SIGTERM in a wait", [](TerminalBackend& t, PseudoTerminal&) {
          std::raise(SIGTERM);
          t.waitSeconds(3600);
        }}, SIGTERM},
      {{"SIGHUP in a beep", [](TerminalBackend& t, PseudoTerminal&) {
          std::raise(SIGHUP);
          t.beep();
        }}, SIGHUP},
      {{"SIGTERM in a pause", [](TerminalBackend& t, PseudoTerminal&) {
          std::raise(SIGTERM);
          t.pause(std::chrono::hours(1));
        }}, SIGTERM},
      {{"the terminal closed", [](TerminalBackend& t, PseudoTerminal& pty) {
          pty.hangUp();
          t.readKey(true);
        }}, SIGHUP},
  };
  std::map<std::string, int> endedBy;
  for (const auto& way : ways) {
    int& signal = endedBy[way.in.name];
    PseudoTerminal pty;
    TerminalBackend terminal(SoundMode::Bell);
    try {
      way.in.leave(terminal, pty);
    } catch (const std::exception&) {
      signal = -1;  // taken for an error
    } catch (const Interrupted& interrupted) {
      signal = interrupted.signal;
    }
  }
  expectResultMatches(ways, [&](const WayOut& way) { return endedBy.at(way.name); });
}

// A termination that comes while the program is blocked in a call that
// does not return (one restarted after the signal's note, as a device's
// write would be) still ends it by that signal, with the terminal's modes,
// its quit character among them, and its normal screen given back.
TEST(TerminalBackendLifecycle, ATerminationInACallThatDoesNotReturnEndsTheProgram) {
  int master = -1, slave = -1;
  winsize size{};
  size.ws_row = 25;
  size.ws_col = 80;
  ASSERT_EQ(::openpty(&master, &slave, nullptr, nullptr, &size), 0);
  termios before{};
  ASSERT_EQ(::tcgetattr(slave, &before), 0);
  int ready[2], never[2];
  ASSERT_EQ(::pipe(ready), 0);
  ASSERT_EQ(::pipe(never), 0);
  std::fflush(stdout);
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    ::dup2(slave, STDIN_FILENO);
    ::dup2(slave, STDOUT_FILENO);
    ::setenv("TERM", "xterm-256color", 1);
    std::setlocale(LC_ALL, "C.UTF-8");
    TerminalBackend terminal(SoundMode::Bell);
    [[maybe_unused]] ssize_t told = ::write(ready[1], "r", 1);
    char byte;
    [[maybe_unused]] ssize_t never_read = ::read(never[0], &byte, 1);  // nobody writes
    std::_Exit(0);
  }
  char byte;
  ASSERT_EQ(::read(ready[0], &byte, 1), 1);
  ::kill(child, SIGTERM);
  int status = 0;
  pid_t ended = 0;
  for (int i = 0; i < 1000 && (ended = ::waitpid(child, &status, WNOHANG)) == 0; ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  if (ended == 0) {
    ::kill(child, SIGKILL);
    ::waitpid(child, &status, 0);
    ADD_FAILURE() << "the program stayed in its call after SIGTERM";
  }
  EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGTERM) << "status " << status;
  termios after{};
  ASSERT_EQ(::tcgetattr(slave, &after), 0);
  EXPECT_EQ(after.c_cc[VQUIT], before.c_cc[VQUIT]);
  EXPECT_EQ(after.c_lflag, before.c_lflag);
  std::string sent;
  ::fcntl(master, F_SETFL, O_NONBLOCK);
  char bytes[4096];
  for (ssize_t n; (n = ::read(master, bytes, sizeof bytes)) > 0;) sent.append(bytes, static_cast<std::size_t>(n));
  EXPECT_NE(sent.rfind("\x1b[?1049l"), std::string::npos) << "the normal screen was not given back";
  for (int fd : {master, slave, ready[0], ready[1], never[0], never[1]}) ::close(fd);
}

TEST(TerminalBackendLifecycle, TerminalsThatCannotRunItAreRefusedWithAReason) {
  auto refusal = [](const std::function<void(PseudoTerminal&)>& arrange, std::optional<std::string> term) {
    PseudoTerminal pty(std::move(term));
    arrange(pty);
    try {
      TerminalBackend terminal(SoundMode::Bell);
    } catch (const TerminalUnavailable& reason) {
      return std::string(reason.what());
    }
    return std::string("taken over");
  };
  auto asIs = [](PseudoTerminal&) {};
  expectResultMatches<std::optional<std::string>, std::string>(
      {{std::nullopt, "TERM is not set, so the type of the terminal is unknown"},
       {"", "TERM is not set, so the type of the terminal is unknown"},
       {"dumb", "the terminal type \"dumb\" cannot place the cursor: a full-screen terminal is needed"},
       {"no-such-terminal",
        "the terminal type \"no-such-terminal\" is unknown here: set TERM to the type of your terminal"},
       // Longer than any type's name, which curses takes for a missing database.
       {std::string(5000, 'x'), "the terminal type \"" + std::string(40, 'x') +
                                    "...\" is unknown here: set TERM to the type of your terminal"}},
      [&](const std::optional<std::string>& term) { return refusal(asIs, term); });
  expectResultMatches<int, std::string>(
      {{STDIN_FILENO, "standard input is not a terminal"}, {STDOUT_FILENO, "standard output is not a terminal"}},
      [&](int fd) { return refusal([fd](PseudoTerminal& pty) { pty.pipeOnto(fd); }, "xterm-256color"); });
}

}  // namespace
}  // namespace hb
