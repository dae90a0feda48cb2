// Runs the built homebooks as a command, the way a shell runs it: its
// standard output and error kept apart and whole, its exit status, and the
// directory, locale, user and terminal a test chooses.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "tests/support/child_process.h"

namespace hb::test {

struct RunOptions {
  std::filesystem::path directory = ".";  // the current directory
  std::string locale = "C";               // LC_ALL
  std::vector<std::string> environment = {};  // more NAME=value
  bool asNobody = false;                  // where the tests run as root, as user nobody
  bool onTerminal = false;                // standard output a pseudo-terminal
  // Standard output written to this file, not read back through a pipe.
  std::filesystem::path outputFile = {};
};

using ProgramRun = ChildExit;

ProgramRun runHomebooks(const std::vector<std::string>& arguments, const RunOptions& options = {});

// A running homebooks, for a test that acts while it runs.
class StartedProgram : public ChildProcess {
 public:
  StartedProgram(const std::vector<std::string>& arguments, const RunOptions& options = {});
  ProgramRun wait() { return finish(); }
};

// Whether a program is on the PATH.
bool onPath(const std::string& program);

}  // namespace hb::test
