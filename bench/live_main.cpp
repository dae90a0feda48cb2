// homebooks_live: the built program itself on a pseudo-terminal. How long it
// takes from its start to the first opening screen, how long from a key to
// the first byte it writes back in each sound mode, and what it costs while
// it waits for the user: CPU time, bytes sent to the terminal and wake-ups
// over a stretch of waiting at each kind of wait; then each command's time
// beside cat of the same files, and its peak memory.
#include <algorithm>
#include <cstdio>
#include <ctime>
#include <exception>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "bench/command_runs.h"
#include "bench/ledger_fixture.h"
#include "bench/pty_program.h"
#include "income/income_ledger.h"
#include "records/record_file.h"

namespace hb::bench {
namespace {

using namespace std::chrono_literals;

constexpr auto kIdleStretch = 10s;
constexpr int kStarts = 21;
// Long enough for the program to finish what a key set off (chirps and
// beeps sleep without writing) before the stretch of waiting is measured.
constexpr auto kQuiet = 500ms;
constexpr auto kPatience = 10s;

// A wait of the program, the keys that lead to it from the one before and
// what the program writes only once it is there. The keys go in groups,
// each once the program is quiet after the one before: it keeps no more
// than 15 typed ahead.
struct Wait {
  const char* name;
  std::vector<std::string> keys;
  std::string arrived;
};

std::string today() {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  char text[16];
  std::strftime(text, sizeof text, "%m-%d-%Y", &local);
  return text;
}

// One road through the program that passes each kind of wait: the main
// menu, a look-up's paging key wait on record 1 of a full income ledger, a
// correction's month answer left with the menu code, the month code field of
// a new expense month, and after its 17 amounts the decision prompt.
std::vector<Wait> road() {
  return {
      {"main menu", {"x"}, today()},
      {"paging key wait", {"34" + std::string(kLookedUpYearTyped) + "\r1\r"}, "1.00"},
      {"line input (month code)", {"A2222\r23"}, "Month code"},
      {"expense decision prompt", {"1\r95\r1\r", std::string(9, '\r'), std::string(8, '\r')}, "S=Save/continue"},
  };
}

// The waits are measured with the sound device open, as the first beep
// leaves it: ALSA's null device, which costs the program what any device
// costs it and is heard nowhere.
std::vector<std::string> nullSound(const std::filesystem::path& dir) {
  const std::filesystem::path configuration = dir / "asound.conf";
  std::ofstream(configuration) << "pcm.!default { type file slave.pcm { type null } file \"/dev/null\" format raw }\n";
  return {"HOMEBOOKS_SOUND=audio", "ALSA_CONFIG_PATH=" + configuration.string()};
}

// Keys that chirp, each timed from the key to the first byte of the screen it
// brings, as a user sees it. Each key goes in once the program is quiet
// after the one before, so that no sound of one key is still waited out
// when the next is timed.
constexpr int kKeyRepeats = 15;
constexpr auto kKeyQuiet = 300ms;
constexpr const char* kRightArrow = "\x1b[C";
constexpr const char* kLeftArrow = "\x1b[D";

struct KeyTimes {
  std::vector<double> milliseconds;

