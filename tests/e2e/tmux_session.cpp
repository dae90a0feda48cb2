/*
 * Runs a program in a private tmux server and reports what its terminal shows, by starting a tmux
 * client for each question or key. The constructor only writes a wrapper script and a
 * configuration into a temporary directory; start() must come before anything that talks to tmux.
 * The wrapper leaves the program's pid, exit status and tty modes as files there, which the
 * methods poll for. Screen text and colours come from captured panes, decoded glyph by glyph into
 * cells counted from 1. The destructor kills the server and removes the directory.
 */
#include "tests/e2e/tmux_session.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <ostream>
#include <sstream>
#include <stdexcept>
#include <system_error>
#include <thread>

// POSIX leaves it to the program to declare this variable.
extern char** environ;

namespace hb::e2e {
namespace {

namespace fs = std::filesystem;

// The pause between two checks in waitUntil.
constexpr auto kPollInterval = 10ms;

// Runs the program under test, keeps its pid, its exit status and the tty
// modes around it where the harness can read them, and then keeps the pane
// open so that the last screen can still be read.
constexpr std::string_view kWrapper = R"(#!/bin/sh
notes=$1; shift
# The shell must outlive a ^C meant for the program; a trap, unlike an
# ignored signal, is not inherited.
trap : INT
stty -a > "$notes/stty-before" 2>&1
sh -c 'echo $$ > "$0/pid.new" && mv "$0/pid.new" "$0/pid" && exec "$@"' "$notes" "$@"
status=$?
stty -a > "$notes/stty-after" 2>&1
echo $status > "$notes/status.new" && mv "$notes/status.new" "$notes/status"
exec sleep infinity
)";

// Every bell adds a line to the file named at the end.
constexpr std::string_view kConfig =
    "set -g status off\n"
    "set -g default-terminal tmux-256color\n"
    "set -g remain-on-exit on\n"
    "set -g monitor-bell on\n"
    "set -g bell-action any\n"
    "set-hook -g alert-bell 'run-shell \"echo >> ";

// Gives a status the way a shell does, so that run() and the wrapper's $? agree: an exit with 1 is
// 1, an end by SIGTERM (15) is 143. Anything else is -1.
int shellStatus(int waitStatus) {
  if (WIFEXITED(waitStatus)) return WEXITSTATUS(waitStatus);
  if (WIFSIGNALED(waitStatus)) return 128 + WTERMSIG(waitStatus);
  return -1;
}

// The environment of this process without the variables that would tie a
// tmux client to a server other than ours.
std::vector<std::string> cleanEnvironment() {
  std::vector<std::string> out;
  for (char** e = environ; *e != nullptr; ++e) {
    std::string_view v = *e;
    // The "=" belongs to each prefix: it keeps other variables that merely begin with TMUX, such
    // as TMUX_TMPDIR. LC_ALL is dropped because it is added again below, and must not appear
    // twice.
    if (v.starts_with("TMUX=") || v.starts_with("TMUX_PANE=") || v.starts_with("LC_ALL=")) continue;
    out.emplace_back(v);
  }
  out.emplace_back("LC_ALL=C.UTF-8");
  return out;
}

// Runs a command to its end with empty input and collects both output streams in one string. argv
// must not be empty, and its first element must be a path, because posix_spawn does not search
// PATH.
Finished run(const std::vector<std::string>& argv) {
  int pipeFds[2];
  // With O_CLOEXEC the child keeps only the copies made by dup2, which do not carry the flag, and
  // neither of the pipe's original ends.
  if (pipe2(pipeFds, O_CLOEXEC) != 0) throw std::system_error(errno, std::generic_category(), "pipe");
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_adddup2(&actions, pipeFds[1], STDOUT_FILENO);
  posix_spawn_file_actions_adddup2(&actions, pipeFds[1], STDERR_FILENO);

  std::vector<char*> args;
  // posix_spawn wants char* but does not write through it. The pointers lead into argv, and below
  // into env, so both must live until the call is over.
  for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);
  const std::vector<std::string> env = cleanEnvironment();
  std::vector<char*> envp;
  for (const std::string& e : env) envp.push_back(const_cast<char*>(e.c_str()));
  envp.push_back(nullptr);

