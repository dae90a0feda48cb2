// What a sound costs: the time from a tone asked of the speaker to its first
// sample reaching ALSA, to be set beside the 27 ms of a chirp tone, and the
// CPU the program burns while a beep plays. ALSA's default device is its file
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

// A speaker playing the system's sound, whose waits note when the first one
// is asked for: the samples of the sound have reached ALSA by then. The
// waits return at once, or sleep as the terminal's do.
struct TimedSpeaker {
  explicit TimedSpeaker(bool sleeps)
      : speaker(SoundMode::Audio, {.ringBell = [] {},
                                   .wait =
                                       [this, sleeps](nanoseconds d) {
                                         if (!firstWait) firstWait = Clock::now();
                                         if (sleeps) std::this_thread::sleep_for(d);
                                       }}) {}

  // From the call to the first sample in ALSA, in seconds.
  template <class Sound>
  double latencyOf(Sound&& sound) {
    firstWait.reset();
    const Clock::time_point asked = Clock::now();
    sound(speaker);
    if (!firstWait) throw std::runtime_error("the sound never reached ALSA");
    return std::chrono::duration<double>(*firstWait - asked).count();
  }

  std::optional<Clock::time_point> firstWait;
  Speaker speaker;
};

void chirpTone(Speaker& s) { s.tone(kChirpHertz, kChirpTicks); }
void beep(Speaker& s) { s.beep(); }

// A chirp tone or a beep on a speaker whose device is open.
void firstSample(benchmark::State& state, void (*sound)(Speaker&)) {
  useNullSound();
  TimedSpeaker timed(false);
  timed.latencyOf(sound);
  for (auto _ : state) state.SetIterationTime(timed.latencyOf(sound));
}

// The first sound of a run, which opens the device.
void firstSampleOpening(benchmark::State& state) {
  useNullSound();
  for (auto _ : state) {
    TimedSpeaker timed(false);
    state.SetIterationTime(timed.latencyOf(chirpTone));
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
  TimedSpeaker timed(true);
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

BENCHMARK_CAPTURE(firstSample, chirp_tone, chirpTone)
    ->Name("sound/to_alsa/chirp_tone")
    ->UseManualTime()
    ->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(firstSample, beep, beep)
    ->Name("sound/to_alsa/beep")
    ->UseManualTime()
    ->Unit(benchmark::kMicrosecond);
BENCHMARK(firstSampleOpening)
    ->Name("sound/to_alsa/first_sound")
    ->UseManualTime()
    ->Unit(benchmark::kMicrosecond);
BENCHMARK(cpuWhileABeepPlays)->Name("sound/cpu_in_a_beep")->Iterations(8)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace hb::bench
