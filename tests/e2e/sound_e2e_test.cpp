// homebooks' sound on a real terminal through the real ALSA library, as
// --sound and HOMEBOOKS_SOUND choose it: the program in tmux, ALSA's whole
// configuration a file of the test's own that defines the default device. A device that is ALSA's file plugin over its
// null device writes what the program plays into a WAV file, which the test
// hears back; one that is not there or blocks leaves the terminal's bell,
// which tmux counts.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <csignal>
#include <filesystem>
#include <fstream>
#include <optional>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "tests/support/homebooks_session.h"
#include "tests/support/wav_analysis.h"
#include "tests/support/table_test.h"

namespace hb::e2e {
namespace {

using test::ExpectedTone;

enum class Device {
  Wav,        // ALSA's file plugin over its null device, writing a WAV file
  Missing,    // a sound card that is not there
  Unread,     // the file plugin writing to a FIFO nobody reads: its opening blocks
  Undrained,  // the same with a reader that never reads: its writes block once the FIFO is full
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

// How a run chooses its sound: HOMEBOOKS_SOUND, --sound when given (empty
// when not), and ALSA's default device.
struct Choice {
  std::string environment;
  std::string option;
  Device device;
};

void PrintTo(const Choice& c, std::ostream* out) {
  *out << "HOMEBOOKS_SOUND=" << c.environment << (c.option.empty() ? "" : " --sound " + c.option)
       << (c.device == Device::Wav ? " with a device" : " without a device");
}

class ProgramSound : public testing::Test {
 protected:
  // The program with its sound chosen so.
  SessionOptions withSound(const Choice& choice) const {
    const std::filesystem::path configuration = alsa_.path() / "asound.conf";
    const std::filesystem::path file = choice.device == Device::Wav ? wav() : fifo();
    std::ofstream(configuration) << "pcm.!default "
                                 << (choice.device == Device::Missing
                                         ? std::string("{ type hw card 31 }")
                                         : "{ type file slave.pcm { type null } format wav file \"" + file.string() +
                                               "\" }")
                                 << "\n";
    if (choice.device == Device::Unread || choice.device == Device::Undrained) makeFifo(choice.device);
    SessionOptions options = homebooksOptions();
    options.environment = {"HOMEBOOKS_SOUND=" + choice.environment, "ALSA_CONFIG_PATH=" + configuration.string()};
    if (!choice.option.empty()) options.arguments = {"--sound", choice.option};
    return options;
  }

  std::filesystem::path wav() const { return alsa_.path() / "heard.wav"; }
  std::filesystem::path fifo() const { return alsa_.path() / "sound.fifo"; }

  // A FIFO afresh, and for one that is never drained a reader that holds it
  // open and reads nothing.
  void makeFifo(Device device) const {
    if (reader_ >= 0) ::close(reader_);
    reader_ = -1;
    std::filesystem::remove(fifo());
    ASSERT_EQ(::mkfifo(fifo().c_str(), 0600), 0);
    if (device == Device::Undrained) reader_ = ::open(fifo().c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    ASSERT_TRUE(device == Device::Unread || reader_ >= 0);
  }

  void TearDown() override {
    if (reader_ >= 0) ::close(reader_);
  }

  // The samples the device was sent; none when it never opened.
  std::size_t samplesSent() const {
    const std::optional<test::Wav> sent = test::readWav(wav());
    return sent ? sent->samples.size() : 0;
  }

 private:
  test::TempDir alsa_{"hb-alsa"};
  mutable int reader_ = -1;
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
  Homebooks app(withSound({"auto", "", Device::Wav}));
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

// Every choice that leaves no sound device gives the bell or silence, and
// --sound wins over HOMEBOOKS_SOUND; the program takes the same road, each
// key as before. tmux counts bells that come in one burst once, so five
// bells also say that the beeps kept their quarter seconds apart.
TEST_F(ProgramSound, WithoutTheSystemsSoundTheBellRingsOrNothingDoes) {
  const std::initializer_list<test::TestCase<Choice, Heard>> cases = {
      {{"auto", "", Device::Missing}, {kTheRoadsBeeps, 0}},
      {{"audio", "", Device::Missing}, {kTheRoadsBeeps, 0}},
      {{"bell", "", Device::Wav}, {kTheRoadsBeeps, 0}},
      {{"off", "", Device::Wav}, {0, 0}},
      {{"bell", "off", Device::Wav}, {0, 0}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.in));
    Homebooks app(withSound(c.in));
    takeTheRoad(app);
    // tmux notes a bell a moment after it rings.
    app.waitUntil([&] { return app.bells() >= c.out.bells; });
    EXPECT_EQ((Heard{app.bells(), samplesSent()}), c.out);
  }
}

// A termination while the device plays ends the program at once by that
// signal, the terminal given back: nothing waits on the device.
TEST_F(ProgramSound, ASignalWhileASoundPlaysEndsTheProgram) {
  Homebooks app(withSound({"audio", "", Device::Wav}));
  app.start();
  ASSERT_TRUE(app.waitUntil([&] { return std::filesystem::exists(wav()); })) << "the device never opened";
  app.signal(SIGTERM);
  app.expectLeftCleanly(128 + SIGTERM);
}

// A device that blocks, in its opening or once its FIFO is full, never
// stops the program: it is given up for the bell, the opening screens go
// on, keys are answered and SIGTERM ends it with the terminal given back.
TEST_F(ProgramSound, ADeviceThatBlocksIsGivenUpForTheBell) {
  for (const Device device : {Device::Unread, Device::Undrained}) {
    for (const std::string mode : {"auto", "audio"}) {
      SCOPED_TRACE(mode + (device == Device::Unread ? " on a FIFO nobody reads" : " on a FIFO never drained"));
      Homebooks app(withSound({mode, "", device}));
      ASSERT_TRUE(app.startAtMainMenu());
      app.type("3");
      ASSERT_TRUE(app.expectText("INCOME ", 3, 5));
      EXPECT_GT(app.bells(), 0);
      app.signal(SIGTERM);
      app.expectLeftCleanly(128 + SIGTERM);
    }
  }
}

// A word that is no mode stops the program before it tries the terminal;
// given --sound, HOMEBOOKS_SOUND is not read.
TEST(ProgramSoundChoice, AWordThatIsNoModeIsAUsageError) {
  const auto run = [](const std::vector<std::string>& argv) {
    const Finished done = runWithoutTerminal(argv);
    return std::make_pair(done.status, done.output);
  };
  test::expectResultMatches<std::vector<std::string>, std::pair<int, std::string>>(
      {
          {{"/usr/bin/env", "HOMEBOOKS_SOUND=loud", HOMEBOOKS_PROGRAM},
           {64, "homebooks: HOMEBOOKS_SOUND must be auto, audio, bell or off\n"}},
          {{HOMEBOOKS_PROGRAM, "--sound", "loud"},
           {64,
            "homebooks: --sound: loud is not one of auto, audio, bell, off\n"
            "Run homebooks --help for the commands and their options.\n"}},
          {{"/usr/bin/env", "HOMEBOOKS_SOUND=loud", HOMEBOOKS_PROGRAM, "--sound", "off"},
           {1, "homebooks: standard input is not a terminal\n"}},
      },
      run);
}

}  // namespace
}  // namespace hb::e2e