  pid_t pid = 0;
  // The error comes back as the result, not in errno.
  const int error = posix_spawn(&pid, args[0], &actions, nullptr, args.data(), envp.data());
  posix_spawn_file_actions_destroy(&actions);
  // Our own write end has to go, or the read loop below would never see the end of the pipe.
  close(pipeFds[1]);
  if (error != 0) {
    close(pipeFds[0]);
    throw std::system_error(error, std::generic_category(), "cannot start " + argv[0]);
  }
  Finished done;
  char buffer[4096];
  // Read to the end before waiting: a child that writes more than the pipe holds would block, and
  // waitpid with it. A read broken off by a signal is tried again.
  for (ssize_t n; (n = read(pipeFds[0], buffer, sizeof buffer)) != 0;) {
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) break;
    done.output.append(buffer, static_cast<std::size_t>(n));
  }
  close(pipeFds[0]);
  int status = 0;
  while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  done.status = shellStatus(status);
  return done;
}

// A final newline adds no empty element: "a\nb\n" gives two lines.
std::vector<std::string> lines(const std::string& text) {
  std::vector<std::string> out;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) out.push_back(line);
  return out;
}

// No value means that the file could not be opened, which callers that poll take as "not yet"; an
// empty file gives an empty string.
std::optional<std::string> readFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  std::ostringstream content;
  content << in.rdbuf();
  return content.str();
}

// The first line of stty -a gives the speed and the window size, which are not modes and would
// differ after a resize. A text without a newline gives an empty string.
std::string withoutFirstLine(const std::string& text) {
  const std::size_t end = text.find('\n');
  return end == std::string::npos ? std::string() : text.substr(end + 1);
}

// The byte offsets at which each glyph of a UTF-8 text starts.
std::vector<std::size_t> glyphStarts(const std::string& text) {
  // Bytes of the form 10xxxxxx continue a character and are passed over: "aé" is 61 c3 a9 and
  // gives 0 and 1. The number of starts is thus the number of characters, and a double-width one
  // counts once.
  std::vector<std::size_t> starts;
  for (std::size_t i = 0; i < text.size(); ++i)
    if ((static_cast<unsigned char>(text[i]) & 0xC0) != 0x80) starts.push_back(i);
  return starts;
}

// Applies the parameters of one SGR sequence ("1;38;5;130") to a look.
void applySgr(CellLook& look, std::string_view parameters) {
  std::vector<int> p;
  std::size_t start = 0;
  // Splits at either separator, so "1;38;5;130" gives 1, 38, 5, 130. An empty parameter reads as
  // 0, so a sequence without parameters is a reset.
  for (;;) {
    const std::size_t end = parameters.find_first_of(";:", start);
    p.push_back(std::atoi(std::string(parameters.substr(start, end - start)).c_str()));
    if (end == std::string_view::npos) break;
    start = end + 1;
  }
  for (std::size_t i = 0; i < p.size(); ++i) {
    const int n = p[i];
    // Takes the parameters that belong to the colour and moves i past them. In 38;5;130 it returns
    // "38;5;130" and skips two; otherwise the 5 would be read next as blink. Mode 2 takes four:
    // the mode, red, green and blue.
    auto extended = [&](int base) {  // 38;5;n or 38;2;r;g;b
      std::string colour = std::to_string(base);
      const std::size_t count = i + 1 < p.size() && p[i + 1] == 2 ? 4 : 2;
      for (std::size_t k = 1; k <= count && i + k < p.size(); ++k) colour += ";" + std::to_string(p[i + k]);
      i += count;
      return colour;
    };
    // Codes not listed here leave the look as it is.
    if (n == 0) look = CellLook{};
    else if (n == 1) look.bold = true;
    else if (n == 5) look.blink = true;
    else if (n == 7) look.reverse = true;
    else if (n == 22) look.bold = false;
    else if (n == 25) look.blink = false;
    else if (n == 27) look.reverse = false;
    else if ((n >= 30 && n <= 37) || (n >= 90 && n <= 97)) look.fg = std::to_string(n);
    else if (n == 38) look.fg = extended(38);
    else if (n == 39) look.fg.clear();
    else if ((n >= 40 && n <= 47) || (n >= 100 && n <= 107)) look.bg = std::to_string(n);
    else if (n == 48) look.bg = extended(48);
    else if (n == 49) look.bg.clear();
  }
}

