// homebooks_spawn REPEATS DIRECTORY PROGRAM [ARGUMENT...]: runs the program
// in the directory as often as asked, with nothing on standard input and
// its output thrown away, and prints the median wall-clock milliseconds of
// one run and the largest peak memory (KiB) of any. A program of its own,
// and small, because a child's peak memory counts the pages of the process
// it was forked from until it executes.
#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <vector>

extern char** environ;

int main(int argc, char** argv) {
  if (argc < 4) {
    std::fprintf(stderr, "usage: homebooks_spawn REPEATS DIRECTORY PROGRAM [ARGUMENT...]\n");
    return 2;
  }
  const int repeats = std::atoi(argv[1]);
  if (::chdir(argv[2]) != 0) return 2;
  posix_spawn_file_actions_t files;
  posix_spawn_file_actions_init(&files);
  posix_spawn_file_actions_addopen(&files, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&files, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&files, 2, "/dev/null", O_WRONLY, 0);
  std::vector<double> milliseconds;
  long peak = 0;
  for (int i = 0; i < repeats; ++i) {
    const auto start = std::chrono::steady_clock::now();
    pid_t pid = 0;
    if (posix_spawn(&pid, argv[3], &files, nullptr, argv + 3, environ) != 0) return 2;
    int status = 0;
    rusage usage{};
    if (::wait4(pid, &status, 0, &usage) != pid || !WIFEXITED(status) || WEXITSTATUS(status) > 1) return 3;
    milliseconds.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
    peak = std::max(peak, usage.ru_maxrss);
  }
  std::nth_element(milliseconds.begin(), milliseconds.begin() + repeats / 2, milliseconds.end());
  std::printf("%.3f %ld\n", milliseconds[static_cast<std::size_t>(repeats / 2)], peak);
  return 0;
}
