// The speaker without a sound device: the mode words, the waits of the
// bell and of silence, and the console's speaker refused where there is
// none.
#include "speaker/speaker.h"

#include "speaker/console_speaker.h"

#include <fcntl.h>
#include <pty.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/table_test.h"

namespace hb {
namespace {

using std::chrono::nanoseconds;

TEST(SoundMode, ParsesTheFourWordsAndNothingElse) {
  test::expectResultMatches<std::string, std::optional<SoundMode>>(
      {
          {"auto", SoundMode::Auto},
          {"audio", SoundMode::Audio},
          {"bell", SoundMode::Bell},
          {"off", SoundMode::Off},
          {"AUTO", std::nullopt},
          {"on", std::nullopt},
          {"", std::nullopt},
          {"off ", std::nullopt},
      },
      parseSoundMode);
}

// What a speaker asked of the terminal: bells rung and waits.
struct Asked {
  int bells = 0;
  std::vector<nanoseconds> waits;
  friend bool operator==(const Asked&, const Asked&) = default;
};

// A beep, the opening's 2500 Hz tone, half a chirp tone and a tone of no
// length, as the program sounds them. The bell and off never open a sound
// device, so these run without one.
Asked askedOf(SoundMode mode) {
  Asked asked;
  {
    Speaker speaker(mode, {.ringBell = [&] { ++asked.bells; },
                           .wait = [&](nanoseconds d) { asked.waits.push_back(d); }});
    speaker.beep();
    speaker.tone(2500, 2);
    speaker.tone(40, 0.5);
    speaker.tone(40, 0);
  }
  return asked;
}

// The bell and silence have no tones to queue: a tone is nothing, and the
// beep is waited out for its quarter second.
TEST(Speaker, BellAndOffWaitOnlyForTheBeep) {
  const std::vector<nanoseconds> waits = {nanoseconds(250'000'000)};
  test::expectResultMatches<SoundMode, Asked>(
      {
          {SoundMode::Bell, {1, waits}},
          {SoundMode::Off, {0, waits}},
      },
      askedOf);
}

// A terminal emulator's pseudo-terminal and a file are no virtual console.
TEST(ConsoleSpeaker, IsRefusedWhereThereIsNoVirtualConsole) {
  int master = -1, slave = -1;
  ASSERT_EQ(::openpty(&master, &slave, nullptr, nullptr, nullptr), 0);
  const int devNull = ::open("/dev/null", O_RDWR);
  EXPECT_FALSE(ConsoleSpeaker::of(slave).has_value());
  EXPECT_FALSE(ConsoleSpeaker::of(devNull).has_value());
  for (int fd : {master, slave, devNull}) ::close(fd);
}

}  // namespace
}  // namespace hb