// The look of each cell of the rows of `capture-pane -e`. Attributes carry
// over from one row to the next: tmux sends only what changes.
std::vector<std::vector<CellLook>> looks(const std::vector<std::string>& rows) {
  std::vector<std::vector<CellLook>> out;
  // Declared outside the loop so that the look survives the end of a row.
  CellLook current;
  for (const std::string& line : rows) {
    std::vector<CellLook>& cells = out.emplace_back();
    for (std::size_t i = 0; i < line.size(); ++i) {
      const auto byte = static_cast<unsigned char>(line[i]);
      if (byte == 0x1B && i + 1 < line.size() && line[i + 1] == '[') {
        const std::size_t end = line.find_first_not_of("0123456789;:", i + 2);
        // A sequence cut off by the end of the row ends the row.
        if (end == std::string::npos) break;
        // Only sequences ending in "m" change the look; others are skipped just the same, since i
        // moves to the final byte in either case.
        if (line[end] == 'm') applySgr(current, std::string_view(line).substr(i + 2, end - i - 2));
        i = end;
      } else if (byte == 0x0E || byte == 0x0F) {
        // shifts to and from the line-drawing set: no cell
      } else if ((byte & 0xC0) != 0x80) {
        // One entry for each character, at its first byte, so that an index here matches one in
        // glyphStarts.
        cells.push_back(current);
      }
    }
  }
  return out;
}

fs::path makeTemporaryDirectory() {
  // mkdtemp replaces the X's in place, so the string must be writable and afterwards holds the
  // path of the new directory.
  std::string pattern = (fs::temp_directory_path() / "hb-e2e-XXXXXX").string();
  if (mkdtemp(pattern.data()) == nullptr) throw std::system_error(errno, std::generic_category(), "mkdtemp");
  return pattern;
}

}  // namespace

// GoogleTest prints a failed comparison through this, for example {fg "37" bg "43" bold}.
std::ostream& operator<<(std::ostream& out, const CellLook& look) {
  out << "{fg \"" << look.fg << "\" bg \"" << look.bg << "\"";
  if (look.bold) out << " bold";
  if (look.blink) out << " blink";
  if (look.reverse) out << " reverse";
  return out << "}";
}

// work_ is built from base_, so base_ has to be declared before it in the class.
TmuxSession::TmuxSession(SessionOptions options)
    : options_(std::move(options)), base_(makeTemporaryDirectory()), work_(base_ / "work"), width_(options_.width) {
  fs::create_directory(work_);
  std::ofstream(base_ / "run.sh") << kWrapper;
  // kConfig stops in the middle of its last command; the path of the bell file and the two closing
  // quotes complete it.
  std::ofstream(base_ / "tmux.conf") << kConfig << (base_ / "bells").string() << "\"'\n";
}

TmuxSession::~TmuxSession() {
  // Uses run() and not tmux(), which would throw for a server that is already gone, and an
  // exception leaving a destructor ends the process. The server goes first because its socket lies
  // in the directory removed next.
  if (started_) run({HB_TMUX, "-S", (base_ / "tmux.sock").string(), "kill-server"});
  std::error_code ignored;
  fs::remove_all(base_, ignored);
}

// The socket of its own keeps each session apart from others and from the user's tmux. The
// configuration takes effect when the first command starts the server. arguments must not be
// empty, and a command that fails throws with its output.
std::string TmuxSession::tmux(std::vector<std::string> arguments) const {
  std::vector<std::string> argv = {HB_TMUX, "-u", "-S", (base_ / "tmux.sock").string(), "-f",
                                   (base_ / "tmux.conf").string()};
  argv.insert(argv.end(), arguments.begin(), arguments.end());
  Finished done = run(argv);
  if (done.status != 0) throw std::runtime_error("tmux " + arguments.front() + " failed: " + done.output);
  return done.output;
}