  void add(Clock::duration d) { milliseconds.push_back(std::chrono::duration<double, std::milli>(d).count()); }
  double median() {
    std::nth_element(milliseconds.begin(), milliseconds.begin() + milliseconds.size() / 2, milliseconds.end());
    return milliseconds[milliseconds.size() / 2];
  }
  double worst() const { return *std::max_element(milliseconds.begin(), milliseconds.end()); }
};

// Each of the keys in turn, kKeyRepeats times over.
KeyTimes timeKeys(PtyProgram& run, const std::vector<std::string>& keys) {
  KeyTimes times;
  for (int i = 0; i < kKeyRepeats; ++i) {
    for (const std::string& key : keys) {
      run.settle(kKeyQuiet);
      const auto took = run.firstByteAfter(key, kPatience);
      if (!took) throw std::runtime_error("the program did not answer a key");
      times.add(*took);
    }
  }
  return times;
}

void printKeyTimes(const std::string& name, KeyTimes times) {
  std::printf("%-26s %7.2f ms %7.2f ms\n", name.c_str(), times.median(), times.worst());
  std::fflush(stdout);
}

// The menu key goes from the main menu to the income menu and back; the
// paging key from record 1 to record 10000 of the looked-up year and back,
// every record between read on the way.
void measureKeysInMode(const std::string& program, const std::string& mode) {
  test::TempDir dir{"homebooks-bench"};
  writeLedger(dir.path(), kIncomeLookup.ledger.layout, kMaxRecords);
  std::vector<std::string> environment = nullSound(dir.path());
  environment.front() = "HOMEBOOKS_SOUND=" + mode;
  PtyProgram run({program}, dir.path(), environment);
  run.type("x");
  if (!run.waitFor(today(), kPatience)) throw std::runtime_error("the program did not reach the main menu");
  printKeyTimes("menu key, " + mode, timeKeys(run, {"3", "2"}));
  run.settle(kKeyQuiet);
  run.type("34" + std::string(kLookedUpYearTyped) + "\r1\r");
  if (!run.waitFor("1.00", kPatience)) throw std::runtime_error("the program did not reach the look-up");
  printKeyTimes("paging key, " + mode, timeKeys(run, {kRightArrow, kLeftArrow}));
}

// The reference: the same pseudo-terminal's round trip to cat, which sends
// back each byte it is typed.
void measureKeyToFirstByte(const std::string& program) {
  const std::string heading = "key to first byte (" + std::to_string(kKeyRepeats * 2) + ")";
  std::printf("%-26s %10s %10s\n", heading.c_str(), "median", "worst");
  {
    test::TempDir dir{"homebooks-bench"};
    PtyProgram cat({"/bin/sh", "-c", "stty raw -echo && exec cat"}, dir.path(), {});
    cat.settle(kKeyQuiet);
    printKeyTimes("round trip to cat", timeKeys(cat, {"x", "y"}));
  }
  for (const char* mode : {"auto", "audio", "bell", "off"}) measureKeysInMode(program, mode);
}

void measureWaits(const std::string& program) {
  test::TempDir dir{"homebooks-bench"};
  writeLedger(dir.path(), kIncomeLookup.ledger.layout, kMaxRecords);
  PtyProgram run({program}, dir.path(), nullSound(dir.path()));
  const double seconds = std::chrono::duration<double>(kIdleStretch).count();
  const std::string heading = "wait (" + std::to_string(static_cast<int>(seconds)) + " s each)";
  std::printf("%-26s %10s %8s %10s %9s\n", heading.c_str(), "CPU s", "CPU %", "bytes", "wake-ups");
  for (const Wait& wait : road()) {
    for (std::size_t group = 0; group < wait.keys.size(); ++group) {
      if (group > 0) run.settle(kQuiet);
      run.type(wait.keys[group]);
    }
    if (!run.waitFor(wait.arrived, kPatience))
      throw std::runtime_error(std::string("the program did not reach the ") + wait.name);
    run.settle(kQuiet);
    const double cpuBefore = run.cpuSeconds();
    const long wakesBefore = run.wakeUps();
    const std::size_t bytes = run.readFor(kIdleStretch);
    const double cpu = run.cpuSeconds() - cpuBefore;
    std::printf("%-26s %10.6f %7.4f%% %10zu %9ld\n", wait.name, cpu, 100 * cpu / seconds, bytes,
                run.wakeUps() - wakesBefore);
    std::fflush(stdout);
  }
}

// From just before the fork to the bell that follows the first opening
// screen: the screen has been sent by then, all of it. The beeps are the
// terminal's bell for this; with the system's sound the device opens only
// after the screen is sent, on that first beep.
double millisecondsToFirstScreen(const std::vector<std::string>& command) {
  test::TempDir dir{"homebooks-bench"};
  PtyProgram run(command, dir.path(), {"HOMEBOOKS_SOUND=bell"});
  if (!run.waitFor("\a", kPatience)) throw std::runtime_error("no bell from " + command.front());
  return std::chrono::duration<double, std::milli>(Clock::now() - run.started()).count();
}

double medianMilliseconds(const std::vector<std::string>& command) {
  std::vector<double> times;
  for (int i = 0; i < kStarts; ++i) times.push_back(millisecondsToFirstScreen(command));
  std::nth_element(times.begin(), times.begin() + kStarts / 2, times.end());
  return times[kStarts / 2];
}

// The reference is a program that rings the bell and does nothing else:
// what starting a process on a terminal costs this machine.
void measureStartUp(const std::string& program) {
  const double homebooks = medianMilliseconds({program});
  const double bell = medianMilliseconds({"/usr/bin/printf", "\\a"});
  const std::string heading = "start-up (median of " + std::to_string(kStarts) + ")";
  std::printf("%-26s %10s %12s\n", heading.c_str(), "figure", "reference");
  std::printf("%-26s %7.2f ms %9.2f ms  (printf '\\a' on the same terminal)\n", "to the first opening screen",
              homebooks, bell);
}

}  // namespace
}  // namespace hb::bench

int main(int argc, char** argv) {
  const std::string program = argc > 1 ? argv[1] : HOMEBOOKS_PROGRAM;
  try {
    hb::bench::measureStartUp(program);
    std::printf("\n");
    hb::bench::measureKeyToFirstByte(program);
    std::printf("\n");
    hb::bench::measureWaits(program);
    std::printf("\n");
    hb::bench::measureCommands(program);
  } catch (const std::exception& failure) {
    std::fprintf(stderr, "homebooks_live: %s\n", failure.what());
    return 1;
  }
  return 0;
}
