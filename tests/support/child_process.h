// A program the tests run as a child process: standard input from /dev/null,
// its output read back through a pipe or a pseudo-terminal, its errors
// through the same channel or one of their own, as another user where the
// tests run as root, a signal sent when a test chooses, its exit status as a
// shell reports it. A child still running when this goes is killed.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace hb::test {

// The environment of this process, as NAME=value texts.
std::vector<std::string> inheritedEnvironment();

struct ChildOptions {
  std::filesystem::path directory = {};  // its current directory; empty: this process's
  std::vector<std::string> environment = inheritedEnvironment();
  bool errorsApart = false;  // standard error through a pipe of its own, not with the output
  bool onTerminal = false;   // standard output a pseudo-terminal, its line ends then "\r\n"
  // Where the tests run as root, as user nobody, who passes no permission
  // check root would. The program is executed from a descriptor opened
  // before root is given up, so it runs wherever the build is, even under
  // a directory nobody may not enter.
  bool asNobody = false;
};

// How a child ended: its status and all it wrote.
struct ChildExit {
  int status = -1;  // 128 + n after signal n
  std::string out;
  std::string err;  // empty unless the errors came apart
};

class ChildProcess {
 public:
  // Starts argv[0], a path, with the arguments after it; throws when it
  // cannot be started as asked.
  explicit ChildProcess(const std::vector<std::string>& argv, const ChildOptions& options = {});
  ~ChildProcess();
  ChildProcess(const ChildProcess&) = delete;
  ChildProcess& operator=(const ChildProcess&) = delete;

  // The next line of output without its newline; none once the output has
  // ended, or when nothing more comes for quietLimit.
  std::optional<std::string> readLine(std::chrono::milliseconds quietLimit);

  pid_t pid() const { return pid_; }
  void kill(int signal) const;
  // Whether the child has not yet ended.
  bool running() const;
  // Reads the output and the errors to their ends, both at once so that
  // neither pipe fills while the other is read, and waits for the child.
  ChildExit finish();

 private:
  pid_t pid_ = -1;
  int out_ = -1;
  int err_ = -1;
  std::string pending_;  // output read past the last line taken
};

}  // namespace hb::test
