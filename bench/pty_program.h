// The built program run on a pseudo-terminal of its own, as a user's
// terminal runs it: keys typed into the master side, every byte the program
// writes read back and counted, and the CPU time the kernel has charged it.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace hb::bench {

using Clock = std::chrono::steady_clock;

class PtyProgram {
 public:
  // Starts the command (a program and its arguments) in directory on an
  // 80x25 xterm-256color terminal in a UTF-8 locale, whatever terminal this
  // tool runs in, with the environment's NAME=value settings added.
  PtyProgram(const std::vector<std::string>& command, const std::filesystem::path& directory,
             const std::vector<std::string>& environment);
  // Ends the program (SIGTERM, then SIGKILL) and reaps it.
  ~PtyProgram();
  PtyProgram(const PtyProgram&) = delete;
  PtyProgram& operator=(const PtyProgram&) = delete;

  // When the program was started, just before the fork.
  Clock::time_point started() const { return started_; }

  void type(std::string_view keys);
  // Reads the program's output until text has come in what it wrote since
  // the last keys typed; false if it has not by the deadline.
  bool waitFor(std::string_view text, Clock::duration patience);
  // Reads the output until the program has written nothing for quiet.
  void settle(Clock::duration quiet);
  // Reads whatever comes for the whole duration; the bytes that came.
  std::size_t readFor(Clock::duration duration);
  // Types the keys and waits for the first byte the program writes after
  // them: how long that took, or nothing by the deadline.
  std::optional<Clock::duration> firstByteAfter(std::string_view keys, Clock::duration patience);

  // CPU time, user and system, that the program has used so far.
  double cpuSeconds() const;
  // The times the program has gone to sleep and been woken so far.
  long wakeUps() const;

 private:
  // Reads what is there, waiting up to timeout for the first bytes; the
  // number of bytes read, 0 on a timeout.
  std::size_t readSome(Clock::duration timeout);

  Clock::time_point started_;
  pid_t pid_ = -1;
  int master_ = -1;
  std::string sinceKeys_;
};

}  // namespace hb::bench
