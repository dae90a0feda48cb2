// The speaker: the program's beeps and tones, sounded on the best voice the
// machine has. It plays through the system's sound (ALSA's default device)
// when that opens, or on a Linux virtual console's PC speaker, or else as
// the terminal's bell for beeps with silent tones.
//
// The system's sound and the console's speaker play on a sound thread of
// their own (sound_thread.h): a tone is queued and the program goes on at
// once (unless half a second of sound is queued ahead of it, as when a key
// is held down: it then waits for its turn), and tones in a row sound in
// turn; a beep returns when everything
// queued before it and the beep itself have sounded, a quarter second as on
// the PC, so that a chirp then a beep stay in that order and the screens
// timed by beeps keep their timing. The bell and silence have nothing to
// queue: a tone is nothing, a beep lasts its quarter second.
//
// A terminal backend owns one Speaker and passes its beep() and tone() to
// it, with two hooks of its own: how to ring the terminal's bell, and how to
// wait while keys stay queued and signals are served. The sound device is
// opened on the first sound, on the sound thread, never before. A device
// that fails, or does not take a sound by a short time after it should
// have sounded, is given up and the next voice sounds from then on, without
// a word on the screen; a beep it was to sound is sounded again there.
#pragma once

#include <array>
#include <chrono>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string_view>

#include "speaker/sound_thread.h"
#include "speaker/tone_synthesis.h"

namespace hb {

enum class SoundMode {
  Auto,   // the system's sound, else the console's speaker, else the bell
  Audio,  // the system's sound, else the bell
  Bell,   // the terminal's bell for beeps; tones are silent
  Off,    // silence; a beep still lasts its time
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
  // Lets what is queued play out, for a quarter second at most.
  ~Speaker();
  Speaker(const Speaker&) = delete;
  Speaker& operator=(const Speaker&) = delete;

  // A short signal for a refused key or entry; returns when it and all
  // queued before it have sounded.
  void beep();
  // A tone of a whole frequency for a length in clock ticks of 1/18.2 second,
  // fractions allowed; queued, so that tones in a row sound in turn.
  void tone(int hertz, double ticks);

 private:
  using Clock = std::chrono::steady_clock;
  enum class Voice { Audio, ConsoleSpeaker, Bell, Silence };

  // A queued sound and when the device must hold it at the latest.
  struct Due {
    std::uint64_t number;
    Clock::time_point by;
  };

  void sound(const Tone& tone, bool isBeep);
  Voice voice();
  bool opens(Voice voice);
  void dropVoice();
  bool queue(const Tone& tone, bool isBeep);
  bool playerGivenUp();
  void wait(Seconds length);

  Hooks hooks_;
  // The voices not yet given up, best first; the first is the one in use
  // once chosen.
  std::span<const Voice> voices_;
  bool chosen_ = false;
  std::unique_ptr<SoundThread> player_;
  // When what is queued will have sounded, and the queued sounds the
  // device does not hold yet.
  Clock::time_point queueEnd_{};
  std::deque<Due> due_;
};

}  // namespace hb
