/*
 * Runs a program in a private tmux server and lets a test act as its user. start() launches a
 * wrapper script in the pane, which leaves the pid, the exit status and the terminal modes as
 * files under base_; the methods that report these read the files, while keys and screen contents
 * pass through tmux(). Changes are found by polling: waitUntil asks again and again until its
 * condition holds or the time is up. start() has to come before keys are sent or the screen is
 * read.
 */
#include "tests/support/tmux_session.h"

#include <csignal>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <system_error>
#include <thread>

#include "tests/support/child_process.h"

namespace hb::e2e {
namespace {

namespace fs = std::filesystem;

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

// The environment of this process without the variables that would tie a
// tmux client to a server other than ours.
std::vector<std::string> cleanEnvironment() {
  std::vector<std::string> out;
  for (std::string& v : test::inheritedEnvironment()) {
    if (v.starts_with("TMUX=") || v.starts_with("TMUX_PANE=") || v.starts_with("LC_ALL=")) continue;
    out.push_back(std::move(v));
  }
  out.emplace_back("LC_ALL=C.UTF-8");
  return out;
}

Finished run(const std::vector<std::string>& argv) {
  test::ChildExit ended = test::ChildProcess(argv, {.environment = cleanEnvironment()}).finish();
  return {ended.status, std::move(ended.out)};
}

// A closing line feed adds no empty line, but blank lines inside count: "a\n\nb\n" gives "a", ""
// and "b".
std::vector<std::string> lines(const std::string& text) {
  std::vector<std::string> out;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) out.push_back(line);
  return out;
}

std::optional<std::string> readFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  // No value means the file is not there yet, which the waits for the pid and the status tell
  // apart from a file with content.
  if (!in) return std::nullopt;
  std::ostringstream content;
  content << in.rdbuf();
  return content.str();
}

std::string withoutFirstLine(const std::string& text) {
  const std::size_t end = text.find('\n');
  return end == std::string::npos ? std::string() : text.substr(end + 1);
}

// The byte offsets at which each glyph of a UTF-8 text starts.
std::vector<std::size_t> glyphStarts(const std::string& text) {
  std::vector<std::size_t> starts;
  // Bytes of the form 10xxxxxx continue a glyph, all others start one: "é1" is C3 A9 31 and gives
  // 0 and 2.
  for (std::size_t i = 0; i < text.size(); ++i)
    if ((static_cast<unsigned char>(text[i]) & 0xC0) != 0x80) starts.push_back(i);
  return starts;
}

}  // namespace

// The order of the members matters: options_ takes over the argument before work_ and width_ read
// it, and base_ must exist before work_ can lie inside it.
TmuxSession::TmuxSession(SessionOptions options)
    : options_(std::move(options)), base_("hb-e2e"),
      work_(options_.directory.empty() ? base_.path() / "work" : options_.directory), width_(options_.width) {
  fs::create_directories(work_);
  std::ofstream(base_.path() / "run.sh") << kWrapper;
  // kConfig breaks off inside two open quotes; the path of the bells file and the closing "'
  // complete its last command.
  std::ofstream(base_.path() / "tmux.conf") << kConfig << (base_.path() / "bells").string() << "\"'\n";
}

TmuxSession::~TmuxSession() {
  // The server has to go while its socket still exists, and base_ is removed only after this body.
  // run() merely returns a failing status, where tmux() would throw out of the destructor.
  if (started_) run({HB_TMUX, "-S", (base_.path() / "tmux.sock").string(), "kill-server"});
}

std::string TmuxSession::tmux(std::vector<std::string> arguments) const {
  // The same socket on each call reaches the same server. The configuration counts only for the
  // call that starts the server, which is new-session.
  std::vector<std::string> argv = {HB_TMUX, "-u", "-S", (base_.path() / "tmux.sock").string(), "-f",
                                   (base_.path() / "tmux.conf").string()};
  argv.insert(argv.end(), arguments.begin(), arguments.end());
  Finished done = run(argv);
  // A failing command becomes an exception, so callers can read the output without checking a
  // status.
  if (done.status != 0) throw std::runtime_error("tmux " + arguments.front() + " failed: " + done.output);
  return done.output;
}

