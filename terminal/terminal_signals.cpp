#include "terminal/terminal_signals.h"

#include <fcntl.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <stdexcept>
#include <system_error>

namespace hb {
namespace {

constexpr int kNoted[] = {SIGINT, SIGTERM, SIGHUP, SIGWINCH};
// The program's own crashes, guarded whatever the program was started with.
constexpr int kCrashes[] = {SIGSEGV, SIGABRT, SIGBUS, SIGFPE, SIGILL, SIGQUIT};
// Every other signal whose default action ends the process, with a core or
// without, mostly sent by another program; the real-time signals are of
// them too. One that the program was started with ignored (SIGXFSZ, which
// main ignores, SIGPIPE under some parents) stays ignored.
constexpr int kEnding[] = {SIGTRAP, SIGSYS,  SIGXCPU, SIGXFSZ, SIGUSR1, SIGUSR2,
                           SIGPIPE, SIGVTALRM, SIGPROF, SIGIO,   SIGPWR,  SIGSTKFLT};
// How long a noted termination may take to unwind before it is ended.
constexpr timespec kWatchdogDelay{0, 500'000'000};

volatile std::sig_atomic_t gTermination = 0;
volatile std::sig_atomic_t gResized = 0;
volatile std::sig_atomic_t gArmed = 0;
int gWake[2] = {-1, -1};
bool gInstalled = false;
// SIGALRM on the monotonic clock, or none when no timer could be made.
timer_t gWatchdog{};
bool gHaveWatchdog = false;

struct sigaction gPreviousNoted[std::size(kNoted)];
bool gNoting[std::size(kNoted)];
// The signals that give the terminal back and die, by number.
struct sigaction gPreviousFatal[NSIG];
bool gGuarded[NSIG];

// What a crash handler needs, kept where it can reach it without allocating.
termios gModes;
char gLeave[256];
std::size_t gLeaveLength = 0;

// A stack for the fatal handlers, so that a stack overflow still restores.
alignas(16) char gAltStack[64 * 1024];

void leaveTerminalNow() {
  if (!gArmed) return;
  gArmed = 0;
  tcsetattr(STDIN_FILENO, TCSANOW, &gModes);
  std::size_t done = 0;
  while (done < gLeaveLength) {
    ssize_t n = write(STDOUT_FILENO, gLeave + done, gLeaveLength - done);
    if (n <= 0) break;
    done += static_cast<std::size_t>(n);
  }
}

void startWatchdog() {
  const itimerspec once{{0, 0}, kWatchdogDelay};
  if (gHaveWatchdog) timer_settime(gWatchdog, 0, &once, nullptr);
  else alarm(1);
}

void stopWatchdog() {
  const itimerspec never{};
  if (gHaveWatchdog) timer_settime(gWatchdog, 0, &never, nullptr);
  else alarm(0);
}

extern "C" void noteSignal(int signo) {
  const int savedErrno = errno;
  if (signo == SIGWINCH) {
    gResized = 1;
  } else if (!gTermination) {
    gTermination = signo;
    startWatchdog();
  }
  const char byte = 0;
  [[maybe_unused]] ssize_t ignored = write(gWake[1], &byte, 1);
  errno = savedErrno;
}

// Installed with SA_RESETHAND: the signal, raised again, takes its default
// action once this returns.
extern "C" void restoreAndDie(int signo) {
  leaveTerminalNow();
  raise(signo);
}

// The watchdog's SIGALRM, or one from elsewhere: the program ends by the
// termination that was noted, if one was.
extern "C" void endNow(int signo) {
  leaveTerminalNow();
  const int ending = gTermination ? static_cast<int>(gTermination) : signo;
  signal(ending, SIG_DFL);
  raise(ending);
}

extern "C" void leaveAtExit() { leaveTerminalNow(); }

void setHandler(int signo, void (*handler)(int), int flags, struct sigaction* previous) {
  struct sigaction action {};
  action.sa_handler = handler;
  sigemptyset(&action.sa_mask);
  action.sa_flags = flags;
  sigaction(signo, &action, previous);
}

void guard(int signo, bool evenIfIgnored) {
  sigaction(signo, nullptr, &gPreviousFatal[signo]);
  if (!evenIfIgnored && gPreviousFatal[signo].sa_handler == SIG_IGN) return;
  setHandler(signo, restoreAndDie, SA_RESETHAND | SA_ONSTACK, nullptr);
  gGuarded[signo] = true;
}

}  // namespace

void installSignalHandlers() {
  if (gInstalled) throw std::logic_error("only one terminal backend can run at a time");
  if (pipe2(gWake, O_CLOEXEC | O_NONBLOCK) != 0) throw std::system_error(errno, std::generic_category(), "pipe");
  gTermination = 0;
  gResized = 0;

  stack_t stack{};
  stack.ss_sp = gAltStack;
  stack.ss_size = sizeof gAltStack;
  sigaltstack(&stack, nullptr);

  for (std::size_t i = 0; i < std::size(kNoted); ++i) {
    sigaction(kNoted[i], nullptr, &gPreviousNoted[i]);
    // A program started with a terminating signal ignored (nohup, a
    // background job) keeps it ignored.
    gNoting[i] = kNoted[i] == SIGWINCH || gPreviousNoted[i].sa_handler != SIG_IGN;
    if (gNoting[i]) setHandler(kNoted[i], noteSignal, SA_RESTART, nullptr);
  }
  sigevent alarmSignal{};
  alarmSignal.sigev_notify = SIGEV_SIGNAL;
  alarmSignal.sigev_signo = SIGALRM;
  gHaveWatchdog = timer_create(CLOCK_MONOTONIC, &alarmSignal, &gWatchdog) == 0;
  sigaction(SIGALRM, nullptr, &gPreviousFatal[SIGALRM]);
  setHandler(SIGALRM, endNow, SA_RESETHAND | SA_ONSTACK, nullptr);
  gGuarded[SIGALRM] = true;
  for (int signo : kCrashes) guard(signo, true);
  for (int signo : kEnding) guard(signo, false);
  for (int signo = SIGRTMIN; signo <= SIGRTMAX; ++signo) guard(signo, false);

  static bool atExitRegistered = false;
  if (!atExitRegistered) atExitRegistered = std::atexit(leaveAtExit) == 0;
  gInstalled = true;
}

void armTerminalRestore(const termios& modes, std::string_view leaveSequence) {
  gModes = modes;
  gLeaveLength = std::min(leaveSequence.size(), sizeof gLeave);
  std::memcpy(gLeave, leaveSequence.data(), gLeaveLength);
  gArmed = 1;
}

void uninstallSignalHandlers() {
  if (!gInstalled) return;
  gArmed = 0;
  stopWatchdog();
  if (gHaveWatchdog) timer_delete(gWatchdog);
  gHaveWatchdog = false;
  for (std::size_t i = 0; i < std::size(kNoted); ++i)
    if (gNoting[i]) sigaction(kNoted[i], &gPreviousNoted[i], nullptr);
  for (int signo = 1; signo < NSIG; ++signo) {
    if (gGuarded[signo]) sigaction(signo, &gPreviousFatal[signo], nullptr);
    gGuarded[signo] = false;
  }
  close(gWake[0]);
  close(gWake[1]);
  gWake[0] = gWake[1] = -1;
  gInstalled = false;
}

int signalWakeFd() { return gWake[0]; }

void drainSignalWake() {
  char buffer[64];
  while (read(gWake[0], buffer, sizeof buffer) > 0) {
  }
}

int notedTermination() { return gTermination; }

bool takeWindowResize() {
  if (!gResized) return false;
  gResized = 0;
  return true;
}

}  // namespace hb