// The pane runs the wrapper, which takes base_ as its directory for notes and treats the rest as
// the command. LINES and COLUMNS are removed because curses would believe them over the real size.
// TERM is set through env since tmux puts its own value into the pane.
void TmuxSession::start() {
  std::vector<std::string> command = {"new-session", "-d", "-s", "hb", "-x", std::to_string(options_.width),
                                      "-y", std::to_string(options_.height), "-c", work_.string(),
                                      "/bin/sh", (base_ / "run.sh").string(), base_.string(),
                                      "/usr/bin/env", "-u", "LINES", "-u", "COLUMNS",
                                      "TERM=" + options_.term, "LC_ALL=" + options_.locale};
  // Assignments must stand before the program: env takes the first word without "=" as the
  // command.
  command.insert(command.end(), options_.environment.begin(), options_.environment.end());
  command.push_back(options_.program);
  command.insert(command.end(), options_.arguments.begin(), options_.arguments.end());
  tmux(command);
  // Reached only if tmux did not throw, so the destructor does not look for a server that never
  // started.
  started_ = true;
}

// "--" lets a text that starts with "-" ("-5") be typed rather than taken
// as an option.
void TmuxSession::type(std::string_view text) {
  tmux({"send-keys", "-t", target(), "-l", "--", std::string(text)});
}

// The keys go out in the given order in one command, by tmux's names such as "C-c" or "PPage".
void TmuxSession::press(std::initializer_list<std::string_view> keys) {
  std::vector<std::string> command = {"send-keys", "-t", target()};
  for (std::string_view k : keys) command.emplace_back(k);
  tmux(command);
}

// Goes through a file and a named buffer, so that newlines and control bytes arrive as data; -d
// deletes the buffer afterwards. With marked, tmux adds the bracketed-paste marks if the program
// has asked for them.
void TmuxSession::paste(std::string_view text, bool marked) {
  const fs::path file = base_ / "paste";
  std::ofstream(file, std::ios::binary) << text;
  tmux({"load-buffer", "-b", "hb", file.string()});
  std::vector<std::string> command = {"paste-buffer", "-d", "-b", "hb", "-t", target()};
  if (marked) command.emplace_back("-p");
  tmux(command);
}

void TmuxSession::resize(int width, int height) {
  tmux({"resize-window", "-t", "hb", "-x", std::to_string(width), "-y", std::to_string(height)});
  // Left at the old width if the resize throws.
  width_ = width;
}

// Without -N tmux would cut trailing spaces, and whole rows could not be compared.
std::vector<std::string> TmuxSession::screen() const {
  return lines(tmux({"capture-pane", "-p", "-N", "-t", target()}));
}

std::vector<std::string> TmuxSession::screenWithColours() const {
  return lines(tmux({"capture-pane", "-p", "-e", "-N", "-t", target()}));
}

// Positions count from 1. One outside the screen gives a default look, the same as a plain cell.
CellLook TmuxSession::lookAt(int row, int col) const {
  const std::vector<std::vector<CellLook>> rows = looks(screenWithColours());
  if (row < 1 || row > static_cast<int>(rows.size())) return {};
  const std::vector<CellLook>& cells = rows[static_cast<std::size_t>(row - 1)];
  if (col < 1 || col > static_cast<int>(cells.size())) return {};
  return cells[static_cast<std::size_t>(col - 1)];
}

// Column and length count characters, not bytes. In "╔═╗" the starts are 0, 3 and 6, so column 2
// with length 1 is bytes 3 to 5. A length past the end is cut, and a start outside the screen
// gives an empty string.
std::string TmuxSession::textAt(int row, int col, int length) const {
  const std::vector<std::string> rows = screen();
  if (row < 1 || row > static_cast<int>(rows.size())) return {};
  const std::string& line = rows[static_cast<std::size_t>(row - 1)];
  const std::vector<std::size_t> starts = glyphStarts(line);
  const auto first = static_cast<std::size_t>(col - 1);
  // A column of 0 has become a huge first by now, but it is turned away here before first is used.
  if (col < 1 || first >= starts.size()) return {};
  const std::size_t last = std::min(starts.size(), first + static_cast<std::size_t>(length));
  const std::size_t end = last < starts.size() ? starts[last] : line.size();
  return line.substr(starts[first], end - starts[first]);
}

