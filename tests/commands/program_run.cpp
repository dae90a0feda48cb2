/*
 * Forks the program with the arguments, environment, directory and user a test asks for, and keeps
 * the reading ends of its standard output and error. wait() drains both streams to their ends and
 * only then reaps the child: a program blocked on a full pipe would never exit if it were waited
 * for first. pid_ goes back to -1 once the child is reaped, which tells the destructor that
 * nothing is left to kill.
 */
#include "tests/commands/program_run.h"

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <sys/wait.h>
#include <unistd.h>

#include <grp.h>

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <stdexcept>
#include <system_error>

extern char** environ;

namespace hb::test {
namespace {

constexpr uid_t kNobody = 65534;
constexpr gid_t kNoGroup = 65534;

std::vector<std::string> environmentFor(const RunOptions& options) {
  std::vector<std::string> out;
  for (char** e = environ; *e != nullptr; ++e) {
    const std::string_view v(*e);
    // Inherited from the tester's shell, these would change the program's language or colour. A
    // NO_COLOR that a test sets is added after this filter and so stays.
    if (v.starts_with("LC_ALL=") || v.starts_with("LANG=") || v.starts_with("NO_COLOR=")) continue;
    out.emplace_back(v);
  }
  out.push_back("LC_ALL=" + options.locale);
  out.insert(out.end(), options.environment.begin(), options.environment.end());
  return out;
}

// Both ends of a pipe, or of a pseudo-terminal for standard output.
void makeOutput(bool terminal, int fds[2]) {
  if (terminal) {
    if (::openpty(&fds[0], &fds[1], nullptr, nullptr, nullptr) != 0)
      throw std::system_error(errno, std::generic_category(), "openpty");
    return;
  }
  if (::pipe(fds) != 0) throw std::system_error(errno, std::generic_category(), "pipe");
}

// Reads both outputs to their ends; a pseudo-terminal ends with EIO once
// the program has closed it.
void readBoth(int out, int err, std::string& outText, std::string& errText) {
  pollfd fds[2] = {{out, POLLIN, 0}, {err, POLLIN, 0}};
  int open = 2;
  while (open > 0) {
    if (::poll(fds, 2, -1) < 0) {
      if (errno == EINTR) continue;
      throw std::system_error(errno, std::generic_category(), "poll");
    }
    for (int i = 0; i < 2; ++i) {
      // A closed stream may report POLLHUP without POLLIN, so any event leads to a read, whose 0
      // or error then ends that stream.
      if (fds[i].fd < 0 || fds[i].revents == 0) continue;
      char chunk[8192];
      const ssize_t n = ::read(fds[i].fd, chunk, sizeof chunk);
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) {
        // poll passes over a negative descriptor. The real one stays open here, for the destructor
        // to close.
        fds[i].fd = -1;
        --open;
        continue;
      }
      (i == 0 ? outText : errText).append(chunk, static_cast<std::size_t>(n));
    }
  }
}

}  // namespace

StartedProgram::StartedProgram(const std::vector<std::string>& arguments, const RunOptions& options) {
  std::vector<std::string> argv = {HOMEBOOKS_PROGRAM};
  argv.insert(argv.end(), arguments.begin(), arguments.end());
  std::vector<std::string> env = environmentFor(options);
  // These point into the strings of argv and env, which must not change before execve.
  std::vector<char*> args, envp;
  for (std::string& a : argv) args.push_back(a.data());
  args.push_back(nullptr);
  for (std::string& e : env) envp.push_back(e.data());
  envp.push_back(nullptr);
  const bool dropToNobody = options.asNobody && ::geteuid() == 0;

  int out[2], err[2];
  makeOutput(options.onTerminal, out);
  makeOutput(false, err);
  pid_ = ::fork();
  if (pid_ < 0) throw std::system_error(errno, std::generic_category(), "fork");
  if (pid_ == 0) {
    const int in = ::open("/dev/null", O_RDONLY);
    ::dup2(in, STDIN_FILENO);
    ::dup2(out[1], STDOUT_FILENO);
    ::dup2(err[1], STDERR_FILENO);
    for (int fd : {in, out[0], out[1], err[0], err[1]}) ::close(fd);
    if (::chdir(options.directory.c_str()) != 0) ::_exit(126);
    // Groups and group id go before the user id: as nobody the process could no longer change
    // them.
    if (dropToNobody && (::setgroups(0, nullptr) != 0 || ::setgid(kNoGroup) != 0 || ::setuid(kNobody) != 0))
      ::_exit(126);
    ::execve(args[0], args.data(), envp.data());
    ::_exit(127);
  }
  ::close(out[1]);
  ::close(err[1]);
  // Had the parent kept its writing ends open, readBoth would never see the streams end.
  out_ = out[0];
  err_ = err[0];
}

StartedProgram::~StartedProgram() {
  if (pid_ > 0) {
    ::kill(pid_, SIGKILL);
    ::waitpid(pid_, nullptr, 0);
  }
  if (out_ >= 0) ::close(out_);
  if (err_ >= 0) ::close(err_);
}

bool StartedProgram::running() const {
  siginfo_t info{};
  // WNOWAIT leaves an ended child for wait() to reap; si_pid stays 0 while it still runs.
  return ::waitid(P_PID, static_cast<id_t>(pid_), &info, WEXITED | WNOHANG | WNOWAIT) == 0 && info.si_pid == 0;
}

ProgramRun StartedProgram::wait() {
  ProgramRun run;
  readBoth(out_, err_, run.out, run.err);
  int status = 0;
  while (::waitpid(pid_, &status, 0) < 0 && errno == EINTR) {
  }
  pid_ = -1;
  // A program killed by SIGKILL, signal 9, gives 137.
  run.status = WIFSIGNALED(status) ? 128 + WTERMSIG(status) : WEXITSTATUS(status);
  return run;
}

ProgramRun runHomebooks(const std::vector<std::string>& arguments, const RunOptions& options) {
  return StartedProgram(arguments, options).wait();
}

bool onPath(const std::string& program) {
  const char* path = std::getenv("PATH");
  std::string_view rest = path ? path : "";
  while (!rest.empty()) {
    const std::size_t colon = rest.find(':');
    const std::string dir(rest.substr(0, colon));
    if (!dir.empty() && ::access((dir + "/" + program).c_str(), X_OK) == 0) return true;
    // The last directory has no colon after it, and the empty rest ends the loop.
    rest = colon == std::string_view::npos ? "" : rest.substr(colon + 1);
  }
  return false;
}

}  // namespace hb::test
