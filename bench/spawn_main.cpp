// homebooks_spawn ROUNDS DIRECTORY PROGRAM [ARGUMENT...] [-- PROGRAM [ARGUMENT...]]...:
// runs each program in the directory once a round, one after another, for
// as many rounds as asked, with nothing on standard input and its output
// thrown away, and prints a line a program: the median wall-clock
// milliseconds of one run and the largest peak memory (KiB) of any. Taken
// in turns, the programs share whatever else the machine is doing at the
// time, so that their ratios hold steadier than their times. A program of
// its own, and small, because a child's peak memory counts the pages of
// the process it was forked from until it executes.
#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

extern char** environ;

namespace {

struct Program {
  std::vector<char*> line;  // ends in a null pointer, as posix_spawn takes it
  std::vector<double> milliseconds;
  long peakKib = 0;
};

// The programs of argv, split at each lone "--".
std::vector<Program> programsOf(char** first, char** end) {
  std::vector<Program> programs(1);
  for (char** word = first; word != end; ++word) {
    if (std::strcmp(*word, "--") == 0) {
      programs.emplace_back();
      continue;
    }
    programs.back().line.push_back(*word);
  }
  for (Program& program : programs) program.line.push_back(nullptr);
  return programs;
}

bool runOnce(Program& program, const posix_spawn_file_actions_t& files) {
  const auto start = std::chrono::steady_clock::now();
  pid_t pid = 0;
  if (program.line.size() < 2 || posix_spawn(&pid, program.line[0], &files, nullptr, program.line.data(), environ) != 0)
    return false;
  int status = 0;
  rusage usage{};
  if (::wait4(pid, &status, 0, &usage) != pid || !WIFEXITED(status) || WEXITSTATUS(status) > 1) return false;
  program.milliseconds.push_back(
      std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
  program.peakKib = std::max(program.peakKib, usage.ru_maxrss);
  return true;
}

double median(std::vector<double> values) {
  const auto middle = values.begin() + static_cast<std::ptrdiff_t>(values.size() / 2);
  std::nth_element(values.begin(), middle, values.end());
  return *middle;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 4) {
    std::fprintf(stderr, "usage: homebooks_spawn ROUNDS DIRECTORY PROGRAM [ARGUMENT...] [-- PROGRAM [ARGUMENT...]]...\n");
    return 2;
  }
  const int rounds = std::atoi(argv[1]);
  if (rounds < 1 || ::chdir(argv[2]) != 0) return 2;
  std::vector<Program> programs = programsOf(argv + 3, argv + argc);
  posix_spawn_file_actions_t files;
  posix_spawn_file_actions_init(&files);
  posix_spawn_file_actions_addopen(&files, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&files, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&files, 2, "/dev/null", O_WRONLY, 0);
  for (int round = 0; round < rounds; ++round)
    for (Program& program : programs)
      if (!runOnce(program, files)) return 3;
  for (const Program& program : programs) std::printf("%.3f %ld\n", median(program.milliseconds), program.peakKib);
  return 0;
}
