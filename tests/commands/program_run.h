// Runs the built homebooks as a command, the way a shell runs it: its
// standard output and error kept whole, its exit status, and the
// environment, user and terminal a test chooses.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace hb::test {

struct RunOptions {
  std::filesystem::path directory = ".";  // the current directory
  std::string locale = "C";               // LC_ALL
  std::vector<std::string> environment = {};  // more NAME=value
  bool asNobody = false;                  // where the tests run as root, as user nobody
  bool onTerminal = false;                // standard output a pseudo-terminal
};

struct ProgramRun {
  int status = -1;  // as a shell reports it: 128 + n after signal n
  std::string out;  // from a pseudo-terminal with its line ends as "\r\n"
  std::string err;
};

ProgramRun runHomebooks(const std::vector<std::string>& arguments, const RunOptions& options = {});

// A running homebooks, for a test that acts while it runs.
class StartedProgram {
 public:
  StartedProgram(const std::vector<std::string>& arguments, const RunOptions& options = {});
  ~StartedProgram();
  StartedProgram(const StartedProgram&) = delete;
  StartedProgram& operator=(const StartedProgram&) = delete;

  // Whether it has not yet ended.
  bool running() const;
  ProgramRun wait();

 private:
  int pid_ = -1;
  int out_ = -1;
  int err_ = -1;
};

// Whether a program is on the PATH.
bool onPath(const std::string& program);

}  // namespace hb::test
