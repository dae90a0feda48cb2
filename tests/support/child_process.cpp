/*
 * Starts a program with fork and exec, collects its output and reaps it. The constructor opens the
 * channels, forks, and blocks on a report pipe until the child has either executed the program or
 * sent back the step that failed. After that readLine takes output line by line through pending_,
 * and finish drains what is left and waits for the child. pid_ stays positive until the child has
 * been waited for, which is what kill and the destructor go by.
 */
#include "tests/support/child_process.h"

#include <fcntl.h>
#include <grp.h>
#include <poll.h>
#include <pty.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <system_error>

extern char** environ;

namespace hb::test {
namespace {

constexpr uid_t kNobody = 65534;
constexpr gid_t kNoGroup = 65534;

// Takes the error from errno, so a caller holding a saved code puts it back there first.
[[noreturn]] void fail(const std::string& what) { throw std::system_error(errno, std::generic_category(), what); }

// Both ends of a pipe, or of a pseudo-terminal, closed on exec.
void makeChannel(bool terminal, int fds[2]) {
  // For both kinds fds[0] is the end the parent reads and fds[1] the end the child writes.
  if (!terminal) {
    if (::pipe2(fds, O_CLOEXEC) != 0) fail("pipe");
    return;
  }
  if (::openpty(&fds[0], &fds[1], nullptr, nullptr, nullptr) != 0) fail("openpty");
  // openpty takes no close-on-exec flag, so it is set afterwards.
  for (int i = 0; i < 2; ++i) ::fcntl(fds[i], F_SETFD, FD_CLOEXEC);
}

// The pointers borrow from texts, which must outlive the result unchanged.
std::vector<char*> nullTerminated(const std::vector<std::string>& texts) {
  std::vector<char*> out;
  for (const std::string& t : texts) out.push_back(const_cast<char*>(t.c_str()));
  out.push_back(nullptr);
  return out;
}

// What the child could not do before its program ran, sent back through a
// pipe that the exec closes: the step's index and errno.
struct SetUpFailure {
  // An index into kSteps, so the numbers passed to failed and reportFailure must follow the order
  // of that table.
  int step;
  int error;
};
constexpr const char* kSteps[] = {"open /dev/null", "enter its directory", "open the program", "give up root",
                                  "execute the program"};

[[noreturn]] void reportFailure(int report, int step) {
  // errno is saved before write can change it. The child leaves by _exit so that it does not flush
  // stdio buffers or run exit handlers copied from the parent.
  const SetUpFailure f{step, errno};
  [[maybe_unused]] ssize_t ignored = ::write(report, &f, sizeof f);
  ::_exit(127);
}

// In the child, between fork and exec: only system calls.
[[noreturn]] void becomeProgram(const char* const* args, char* const* envp, const ChildOptions& options,
                                const char* directory, int out, int err, int report) {
  auto failed = [report](int step) { reportFailure(report, step); };
  // The copies dup2 makes lack the close-on-exec flag, so descriptors 0 to 2 survive the exec
  // while the originals close.
  const int in = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
  if (in < 0) failed(0);
  ::dup2(in, STDIN_FILENO);
  ::dup2(out, STDOUT_FILENO);
  ::dup2(err, STDERR_FILENO);
  // Comes before the program is opened, so a relative argv[0] is looked up from the new directory.
  if (*directory != '\0' && ::chdir(directory) != 0) failed(1);
  if (options.asNobody && ::geteuid() == 0) {
    const int program = ::open(args[0], O_PATH | O_CLOEXEC);
    if (program < 0) failed(2);
    // The order matters: once setuid has given up root, the process may no longer change its
    // groups.
    if (::setgroups(0, nullptr) != 0 || ::setgid(kNoGroup) != 0 || ::setuid(kNobody) != 0) failed(3);
    ::execveat(program, "", const_cast<char* const*>(args), envp, AT_EMPTY_PATH);
  } else {
    ::execve(args[0], const_cast<char* const*>(args), envp);
  }
  // Reached only when the exec failed, since a successful one does not return.
  reportFailure(report, 4);
}

}  // namespace

std::vector<std::string> inheritedEnvironment() {
  std::vector<std::string> out;
  for (char** e = environ; *e != nullptr; ++e) out.emplace_back(*e);
  return out;
}

ChildProcess::ChildProcess(const std::vector<std::string>& argv, const ChildOptions& options) {
  // Built before the fork, because the child must not allocate memory.
  const std::vector<char*> args = nullTerminated(argv);
  const std::vector<char*> envp = nullTerminated(options.environment);
  const std::string directory = options.directory.string();
  int out[2];
  int err[2] = {-1, -1};
  int report[2];
  makeChannel(options.onTerminal, out);
  if (options.errorsApart) makeChannel(false, err);
  makeChannel(false, report);
  pid_ = ::fork();
  if (pid_ < 0) fail("fork");
  if (pid_ == 0)
    becomeProgram(args.data(), envp.data(), options, directory.c_str(), out[1], options.errorsApart ? err[1] : out[1],
                  report[1]);
  // The parent has to drop its writing ends, or its reads would never see the end of the output or
  // of the report.
  for (int fd : {out[1], err[1], report[1]})
    if (fd >= 0) ::close(fd);
  out_ = out[0];
  err_ = err[0];
  SetUpFailure failure{};
  ssize_t n;
  // Reads 0 bytes once a successful exec closes the pipe, or a whole SetUpFailure when a step
  // failed.
  while ((n = ::read(report[0], &failure, sizeof failure)) < 0 && errno == EINTR) {
  }
  ::close(report[0]);
  if (n == sizeof failure) {
    // The destructor does not run when a constructor throws, so the child is reaped here. errno is
    // set afterwards because finish makes system calls of its own.
    finish();
    errno = failure.error;
    fail("cannot " + std::string(kSteps[failure.step]) + " for " + argv.front() +
         (options.asNobody ? " as nobody" : ""));
  }
}

ChildProcess::~ChildProcess() {
  if (pid_ > 0) {
    ::kill(pid_, SIGKILL);
    ::waitpid(pid_, nullptr, 0);
  }
  if (out_ >= 0) ::close(out_);
  if (err_ >= 0) ::close(err_);
}

// Serves lines from pending_ before reading more: a chunk "a\nb" returns "a" and keeps "b". The
// limit starts anew with each chunk, and an unfinished line stays in pending_ for a later call or
// for finish.
std::optional<std::string> ChildProcess::readLine(std::chrono::milliseconds quietLimit) {
  for (;;) {
    if (const std::size_t end = pending_.find('\n'); end != std::string::npos) {
      std::string line = pending_.substr(0, end);
      pending_.erase(0, end + 1);
      return line;
    }
    pollfd ready{out_, POLLIN, 0};
    const int polled = ::poll(&ready, 1, static_cast<int>(quietLimit.count()));
    if (polled < 0 && errno == EINTR) continue;
    if (polled <= 0) return std::nullopt;
    char chunk[512];
    const ssize_t n = ::read(out_, chunk, sizeof chunk);
    if (n < 0 && errno == EINTR) continue;
    // A pipe ends with 0, a pseudo-terminal with an error once its other side is closed; both mean
    // no more output.
    if (n <= 0) return std::nullopt;
    pending_.append(chunk, static_cast<std::size_t>(n));
  }
}

void ChildProcess::kill(int signal) const {
  // After finish pid_ is -1, and kill with -1 would signal every process this one may signal.
  if (pid_ > 0) ::kill(pid_, signal);
}

bool ChildProcess::running() const {
  siginfo_t info{};
  // WNOWAIT leaves an ended child to be collected by finish. si_pid stays 0 while it has not
  // ended.
  return ::waitid(P_PID, static_cast<id_t>(pid_), &info, WEXITED | WNOHANG | WNOWAIT) == 0 && info.si_pid == 0;
}

// Starts from what readLine left over, so no output is lost. It returns only when all writing ends
// are closed, including any the child passed on to its own children.
ChildExit ChildProcess::finish() {
  ChildExit exit;
  exit.out = std::move(pending_);
  pending_.clear();
  // poll ignores a negative descriptor, which covers errors that share the output channel and,
  // below, a channel that has ended.
  pollfd fds[2] = {{out_, POLLIN, 0}, {err_, POLLIN, 0}};
  int open = err_ >= 0 ? 2 : 1;
  while (open > 0) {
    if (::poll(fds, 2, -1) < 0) {
      if (errno == EINTR) continue;
      fail("poll");
    }
    for (int i = 0; i < 2; ++i) {
      if (fds[i].fd < 0 || fds[i].revents == 0) continue;
      char chunk[8192];
      const ssize_t n = ::read(fds[i].fd, chunk, sizeof chunk);
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) {
        fds[i].fd = -1;
        --open;
        continue;
      }
      (i == 0 ? exit.out : exit.err).append(chunk, static_cast<std::size_t>(n));
    }
  }
  int status = 0;
  while (::waitpid(pid_, &status, 0) < 0 && errno == EINTR) {
  }
  pid_ = -1;
  // A child killed by SIGKILL (9) gives 137.
  exit.status = WIFSIGNALED(status) ? 128 + WTERMSIG(status) : WEXITSTATUS(status);
  return exit;
}

}  // namespace hb::test
