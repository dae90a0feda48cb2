// The exit statuses of the program and of every command, and the help's
// words for them, in one place.
#pragma once

namespace hb {

enum ExitStatus : int {
  kDone = 0,
  // Check found something, import refused its CSV, diff found a
  // difference, merge a conflict, or the full-screen program found no
  // terminal it can run on.
  kFoundSomething = 1,
  kNoTerminal = 1,
  kServiceFailed = 2,  // a file or the output could not be read or written
  kUsageError = 64,
};

// The help's own lines are broken to fit an 80-column terminal.
inline constexpr const char* kExitStatusHelp =
    "Exit status: 0 done; 1 check found something, import refused its CSV, diff\n"
    "found a difference, merge a conflict, or the full-screen program found no\n"
    "terminal it can run on; 2 a file or the output could not be read or written;\n"
    "64 a usage error.";

}  // namespace hb
