// A program that sounds a list of beeps and tones through a Speaker, as the
// terminal backend would, for the tests to hear: ALSA's configuration comes
// from its environment, and each ring of the bell and the total of the
// waits asked for are printed on standard output.
//
//   speaker_probe MODE SOUND...   SOUND: "beep" or HERTZ:TICKS
#include <fcntl.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <string>
#include <thread>

#include "speaker/speaker.h"

int main(int argc, char** argv) {
  const auto mode = argc > 1 ? hb::parseSoundMode(argv[1]) : std::nullopt;
  if (!mode) {
    std::fprintf(stderr, "usage: speaker_probe auto|audio|bell|off [beep|HERTZ:TICKS]...\n");
    return 2;
  }
  std::chrono::nanoseconds waited{0};
  {
    // No virtual console: the tests hear the system's sound or the bell.
    hb::Speaker speaker(*mode, {.ringBell = [] { std::puts("bell"); },
                                .wait =
                                    [&](std::chrono::nanoseconds d) {
                                      waited += d;
                                      std::this_thread::sleep_for(d);
                                    },
                                .terminal = ::open("/dev/null", O_RDWR)});
    for (int i = 2; i < argc; ++i) {
      const std::string sound = argv[i];
      const std::size_t colon = sound.find(':');
      if (sound == "beep") speaker.beep();
      else speaker.tone(std::stoi(sound.substr(0, colon)), std::stod(sound.substr(colon + 1)));
    }
  }
  std::printf("waited %lld\n", static_cast<long long>(waited.count()));
  return 0;
}
