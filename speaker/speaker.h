// The speaker: the program's beeps and tones, sounded on the best voice the
// machine has. It plays through the system's sound (ALSA's default device)
// when that opens, or on a Linux virtual console's PC speaker, or else as
// the terminal's bell for beeps with silent tones; whichever sounds, every
// beep and tone takes the time it did on the PC, so type-ahead and the
// screens' timing stay the same.
//
// A terminal backend owns one Speaker and passes its beep() and tone() to
// it, with two hooks of its own: how to ring the terminal's bell, and how to
// wait while keys stay queued and signals are served. The sound device is
// opened on the first sound, never before, and a device that fails is
// closed and the next voice sounds from then on, without a word on the
// screen.
#pragma once

#include <array>
#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string_view>

#include "speaker/console_speaker.h"
#include "speaker/tone_synthesis.h"

namespace hb {

enum class SoundMode {
  Auto,   // the system's sound, else the console's speaker, else the bell
  Audio,  // the system's sound, else the bell
  Bell,   // the terminal's bell for beeps; tones are silent but timed
  Off,    // silence, timed all the same
};

struct SoundModeWord {
  std::string_view word;
  SoundMode mode;
};

// The words that choose a mode, as the command line and the environment
// give them.
inline constexpr std::array kSoundModeWords = {
    SoundModeWord{"auto", SoundMode::Auto},
    SoundModeWord{"audio", SoundMode::Audio},
    SoundModeWord{"bell", SoundMode::Bell},
    SoundModeWord{"off", SoundMode::Off},
};

std::optional<SoundMode> parseSoundMode(std::string_view word);

class AlsaPlayer;

class Speaker {
 public:
  struct Hooks {
    // Rings the terminal's bell at once, without waiting.
    std::function<void()> ringBell;
    // Waits for the duration with typed keys kept queued.
    std::function<void(std::chrono::nanoseconds)> wait;
    // The terminal's descriptor, standard input unless told: the virtual
    // console whose speaker may sound.
    int terminal = 0;
  };

  Speaker(SoundMode mode, Hooks hooks);
  ~Speaker();
  Speaker(const Speaker&) = delete;
  Speaker& operator=(const Speaker&) = delete;

  // A short signal for a refused key or entry; returns when it has sounded.
  void beep();
  // A tone of a whole frequency for a length in clock ticks of 1/18.2 second,
  // fractions allowed; returns when it has sounded, so tones in a row sound
  // in turn.
  void tone(int hertz, double ticks);

 private:
  enum class Voice { Audio, ConsoleSpeaker, Bell, Silence };

  void sound(const Tone& tone, bool isBeep);
  Voice voice();
  bool opens(Voice voice);
  void dropVoice();
  bool playAudio(const Tone& tone);
  void wait(Seconds length);
  void waitUntil(std::chrono::steady_clock::time_point deadline);

  Hooks hooks_;
  // The voices not yet given up, best first; the first is the one in use
  // once chosen.
  std::span<const Voice> voices_;
  bool chosen_ = false;
  std::unique_ptr<AlsaPlayer> player_;
  std::optional<ConsoleSpeaker> console_;
};

}  // namespace hb
