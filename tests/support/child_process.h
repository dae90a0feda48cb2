// A program the tests run as a child process: standard input from /dev/null,
// its output read back through a pipe and its errors through the same pipe
// or one of their own, a signal sent when a test chooses, its exit status as
// a shell reports it. A child still running when this goes is killed.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <optional>
#include <string>
#include <vector>

namespace hb::test {

// The environment of this process, as NAME=value texts.
std::vector<std::string> inheritedEnvironment();

class ChildProcess {
 public:
  enum class Errors { WithOutput, Apart };

  // Starts argv[0], a path, with the arguments after it.
  ChildProcess(const std::vector<std::string>& argv, Errors errors,
               const std::vector<std::string>& environment = inheritedEnvironment());
  ~ChildProcess();
  ChildProcess(const ChildProcess&) = delete;
  ChildProcess& operator=(const ChildProcess&) = delete;

  // The next line of output without its newline; none once the output has
  // ended, or when nothing more comes for quietLimit.
  std::optional<std::string> readLine(std::chrono::milliseconds quietLimit);
  // The output not read yet, up to its end.
  std::string readRest();
  // The errors up to their end, when they come apart.
  std::string readErrors();

  pid_t pid() const { return pid_; }
  void kill(int signal) const;
  // Whether the child has not yet ended.
  bool running() const;
  // Waits for the child to end: 128 + n after signal n.
  int wait();

 private:
  pid_t pid_ = -1;
  int out_ = -1;
  int err_ = -1;
  std::string pending_;  // output read past the last line taken
};

}  // namespace hb::test
