#include "tests/fault/driver_process.h"

#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <stdexcept>
#include <system_error>

extern char** environ;

namespace hb::test {
namespace {

// A safety net against a driver that hangs; no test waits this long.
constexpr int kQuietLimitMs = 60'000;

void makePipe(int fds[2]) {
  if (::pipe2(fds, O_CLOEXEC) != 0) throw std::system_error(errno, std::generic_category(), "pipe");
}

std::string readAll(int fd) {
  std::string out;
  char chunk[4096];
  for (;;) {
    ssize_t n = ::read(fd, chunk, sizeof chunk);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return out;
    out.append(chunk, static_cast<std::size_t>(n));
  }
}

}  // namespace

DriverProcess::DriverProcess(const std::filesystem::path& directory, std::string_view script,
                             const std::vector<std::string>& options) {
  std::vector<std::string> argv{LEDGER_DRIVER};
  argv.insert(argv.end(), options.begin(), options.end());
  argv.push_back(directory.string());
  argv.emplace_back(script);
  std::vector<char*> args;
  for (std::string& a : argv) args.push_back(a.data());
  args.push_back(nullptr);

  int out[2], err[2];
  makePipe(out);
  makePipe(err);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
  posix_spawn_file_actions_adddup2(&actions, err[1], STDERR_FILENO);
  const int spawned = ::posix_spawn(&pid_, args[0], &actions, nullptr, args.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  ::close(out[1]);
  ::close(err[1]);
  out_ = out[0];
  err_ = err[0];
  if (spawned != 0) {
    ::close(out_);
    ::close(err_);
    throw std::system_error(spawned, std::generic_category(), "cannot start " + argv[0]);
  }
}

DriverProcess::~DriverProcess() {
  if (pid_ > 0) {
    ::kill(pid_, SIGKILL);
    ::waitpid(pid_, nullptr, 0);
  }
  if (out_ >= 0) ::close(out_);
  if (err_ >= 0) ::close(err_);
}

bool DriverProcess::readLine() {
  for (;;) {
    if (auto end = pending_.find('\n'); end != std::string::npos) {
      lines_.push_back(pending_.substr(0, end));
      pending_.erase(0, end + 1);
      return true;
    }
    pollfd p{out_, POLLIN, 0};
    int ready = ::poll(&p, 1, kQuietLimitMs);
    if (ready < 0 && errno == EINTR) continue;
    if (ready <= 0) return false;
    char chunk[512];
    ssize_t n = ::read(out_, chunk, sizeof chunk);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    pending_.append(chunk, static_cast<std::size_t>(n));
  }
}

bool DriverProcess::waitForLine(std::string_view line, int count) {
  auto seen = [&] { return std::count(lines_.begin(), lines_.end(), line) >= count; };
  while (!seen())
    if (!readLine()) return false;
  return true;
}

void DriverProcess::kill(int signal) const { ::kill(pid_, signal); }

bool DriverProcess::running() const {
  siginfo_t info{};
  return ::waitid(P_PID, static_cast<id_t>(pid_), &info, WEXITED | WNOHANG | WNOWAIT) == 0 && info.si_pid == 0;
}

DriverProcess::Exit DriverProcess::wait() {
  while (readLine()) {
  }
  Exit exit;
  int status = 0;
  while (::waitpid(pid_, &status, 0) < 0 && errno == EINTR) {
  }
  pid_ = -1;
  exit.status = WIFSIGNALED(status) ? 128 + WTERMSIG(status) : WEXITSTATUS(status);
  exit.lines = lines_;
  exit.errors = readAll(err_);
  return exit;
}

DriverProcess::Exit runDriver(const std::filesystem::path& directory, std::string_view script,
                              const std::vector<std::string>& options) {
  return DriverProcess(directory, script, options).wait();
}

}  // namespace hb::test
