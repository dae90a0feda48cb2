// Runs tests/fault/ledger_driver as a child process: its output read line
// by line, a signal sent at a chosen point, its exit status and errors.
#pragma once

#include <sys/types.h>

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "tests/support/child_process.h"

namespace hb::test {

class DriverProcess {
 public:
  // Starts the driver on script in directory, with its options first.
  DriverProcess(const std::filesystem::path& directory, std::string_view script,
                const std::vector<std::string>& options = {});

  // Reads the output up to the count-th line equal to line counted from the
  // start; false if the driver ends, or goes quiet for a minute, first.
  bool waitForLine(std::string_view line, int count = 1);
  void kill(int signal) const { child_.kill(signal); }
  // Whether the driver has not yet ended.
  bool running() const { return child_.running(); }

  struct Exit {
    int status = -1;  // as a shell reports it: 128 + n after signal n
    std::vector<std::string> lines;
    std::string errors;
  };
  // Waits for the driver to end.
  Exit wait();
  pid_t pid() const { return child_.pid(); }

 private:
  bool readLine();

  ChildProcess child_;  // a driver still running when this goes is killed
  std::vector<std::string> lines_;
};

// Runs the driver to its end.
DriverProcess::Exit runDriver(const std::filesystem::path& directory, std::string_view script,
                              const std::vector<std::string>& options = {});

}  // namespace hb::test
