// The shell on the headless console: the opening screens, the menus and
// leaving the program.
#include <gtest/gtest.h>

#include "forms/conventions.h"
#include "console/service_failure.h"
#include "tests/support/fixture.h"

namespace hb {
namespace {

using test::ProgramTest;

// Runs the whole program against a scripted keyboard and an in-memory page, and checks which
// screen is up, what was sounded and how the program ends. Each test queues keys and callbacks
// before calling runProgram; the callbacks look at the page while the program is running and may
// queue more keys. The result is true in the tests whose script leaves through a menu, and false
// where the script ends without doing so. Sounds add up over a run, so a test interested in one
// key clears them first.
class ShellTest : public ProgramTest {};

std::vector<Sound::Kind> kinds(const std::vector<Sound>& sounds) {
  std::vector<Sound::Kind> out;
  for (const Sound& s : sounds) out.push_back(s.kind);
  return out;
}

TEST_F(ShellTest, StartsWithTheOpeningScreensAndAKeyTypedEarlyEndsTheWait) {
  keys.type("x");  // typed while the opening screens are shown
  keys.then([&] {
    EXPECT_EQ(screenName(), "VELM.002");
    EXPECT_EQ(text({4, 62}, 10), "01-15-1995");
    EXPECT_EQ(colours({4, 62}), colour::kDate);
    keys.clearSounds();
    keys.type("1");
  });
  EXPECT_TRUE(runProgram());
  // Leaving ends on a blank white-on-black screen.
  for (const Cell& c : console.page().cells) ASSERT_EQ(c, (Cell{' ', 0x07}));
  EXPECT_EQ(keys.shown(), console.page());
  EXPECT_EQ(keys.sounds().size(), 5u);  // the chirp for key 1
}

TEST_F(ShellTest, OpeningScreensBeepFourTimesThenToneThenChirp) {
  keys.type("x");
  runProgram();
  const auto& sounds = keys.sounds();
  using enum Sound::Kind;
  // After the four beeps come six tones: one of 2500 Hz, then the five of the chirp, which starts
  // at 40 Hz.
  ASSERT_EQ(kinds(sounds), (std::vector<Sound::Kind>{Beep, Beep, Beep, Beep, Tone, Tone, Tone, Tone, Tone, Tone}));
  EXPECT_EQ(sounds[4].hertz, 2500);
  EXPECT_EQ(sounds[4].ticks, 2.0);
  EXPECT_EQ(sounds[5].hertz, 40);
}

TEST_F(ShellTest, OpeningScreenAtAnOffsetLoadsOverThePreviousOne) {
  ScreenImage image;
  image.offset = 160;
  // A single cell at offset 160, which is (2,1). Every other cell must still come from the image
  // before it, whose name is read from row 25.
  image.data = {'Z', 0x1E};
  test::writeBytes(file("ADVER.005"), encodeScreenImage(image));
  keys.then([&] {
    EXPECT_EQ(console.page().at({2, 1}), (Cell{'Z', 0x1E}));
    EXPECT_EQ(text({25, 1}, 9), "ADVER.004");  // the rest is still the screen before
  });
  EXPECT_FALSE(runProgram());
}

TEST_F(ShellTest, RefusedMenuKeysChirpThenBeep) {
  keys.type("x");
  keys.then([&] {
    keys.clearSounds();
    keys.type("9");
    keys.press(Key::extended(scan::kLeft));
    keys.type("s");
  });
  // The sounds are checked in a second callback, since the keys queued by the first are handled
  // only after it returns.
  keys.then([&] {
    using enum Sound::Kind;
    // Each refused key gives the five tones of the chirp and then a beep, so the three keys
    // together give 18 sounds in this order.
    std::vector<Sound::Kind> refused{Tone, Tone, Tone, Tone, Tone, Beep};
    std::vector<Sound::Kind> three;
    for (int i = 0; i < 3; ++i) three.insert(three.end(), refused.begin(), refused.end());
    EXPECT_EQ(kinds(keys.sounds()), three);
    EXPECT_EQ(screenName(), "VELM.002");
  });
  EXPECT_FALSE(runProgram());
}

TEST_F(ShellTest, LedgerMenusLeadBackToTheMainMenuWithTheDateReadAgain) {
  keys.type("x3");
  keys.then([&] {
    EXPECT_EQ(screenName(), "VELMINC.PIC");
    // The date changes while the income menu is up, so the main menu shows the new one only if it
    // reads the date again on return.
    keys.setDate({1996, 2, 29});
    keys.type("2");
  });
  keys.then([&] {
    EXPECT_EQ(screenName(), "VELM.002");
    EXPECT_EQ(text({4, 62}, 10), "02-29-1996");
    keys.type("2");
  });
  keys.then([&] {
    EXPECT_EQ(screenName(), "VELMEXP.PIC");
    keys.type("71");  // a refused key, then leave from the expense menu
  });
  EXPECT_TRUE(runProgram());
  EXPECT_EQ(console.page().at({1, 1}), (Cell{' ', 0x07}));
}

TEST_F(ShellTest, AMissingScreenImageIsAServiceFailureNamingIt) {
  std::filesystem::remove(file("VELMEXP.PIC"));
  keys.type("x2");
  try {
    runProgram();
    FAIL() << "ran without its screen";
  } catch (const ServiceFailure& failure) {
    const std::string report = failure.what();
    // Only the first line is compared; the lines after it hold directories that depend on where
    // the test runs.
    EXPECT_EQ(report.substr(0, report.find('\n')),
              "VELMEXP.PIC: cannot load screen image: No such file or directory in any of:");
  }
}

}  // namespace
}  // namespace hb
