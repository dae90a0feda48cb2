// What a sound costs: the time the program's thread spends on a tone, which
// it queues for the sound thread, to be set beside the 27 ms of a chirp
// tone, and the CPU the program burns while a beep plays. ALSA's default device is its file
// plugin over the null device, so that the figures do not depend on the
// machine's sound card or server, and nothing is heard.
#include <benchmark/benchmark.h>

#include <stdlib.h>
#include <time.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <stdexcept>
#include <string>
#include <thread>

#include "speaker/speaker.h"

namespace hb::bench {
namespace {

using Clock = std::chrono::steady_clock;
using std::chrono::nanoseconds;

constexpr int kChirpHertz = 340;
constexpr double kChirpTicks = 0.5;

// ALSA reads its configuration from ALSA_CONFIG_PATH when that is set: a
// file of our own that defines the default device and nothing else, there
// while the benchmarks run.
class NullSoundConfiguration {
 public:
  NullSoundConfiguration() : path_((std::filesystem::temp_directory_path() / "homebooks-bench-alsa-XXXXXX").string()) {
    const int fd = ::mkstemp(path_.data());
    if (fd < 0) throw std::runtime_error("cannot make the ALSA configuration");
    ::close(fd);
    std::ofstream(path_) << "pcm.!default { type file slave.pcm { type null } file \"/dev/null\" format raw }\n";
    ::setenv("ALSA_CONFIG_PATH", path_.c_str(), 1);
  }
  ~NullSoundConfiguration() { std::filesystem::remove(path_); }
  NullSoundConfiguration(const NullSoundConfiguration&) = delete;
  NullSoundConfiguration& operator=(const NullSoundConfiguration&) = delete;

 private:
  std::string path_;
};

void useNullSound() { static const NullSoundConfiguration configuration; }

// A speaker playing the system's sound, whose waits sleep as the terminal's
// do.
struct TimedSpeaker {
  TimedSpeaker()
      : speaker(SoundMode::Audio, {.ringBell = [] {}, .wait = [](nanoseconds d) { std::this_thread::sleep_for(d); }}) {}

  // How long the program's thread spends in the call, in seconds: the tone
  // is queued for the sound thread, which plays it meanwhile.
  double callTimeOfChirpTone() {
    const Clock::time_point asked = Clock::now();
    speaker.tone(kChirpHertz, kChirpTicks);
    return std::chrono::duration<double>(Clock::now() - asked).count();
  }

  Speaker speaker;
};

// A chirp tone on a speaker whose device is open, as a key asks for it:
// each after the one before has played, for tones asked faster than they
// sound wait once half a second of them is queued, and the figure would
// be that wait.
void chirpToneCall(benchmark::State& state) {
  useNullSound();
  TimedSpeaker timed;
  timed.speaker.beep();
  const auto toneLength = std::chrono::duration<double>(kChirpTicks / 18.2);
  for (auto _ : state) {
    state.SetIterationTime(timed.callTimeOfChirpTone());
    std::this_thread::sleep_for(toneLength);
  }
}

// The first sound of a run, which starts the sound thread; the device opens
// there.
void firstSoundCall(benchmark::State& state) {
  useNullSound();
  for (auto _ : state) {
    TimedSpeaker timed;
    state.SetIterationTime(timed.callTimeOfChirpTone());
  }
}

double processSeconds() {
  timespec t{};
  ::clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) / 1e9;
}

// A whole beep with the waits sleeping as the terminal's do: the CPU time
// the process takes as a share of the beep's length.
void cpuWhileABeepPlays(benchmark::State& state) {
  useNullSound();
  TimedSpeaker timed;
  timed.speaker.beep();
  double cpu = 0, wall = 0;
  for (auto _ : state) {
    const double cpuBefore = processSeconds();
    const Clock::time_point before = Clock::now();
    timed.speaker.beep();
    cpu += processSeconds() - cpuBefore;
    wall += std::chrono::duration<double>(Clock::now() - before).count();
  }
  state.counters["cpu_percent"] = 100 * cpu / wall;
}

BENCHMARK(chirpToneCall)->Name("sound/call/chirp_tone")->Iterations(60)->UseManualTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(firstSoundCall)->Name("sound/call/first_sound")->UseManualTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(cpuWhileABeepPlays)->Name("sound/cpu_in_a_beep")->Iterations(8)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace hb::bench
