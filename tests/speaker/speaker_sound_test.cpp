// The speaker through the real ALSA library: a program sounds the opening's
// beeps, tone and chirp with ALSA configured by a temporary home's
// .asoundrc. A default device that is ALSA's file plugin over its null
// device writes what it is sent to a WAV file, which is heard back with our
// own analysis and with sox; a default device that is missing, fails or
// blocks leaves the bell.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/wait.h>

#include <array>
#include <cstdlib>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "speaker/speaker.h"
#include "tests/support/fixture.h"
#include "tests/support/wav_analysis.h"
#include "tests/support/table_test.h"

namespace hb {
namespace {

using std::chrono::nanoseconds;

// Four beeps, the 2500 Hz tone of 2 ticks and the chirp, as the program
// opens.
const std::vector<std::string> kOpening = {"beep",   "beep",   "beep",   "beep",   "2500:2",
                                           "40:0.5", "115:0.5", "190:0.5", "265:0.5", "340:0.5"};

const test::ExpectedTone kOpeningHeard[] = {
    {850, 0.25}, {850, 0.25}, {850, 0.25}, {850, 0.25}, {2500, 2 / 18.2},
    {40, 0.5 / 18.2}, {115, 0.5 / 18.2}, {190, 0.5 / 18.2}, {265, 0.5 / 18.2}, {340, 0.5 / 18.2},
};

// What the program printed: a line for each ring of the bell, then the
// total of the waits it was asked for. Anything else, such as ALSA's own
// messages, would land on the program's screen.
struct ProbeRun {
  int bells = 0;
  nanoseconds waited{-1};
};

std::string output(const std::string& command) {
  FILE* out = ::popen(command.c_str(), "r");
  std::string text;
  std::array<char, 256> buffer;
  while (std::fgets(buffer.data(), buffer.size(), out)) text += buffer.data();
  const int status = ::pclose(out);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << command;
  return text;
}

enum class Device {
  Wav,      // ALSA's file plugin over its null device, writing a WAV file
  Missing,  // a sound card that is not there
  Failing,  // opens, then fails on the first samples: the file is full
  Stuck,    // the file plugin writing to a FIFO nobody reads: its opening blocks
};

// A home whose .asoundrc makes the default device the given one, and the
// probe run in it.
class AlsaHome {
 public:
  explicit AlsaHome(Device device) {
    if (device == Device::Stuck && ::mkfifo(wav().c_str(), 0600) != 0) ADD_FAILURE() << "no FIFO";
    const std::string file = device == Device::Failing ? "/dev/full" : wav().string();
    const std::string pcm = device == Device::Missing
                                ? "{ type hw card 31 }"
                                : "{ type file slave.pcm null format wav file \"" + file + "\" }";
    std::ofstream(dir_.path() / ".asoundrc") << "pcm.!default " << pcm << "\n";
  }

  std::filesystem::path wav() const { return dir_.path() / "heard.wav"; }

  ProbeRun sound(const std::string& mode, const std::vector<std::string>& sounds) const {
    std::string command = "env -u ALSA_CONFIG_PATH HOME='" + dir_.path().string() + "' '" SPEAKER_PROBE "' " + mode;
    for (const std::string& s : sounds) command += " " + s;
    command += " 2>&1";
    ProbeRun run;
    std::istringstream lines(output(command));
    for (std::string line; std::getline(lines, line);) {
      if (line == "bell") ++run.bells;
      else if (line.starts_with("waited ")) run.waited = nanoseconds(std::stoll(line.substr(7)));
      else ADD_FAILURE() << "the speaker said: " << line;
    }
    return run;
  }

 private:
  test::TempDir dir_;
};

// The opening, through each mode that plays the system's sound, reaches the
// device whole: no sound lost, none cut, no gap, in order.
TEST(SpeakerSound, TheSystemsSoundPlaysTheOpeningInOrder) {
  for (const std::string mode : {"auto", "audio"}) {
    SCOPED_TRACE(mode);
    const AlsaHome home(Device::Wav);
    EXPECT_EQ(home.sound(mode, kOpening).bells, 0);
    const std::optional<test::Wav> wav = test::readWav(home.wav());
    ASSERT_TRUE(wav.has_value());
    EXPECT_EQ(wav->rate, kSampleRate);
    EXPECT_EQ(wav->channels, 1);
    const std::vector<test::ToneSegment> heard = test::toneSegments(wav->samples, wav->rate);
    EXPECT_EQ(test::differences(heard, kOpeningHeard, kSampleRate), "");
    if (!std::string_view(HB_SOX).empty()) {
      EXPECT_EQ(test::soxDifferences(HB_SOX, home.wav(), heard, kOpeningHeard), "");
    }
  }
}

// The device opens on the first sound and not before; the bell and off never
// open it.
TEST(SpeakerSound, TheDeviceOpensOnlyForTheFirstSoundOfAModeThatPlaysIt) {
  using Script = std::pair<std::string, std::vector<std::string>>;
  test::expectResultMatches<Script, bool>(
      {
          {{"audio", {}}, false},
          {{"audio", {"40:0.5"}}, true},
          {{"auto", {"beep"}}, true},
          {{"bell", {"beep"}}, false},
          {{"off", {"beep"}}, false},
      },
      [](const Script& script) {
        const AlsaHome home(Device::Wav);
        home.sound(script.first, script.second);
        return std::filesystem::exists(home.wav());
      });
}

// A device that is not there, one that fails on its first samples, or one
// that never takes them leaves the bell for the beeps, the first one
// included, each beep still a quarter second; the program ends without
// waiting for the device.
TEST(SpeakerSound, AMissingFailingOrStuckDeviceFallsBackToTheBell) {
  const std::pair<Device, const char*> devices[] = {
      {Device::Missing, " on a missing device"}, {Device::Failing, " on a failing device"},
      {Device::Stuck, " on a stuck device"}};
  for (const auto& [device, name] : devices) {
    for (const std::string mode : {"auto", "audio"}) {
      SCOPED_TRACE(mode + name);
      const AlsaHome home(device);
      const ProbeRun run = home.sound(mode, {"beep", "40:0.5", "beep"});
      EXPECT_EQ(run.bells, 2);
      EXPECT_GE(run.waited, nanoseconds(2 * 250'000'000));
    }
  }
}

}  // namespace
}  // namespace hb
