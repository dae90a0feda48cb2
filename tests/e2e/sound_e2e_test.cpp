// homebooks' sound on a real terminal through the real ALSA library: the
// program in tmux, ALSA's whole configuration a file of the test's own that
// defines the default device. A device that is ALSA's file plugin over its
// null device writes what the program plays into a WAV file, which the test
// hears back; one that is not there leaves the terminal's bell, which tmux
// counts.
#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "tests/e2e/homebooks_session.h"
#include "tests/speaker/wav_analysis.h"
#include "tests/support/table_test.h"

namespace hb::e2e {
namespace {

using test::ExpectedTone;

enum class Device {
  Wav,      // ALSA's file plugin over its null device, writing a WAV file
  Missing,  // a sound card that is not there
};

constexpr ExpectedTone kBeep{850, 0.25};
constexpr double kChirpSeconds = 0.5 / 18.2;
const std::vector<ExpectedTone> kChirp = {
    {40, kChirpSeconds}, {115, kChirpSeconds}, {190, kChirpSeconds}, {265, kChirpSeconds}, {340, kChirpSeconds},
};

// What the road sounds: the opening's four beeps and its 2500 Hz tone of
// two ticks, the chirp of the key that leaves it, the chirp and the beep of
// the refused key, and the chirp of the key that leaves the program.
std::vector<ExpectedTone> theRoadHeard() {
  std::vector<ExpectedTone> heard(4, kBeep);
  heard.push_back({2500, 2 / 18.2});
  heard.insert(heard.end(), kChirp.begin(), kChirp.end());
  heard.insert(heard.end(), kChirp.begin(), kChirp.end());
  heard.push_back(kBeep);
  heard.insert(heard.end(), kChirp.begin(), kChirp.end());
  return heard;
}

// The opening's four beeps and the refused key's.
constexpr int kTheRoadsBeeps = 5;

class ProgramSound : public testing::Test {
 protected:
  // The program with HOMEBOOKS_SOUND set to the mode and ALSA's default
  // device the one given.
  SessionOptions withSound(const std::string& mode, Device device) const {
    const std::filesystem::path configuration = alsa_.path() / "asound.conf";
    std::ofstream(configuration) << "pcm.!default "
                                 << (device == Device::Wav ? "{ type file slave.pcm { type null } format wav file \"" +
                                                                 wav().string() + "\" }"
                                                           : std::string("{ type hw card 31 }"))
                                 << "\n";
    SessionOptions options = homebooksOptions();
    options.environment = {"HOMEBOOKS_SOUND=" + mode, "ALSA_CONFIG_PATH=" + configuration.string()};
    return options;
  }

  std::filesystem::path wav() const { return alsa_.path() / "heard.wav"; }

  // The samples the device was sent; none when it never opened.
  std::size_t samplesSent() const {
    const std::optional<test::Wav> sent = test::readWav(wav());
    return sent ? sent->samples.size() : 0;
  }

 private:
  test::TempDir alsa_{"hb-alsa"};
};

// Through the opening, the key that leaves it typed while it sounds, then a
// refused key at the main menu and 1 to leave.
void takeTheRoad(Homebooks& app) {
  ASSERT_TRUE(app.startAtMainMenu());
  app.type("9");
  app.type("1");
  app.expectLeftCleanly(0);
}

TEST_F(ProgramSound, TheRoadSoundsEveryToneInOrderThroughTheSystemsSound) {
  Homebooks app(withSound("auto", Device::Wav));
  takeTheRoad(app);
  EXPECT_EQ(app.bells(), 0);
  const std::optional<test::Wav> sent = test::readWav(wav());
  ASSERT_TRUE(sent.has_value());
  const std::vector<test::ToneSegment> heard = test::toneSegments(sent->samples, sent->rate);
  const std::vector<ExpectedTone> expected = theRoadHeard();
  EXPECT_EQ(test::differences(heard, expected, sent->rate), "");
  if (!std::string_view(HB_SOX).empty()) {
    EXPECT_EQ(test::soxDifferences(HB_SOX, wav(), heard, expected), "");
  }
}

struct Heard {
  int bells = 0;
  std::size_t samples = 0;
  friend bool operator==(const Heard&, const Heard&) = default;
};

void PrintTo(const Heard& h, std::ostream* out) { *out << h.bells << " bells, " << h.samples << " samples"; }

// Every mode and device that leaves no sound device gives the bell or
// silence; the program takes the same road, each key as before.
TEST_F(ProgramSound, WithoutTheSystemsSoundTheBellRingsOrNothingDoes) {
  using Choice = std::pair<std::string, Device>;
  const std::initializer_list<test::TestCase<Choice, Heard>> cases = {
      {{"auto", Device::Missing}, {kTheRoadsBeeps, 0}},
      {{"audio", Device::Missing}, {kTheRoadsBeeps, 0}},
      {{"bell", Device::Wav}, {kTheRoadsBeeps, 0}},
      {{"off", Device::Wav}, {0, 0}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.in.first + (c.in.second == Device::Wav ? " with a device" : " without a device"));
    Homebooks app(withSound(c.in.first, c.in.second));
    takeTheRoad(app);
    // tmux notes a bell a moment after it rings.
    app.waitUntil([&] { return app.bells() >= c.out.bells; });
    EXPECT_EQ((Heard{app.bells(), samplesSent()}), c.out);
  }
}

// A termination while the device plays ends the program at once by that
// signal, the terminal given back: nothing waits on the device.
TEST_F(ProgramSound, ASignalWhileASoundPlaysEndsTheProgram) {
  Homebooks app(withSound("audio", Device::Wav));
  app.start();
  ASSERT_TRUE(app.waitUntil([&] { return std::filesystem::exists(wav()); })) << "the device never opened";
  app.signal(SIGTERM);
  app.expectLeftCleanly(128 + SIGTERM);
}

TEST(ProgramSoundChoice, AWordThatIsNoModeIsAUsageErrorBeforeTheTerminalIsTried) {
  const Finished run = runWithoutTerminal({"/usr/bin/env", "HOMEBOOKS_SOUND=loud", HOMEBOOKS_PROGRAM});
  EXPECT_EQ(run.status, 64);
  EXPECT_EQ(run.output, "homebooks: HOMEBOOKS_SOUND must be auto, audio, bell or off\n");
}

}  // namespace
}  // namespace hb::e2e
