/*
 * Runs a command as a child process on its own pseudo-terminal, types into it, gathers what it
 * writes and reads its CPU time and wake-ups from the system. Apart from the destructor's
 * draining, output is taken in only while a caller waits in one of the reading methods, all of
 * which go through readSome. That appends to sinceKeys_, the text waitFor searches, and type
 * empties it before sending new keys. Callers settle the program first where earlier output must
 * not be mistaken for an answer.
 */
#include "bench/pty_program.h"

#include <poll.h>
#include <pty.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <ctime>
#include <fstream>
#include <stdexcept>
#include <system_error>
#include <thread>

#include "console/page.h"

namespace hb::bench {
namespace {

using namespace std::chrono_literals;

// Runs in the forked child and never returns: execv replaces the process, or it exits with 127.
[[noreturn]] void runInChild(const std::vector<std::string>& command, const std::filesystem::path& directory,
                             const std::vector<std::string>& environment) {
  ::setenv("TERM", "xterm-256color", 1);
  ::setenv("LC_ALL", "C.UTF-8", 1);
  // Curses would take these over the terminal's own size.
  ::unsetenv("LINES");
  ::unsetenv("COLUMNS");
  // putenv keeps the pointer instead of copying, so the strings must live until execv. Coming
  // last, these settings override the ones above.
  for (const std::string& setting : environment) ::putenv(const_cast<char*>(setting.c_str()));
  std::vector<char*> argv;
  for (const std::string& word : command) argv.push_back(const_cast<char*>(word.c_str()));
  argv.push_back(nullptr);
  // execv does not search PATH, and after the chdir a relative command path is taken from the new
  // directory.
  if (::chdir(directory.c_str()) == 0) ::execv(argv[0], argv.data());
  std::perror(argv[0]);
  // Skips the exit handlers and buffered output that the child inherited from its parent.
  std::_Exit(127);
}

// Rounds up, since 0.3 ms cut to 0 would make the caller's loop spin. Negative time becomes 0,
// because poll takes a negative timeout as forever.
int pollTimeout(Clock::duration timeout) {
  return static_cast<int>(std::max<Clock::rep>(0, std::chrono::ceil<std::chrono::milliseconds>(timeout).count()));
}

}  // namespace

PtyProgram::PtyProgram(const std::vector<std::string>& command, const std::filesystem::path& directory,
                       const std::vector<std::string>& environment) {
  winsize size{};
  size.ws_row = kRows;
  size.ws_col = kCols;
  // Taken before the fork, so that start-up times include creating the process.
  started_ = Clock::now();
  pid_ = ::forkpty(&master_, nullptr, nullptr, &size);
  if (pid_ < 0) throw std::system_error(errno, std::generic_category(), "forkpty");
  if (pid_ == 0) runInChild(command, directory, environment);
}

PtyProgram::~PtyProgram() {
  ::kill(pid_, SIGTERM);
  // The program restores the terminal on its way out; keep reading so that
  // it never blocks on a full pseudo-terminal.
  for (int i = 0; i < 100 && ::waitpid(pid_, nullptr, WNOHANG) == 0; ++i) {
    // Up to 100 rounds of 10 ms give a silent program about a second to leave. Once its side is
    // closed poll returns at once and read fails, so the sleep keeps the rounds from rushing by.
    pollfd out{master_, POLLIN, 0};
    if (::poll(&out, 1, 10) > 0) {
      char bytes[4096];
      if (::read(master_, bytes, sizeof bytes) <= 0) std::this_thread::sleep_for(10ms);
    }
  }
  // Zero means still running. If the loop has already reaped the child, this returns -1 and
  // nothing more is killed.
  if (::waitpid(pid_, nullptr, WNOHANG) == 0) {
    ::kill(pid_, SIGKILL);
    ::waitpid(pid_, nullptr, 0);
  }
  ::close(master_);
}

void PtyProgram::type(std::string_view keys) {
  sinceKeys_.clear();
  for (std::size_t done = 0; done < keys.size();) {
    // A write may take only part of the keys; the loop sends the rest and retries after a signal.
    const ssize_t put = ::write(master_, keys.data() + done, keys.size() - done);
    if (put < 0 && errno == EINTR) continue;
    if (put < 0) throw std::system_error(errno, std::generic_category(), "typing into the pseudo-terminal");
    done += static_cast<std::size_t>(put);
  }
}

// Makes one read of at most 4096 bytes. A result of 0 means the timeout passed or a signal
// interrupted, never that the program ended, which throws.
std::size_t PtyProgram::readSome(Clock::duration timeout) {
  pollfd out{master_, POLLIN, 0};
  const int ready = ::poll(&out, 1, pollTimeout(timeout));
  if (ready < 0 && errno != EINTR) throw std::system_error(errno, std::generic_category(), "poll");
  if (ready <= 0) return 0;
  char bytes[4096];
  const ssize_t got = ::read(master_, bytes, sizeof bytes);
  if (got < 0 && errno == EINTR) return 0;
  // EIO: the program has closed its side of the terminal.
  if (got <= 0) throw std::runtime_error("the program ended while it was being measured");
  sinceKeys_.append(bytes, static_cast<std::size_t>(got));
  return static_cast<std::size_t>(got);
}

bool PtyProgram::waitFor(std::string_view text, Clock::duration patience) {
  const auto deadline = Clock::now() + patience;
  // Searches everything since the last keys, so text that has already arrived counts, and so does
  // text split between two reads.
  while (sinceKeys_.find(text) == std::string::npos) {
    const auto left = deadline - Clock::now();
    if (left <= Clock::duration::zero()) return false;
    readSome(left);
  }
  return true;
}

// Each read starts the quiet period afresh, so a program that keeps writing holds this up without
// limit.
void PtyProgram::settle(Clock::duration quiet) {
  while (readSome(quiet) > 0) {
  }
}

std::size_t PtyProgram::readFor(Clock::duration duration) {
  const auto deadline = Clock::now() + duration;
  std::size_t bytes = 0;
  // The time left is worked out again after each read: output 4 s into a 10 s stretch leaves 6 s
  // to wait.
  for (auto left = duration; left > Clock::duration::zero(); left = deadline - Clock::now()) bytes += readSome(left);
  return bytes;
}

std::optional<Clock::duration> PtyProgram::firstByteAfter(std::string_view keys, Clock::duration patience) {
  // The clock starts before the write, so the figure covers sending the keys too.
  const auto typed = Clock::now();
  type(keys);
  for (auto left = patience; left > Clock::duration::zero(); left = typed + patience - Clock::now())
    if (readSome(left) > 0) return Clock::now() - typed;
  return std::nullopt;
}

// CPU time of the whole process since it started; the cost of a stretch is the difference between
// two calls.
double PtyProgram::cpuSeconds() const {
  clockid_t clock{};
  timespec used{};
  if (::clock_getcpuclockid(pid_, &clock) != 0 || ::clock_gettime(clock, &used) != 0)
    throw std::runtime_error("cannot read the program's CPU time");
  return static_cast<double>(used.tv_sec) + static_cast<double>(used.tv_nsec) * 1e-9;
}

long PtyProgram::wakeUps() const {
  std::ifstream status("/proc/" + std::to_string(pid_) + "/status");
  const std::string field = "voluntary_ctxt_switches:";
  for (std::string line; std::getline(status, line);)
    if (line.starts_with(field)) return std::stol(line.substr(field.size()));
  throw std::runtime_error("cannot read how often the program woke");
}

}  // namespace hb::bench
