// The signals the terminal backend answers. The handlers only take note (a
// flag and a byte on a self-pipe that the wait loops poll); the program then
// unwinds or redraws at its next wait. A termination also starts a
// watchdog: a program that has not given the terminal back half a second
// later (blocked in a call that does not return) is ended then. That, and
// every other signal whose default action ends the process, first gives the
// terminal back, with async-signal-safe calls only, and then takes the
// default action of the signal that came.
#pragma once

#include <termios.h>

#include <string_view>

namespace hb {

// Starts noting SIGINT, SIGTERM, SIGHUP (unless the program was started with
// them ignored) and SIGWINCH, and guarding against the crashes (SIGSEGV,
// SIGABRT, SIGBUS, SIGFPE, SIGILL, SIGQUIT) and the other signals that end a
// process (SIGUSR1, SIGALRM, SIGPIPE, SIGXCPU, the real-time signals and
// the rest, unless the program was started with them ignored). Throws
// std::system_error if the pipe cannot be made, std::logic_error if already
// installed.
void installSignalHandlers();
// The modes and escape strings that give the terminal back after a crash or
// an exit that skips the destructor.
void armTerminalRestore(const termios& modes, std::string_view leaveSequence);
// Puts the previous handlers back and stops the watchdog.
void uninstallSignalHandlers();

// Readable when a signal has been noted.
int signalWakeFd();
void drainSignalWake();
// SIGINT, SIGTERM or SIGHUP once one has come (it stays noted), else 0.
int notedTermination();
// Whether the window size changed since the last call.
bool takeWindowResize();

}  // namespace hb