void TmuxSession::start() {
  // The wrapper takes base_ as its first argument and runs the rest, beginning with env. LINES and
  // COLUMNS are removed because terminal programs may believe them over the pane's real size. The
  // options' own variables follow TERM and LC_ALL, so an entry of the same name there wins.
  std::vector<std::string> command = {"new-session", "-d", "-s", "hb", "-x", std::to_string(options_.width),
                                      "-y", std::to_string(options_.height), "-c", work_.string(),
                                      "/bin/sh", (base_.path() / "run.sh").string(), base_.path().string(),
                                      "/usr/bin/env", "-u", "LINES", "-u", "COLUMNS",
                                      "TERM=" + options_.term, "LC_ALL=" + options_.locale};
  command.insert(command.end(), options_.environment.begin(), options_.environment.end());
  command.push_back(options_.program);
  command.insert(command.end(), options_.arguments.begin(), options_.arguments.end());
  tmux(command);
  started_ = true;
}

// "--" lets a text that starts with "-" ("-5") be typed rather than taken
// as an option.
void TmuxSession::type(std::string_view text) {
  tmux({"send-keys", "-t", target(), "-l", "--", std::string(text)});
}

void TmuxSession::press(std::initializer_list<std::string_view> keys) {
  std::vector<std::string> command = {"send-keys", "-t", target()};
  for (std::string_view k : keys) command.emplace_back(k);
  tmux(command);
}

void TmuxSession::paste(std::string_view text, bool marked) {
  const fs::path file = base_.path() / "paste";
  std::ofstream(file, std::ios::binary) << text;
  tmux({"load-buffer", "-b", "hb", file.string()});
  // -d deletes the buffer once it is pasted, and -p asks for the paste brackets. Without -r, tmux
  // sends each line feed as a carriage return.
  std::vector<std::string> command = {"paste-buffer", "-d", "-b", "hb", "-t", target()};
  if (marked) command.emplace_back("-p");
  tmux(command);
}

void TmuxSession::resize(int width, int height) {
  tmux({"resize-window", "-t", "hb", "-x", std::to_string(width), "-y", std::to_string(height)});
  // rowText reads this many cells, so the width follows the pane, and only once tmux has accepted
  // the new size.
  width_ = width;
}

std::vector<std::string> TmuxSession::screen() const {
  // -N keeps the trailing blanks, without which a column near the right edge could be absent from
  // its row.
  return lines(tmux({"capture-pane", "-p", "-N", "-t", target()}));
}

std::vector<std::string> TmuxSession::screenWithColours() const {
  return lines(tmux({"capture-pane", "-p", "-e", "-N", "-t", target()}));
}

CellLook TmuxSession::lookAt(int row, int col) const {
  const std::vector<std::vector<CellLook>> rows = cellLooks(screenWithColours());
  // A cell outside the captured rows gives a default CellLook, not an error.
  if (row < 1 || row > static_cast<int>(rows.size())) return {};
  const std::vector<CellLook>& cells = rows[static_cast<std::size_t>(row - 1)];
  if (col < 1 || col > static_cast<int>(cells.size())) return {};
  return cells[static_cast<std::size_t>(col - 1)];
}

std::string TmuxSession::textAt(int row, int col, int length) const {
  const std::vector<std::string> rows = screen();
  if (row < 1 || row > static_cast<int>(rows.size())) return {};
  const std::string& line = rows[static_cast<std::size_t>(row - 1)];
  const std::vector<std::size_t> starts = glyphStarts(line);
  // Columns index glyphs, not bytes. In "aé1" the starts are 0, 1 and 3, so column 2 with length 1
  // takes bytes 1 to 3, "é". A column of 0 would wrap round here, but the next line turns it away
  // before first is used.
  const auto first = static_cast<std::size_t>(col - 1);
  if (col < 1 || first >= starts.size()) return {};
  // A length that runs past the row is cut at its end, so the result may be shorter than asked.
  const std::size_t last = std::min(starts.size(), first + static_cast<std::size_t>(length));
  const std::size_t end = last < starts.size() ? starts[last] : line.size();
  return line.substr(starts[first], end - starts[first]);
}