Cursor TmuxSession::cursor() const {
  std::istringstream in(tmux({"display-message", "-p", "-t", target(), "#{cursor_y} #{cursor_x} #{cursor_flag}"}));
  Cursor c;
  in >> c.row >> c.col >> c.visible;
  // tmux counts from 0, the rest of this class from 1.
  ++c.row;
  ++c.col;
  return c;
}

bool TmuxSession::alternateScreen() const {
  return tmux({"display-message", "-p", "-t", target(), "#{alternate_on}"}).starts_with("1");
}

// The bell hook appends one line for each alert. Before the first one there is no file, which
// counts as 0.
int TmuxSession::bells() const {
  std::ifstream in(base_ / "bells");
  int count = 0;
  for (std::string line; std::getline(in, line);) ++count;
  return count;
}

// The condition is tested before the clock, so it runs at least once even with a zero timeout, and
// once more after the last sleep.
bool TmuxSession::waitUntil(const std::function<bool()>& condition, std::chrono::milliseconds timeout) const {
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  for (;;) {
    if (condition()) return true;
    if (std::chrono::steady_clock::now() >= deadline) return false;
    std::this_thread::sleep_for(kPollInterval);
  }
}

bool TmuxSession::waitForText(std::string_view text, int row, int col, std::chrono::milliseconds timeout) const {
  // textAt wants characters: "╔" is three bytes but one character.
  const auto length = static_cast<int>(glyphStarts(std::string(text)).size());
  return waitUntil([&] { return textAt(row, col, length) == text; }, timeout);
}

// Looks at each row by itself, so a text that wraps onto the next row is not found.
bool TmuxSession::waitForText(std::string_view text, std::chrono::milliseconds timeout) const {
  return waitUntil(
      [&] {
        for (const std::string& line : screen())
          if (line.find(text) != std::string::npos) return true;
        return false;
      },
      timeout);
}

std::optional<int> TmuxSession::waitForExit(std::chrono::milliseconds timeout) const {
  std::optional<int> status;
  waitUntil(
      [&] {
        // The wrapper writes the status under another name and renames it, so the file is complete
        // once it exists. After a timeout the result stays empty.
        if (auto text = readFile(base_ / "status")) status = std::atoi(text->c_str());
        return status.has_value();
      },
      timeout);
  return status;
}

// The inner shell notes its own pid and then becomes the program through exec, so this is the
// program's pid and not the wrapper's.
int TmuxSession::pid() const {
  int pid = 0;
  waitUntil([&] {
    if (auto text = readFile(base_ / "pid")) pid = std::atoi(text->c_str());
    return pid > 0;
  });
  // A pid of 0 must not get out: kill would take it as our own process group.
  if (pid <= 0) throw std::runtime_error("the program did not start");
  return pid;
}

void TmuxSession::signal(int signo) const {
  if (kill(pid(), signo) != 0) throw std::system_error(errno, std::generic_category(), "kill");
}

std::string TmuxSession::terminalModesBefore() const {
  return withoutFirstLine(readFile(base_ / "stty-before").value_or(""));
}

// Wait for the exit first: until the wrapper has written the file this is empty or incomplete.
std::string TmuxSession::terminalModesAfter() const {
  return withoutFirstLine(readFile(base_ / "stty-after").value_or(""));
}

// Rows are numbered from 1 as in lookAt and textAt, and the bars make trailing spaces visible. It
// asks tmux for the screen, so the server must be running.
std::string TmuxSession::dump() const {
  std::ostringstream out;
  out << "screen:\n";
  int row = 0;
  for (const std::string& line : screen()) {
    ++row;
    out << (row < 10 ? " " : "") << row << "|" << line << "|\n";
  }
  return out.str();
}

Finished runWithoutTerminal(const std::vector<std::string>& argv) { return run(argv); }

}  // namespace hb::e2e