Cursor TmuxSession::cursor() const {
  std::istringstream in(tmux({"display-message", "-p", "-t", target(), "#{cursor_y} #{cursor_x} #{cursor_flag}"}));
  Cursor c;
  in >> c.row >> c.col >> c.visible;
  // tmux counts rows and columns from 0, the page from 1.
  ++c.row;
  ++c.col;
  return c;
}

bool TmuxSession::alternateScreen() const {
  return tmux({"display-message", "-p", "-t", target(), "#{alternate_on}"}).starts_with("1");
}

bool TmuxSession::keypadTransmit() const {
  // Either flag alone is enough: "10" and "01" both count as transmit mode. The line feed is part
  // of tmux's output.
  return tmux({"display-message", "-p", "-t", target(), "#{keypad_flag}#{keypad_cursor_flag}"}) != "00\n";
}

int TmuxSession::bells() const {
  // Until the first bell the file does not exist, and the loop then counts 0.
  std::ifstream in(base_.path() / "bells");
  int count = 0;
  for (std::string line; std::getline(in, line);) ++count;
  return count;
}

bool TmuxSession::waitUntil(const std::function<bool()>& condition, std::chrono::milliseconds timeout) const {
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  for (;;) {
    // The condition is tested before the deadline, so it gets at least one try even with a timeout
    // of zero, and one more after the last sleep.
    if (condition()) return true;
    if (std::chrono::steady_clock::now() >= deadline) return false;
    std::this_thread::sleep_for(kPollInterval);
  }
}

bool TmuxSession::waitForText(std::string_view text, int row, int col, std::chrono::milliseconds timeout) const {
  // textAt counts cells, so the length must be in glyphs; the byte count of "é" would ask for two
  // cells.
  const auto length = static_cast<int>(glyphStarts(std::string(text)).size());
  return waitUntil([&] { return textAt(row, col, length) == text; }, timeout);
}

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
        // The wrapper writes the status under another name and then renames it, so a file found
        // here is complete.
        if (auto text = readFile(base_.path() / "status")) status = std::atoi(text->c_str());
        return status.has_value();
      },
      timeout);
  return status;
}

// The inner shell notes its own pid and then becomes env and finally the program by exec, so the
// number stays right. The file outlives the program, and pid() goes on answering after the exit.
int TmuxSession::pid() const {
  int pid = 0;
  waitUntil([&] {
    if (auto text = readFile(base_.path() / "pid")) pid = std::atoi(text->c_str());
    return pid > 0;
  });
  if (pid <= 0) throw std::runtime_error("the program did not start");
  return pid;
}

void TmuxSession::signal(int signo) const {
  if (kill(pid(), signo) != 0) throw std::system_error(errno, std::generic_category(), "kill");
}

std::string TmuxSession::terminalModesBefore() const {
  return withoutFirstLine(readFile(base_.path() / "stty-before").value_or(""));
}

// The wrapper writes this file before the status, so it is complete once waitForExit has returned
// a value. Read earlier, it may give an empty string.
std::string TmuxSession::terminalModesAfter() const {
  return withoutFirstLine(readFile(base_.path() / "stty-after").value_or(""));
}

std::string TmuxSession::dump() const {
  std::ostringstream out;
  out << "screen:\n";
  int row = 0;
  for (const std::string& line : screen()) {
    ++row;
    // The extra blank before rows 1 to 9 keeps the left edge in line with rows 10 and up.
    out << (row < 10 ? " " : "") << row << "|" << line << "|\n";
  }
  return out.str();
}

Finished runWithoutTerminal(const std::vector<std::string>& argv) { return run(argv); }

}  // namespace hb::e2e
