#include "speaker/speaker.h"

#include <algorithm>
#include <thread>

#include "speaker/alsa_player.h"
#include "speaker/console_speaker.h"

namespace hb {
namespace {

// How long past its end a queued sound may still be missing from the
// device before the device counts as stuck; the first sound of a voice
// also has the device's opening to wait for.
constexpr std::chrono::milliseconds kDeviceSlack{100};
constexpr std::chrono::milliseconds kOpeningSlack{500};
// How often a beep's wait looks whether a device not yet heard from has
// failed, or whether a late one has taken it.
constexpr std::chrono::milliseconds kLookInterval{10};
// The most sound a tone may find queued ahead of it: keys that chirp
// faster than the chirps sound (a key held down) then wait for their turn
// as on the PC, rather than leave the sound ever further behind and the
// next beep to wait for all of it.
constexpr std::chrono::milliseconds kLongestQueue{500};
// The most the program's end waits for queued sound to play out.
constexpr std::chrono::milliseconds kLongestTail{250};

// The console's speaker holds one tone at a time: the next is started when
// this one's length is over.
class ConsoleSink : public SoundSink {
 public:
  explicit ConsoleSink(ConsoleSpeaker speaker) : speaker_(speaker) {}
  bool play(const Tone& tone, const std::atomic<bool>&) override {
    if (!speaker_.start(tone)) return false;
    std::this_thread::sleep_for(tone.length);
    return true;
  }

 private:
  ConsoleSpeaker speaker_;
};

}  // namespace

std::optional<SoundMode> parseSoundMode(std::string_view word) {
  for (const SoundModeWord& w : kSoundModeWords)
    if (w.word == word) return w.mode;
  return std::nullopt;
}

Speaker::Speaker(SoundMode mode, Hooks hooks) : hooks_(std::move(hooks)) {
  // Each mode's voices, best first; the last of each can always sound.
  static constexpr Voice kAuto[] = {Voice::Audio, Voice::ConsoleSpeaker, Voice::Bell};
  static constexpr Voice kAudio[] = {Voice::Audio, Voice::Bell};
  static constexpr Voice kBell[] = {Voice::Bell};
  static constexpr Voice kOff[] = {Voice::Silence};
  switch (mode) {
    case SoundMode::Auto: voices_ = kAuto; break;
    case SoundMode::Audio: voices_ = kAudio; break;
    case SoundMode::Bell: voices_ = kBell; break;
    case SoundMode::Off: voices_ = kOff; break;
  }
}

// A device that is stuck is not waited for at all.
Speaker::~Speaker() {
  if (!player_ || playerGivenUp()) return;
  const auto left = std::chrono::ceil<std::chrono::milliseconds>(queueEnd_ - Clock::now());
  player_->finish(std::clamp(left, std::chrono::milliseconds::zero(), kLongestTail));
}

void Speaker::beep() { sound(kBeepTone, true); }

void Speaker::tone(int hertz, double ticks) {
  if (ticks > 0) sound(Tone{hertz, ticksToSeconds(ticks)}, false);
}

// A voice that has been given up hands the sound to the next voice.
void Speaker::sound(const Tone& tone, bool isBeep) {
  for (;;) {
    switch (voice()) {
      case Voice::Audio:
      case Voice::ConsoleSpeaker:
        if (queue(tone, isBeep)) return;
        break;
      case Voice::Bell:
        if (!isBeep) return;
        hooks_.ringBell();
        return wait(tone.length);
      case Voice::Silence:
        if (isBeep) wait(tone.length);
        return;
    }
    dropVoice();
  }
}

// Chosen on the first sound, so that start-up never waits for a device.
Speaker::Voice Speaker::voice() {
  while (!chosen_ && !opens(voices_.front())) voices_ = voices_.subspan(1);
  chosen_ = true;
  return voices_.front();
}

// The system's sound opens on its own thread, where it may take as long as
// it likes; whether it opened is known from the first sound's progress.
bool Speaker::opens(Voice voice) {
  switch (voice) {
    case Voice::Audio: player_ = std::make_unique<SoundThread>([] { return AlsaPlayer::open(); }); break;
    case Voice::ConsoleSpeaker: {
      const std::optional<ConsoleSpeaker> console = ConsoleSpeaker::of(hooks_.terminal);
      if (!console) return false;
      player_ = std::make_unique<SoundThread>([speaker = *console] { return std::make_unique<ConsoleSink>(speaker); });
      break;
    }
    case Voice::Bell:
    case Voice::Silence: return true;
  }
  queueEnd_ = Clock::now();
  due_.clear();
  return true;
}

// The next voice takes over for the rest of the run.
void Speaker::dropVoice() {
  player_.reset();
  voices_ = voices_.subspan(1);
  chosen_ = false;
}

// Queues the sound on the player, which is due to have it by the end of
// everything queued before it and its own length, and for a beep waits
// that long and until the device has it. False, the sound not sounded,
// when the player has been given up.
bool Speaker::queue(const Tone& tone, bool isBeep) {
  if (playerGivenUp()) return false;
  if (const Clock::duration ahead = queueEnd_ - Clock::now(); ahead > kLongestQueue) {
    hooks_.wait(ahead - kLongestQueue);
    if (playerGivenUp()) return false;
  }
  const Clock::time_point now = Clock::now();
  const bool first = player_->played() == 0 && due_.empty();
  queueEnd_ = std::max(queueEnd_, now) + std::chrono::duration_cast<Clock::duration>(tone.length);
  const std::uint64_t number = player_->play(tone);
  // Never due before a sound queued earlier: those that wait with it for
  // the device's opening have the opening's slack too.
  const Clock::time_point by = queueEnd_ + (first ? kOpeningSlack : kDeviceSlack);
  due_.push_back({number, due_.empty() ? by : std::max(by, due_.back().by)});
  if (!isBeep) return true;
  for (;;) {
    if (playerGivenUp()) return false;
    const Clock::time_point at = Clock::now();
    if (at >= queueEnd_ && due_.empty()) return true;
    // A device that has played is waited for in one go until the beep's
    // end; one not yet heard from, and one late, are looked at often.
    if (at < queueEnd_ && player_->played() > 0) hooks_.wait(queueEnd_ - at);
    else hooks_.wait(std::min<Clock::duration>((at < queueEnd_ ? queueEnd_ : due_.front().by) - at, kLookInterval));
  }
}

// Failed, or a queued sound is not in the device by when it was due.
bool Speaker::playerGivenUp() {
  if (player_->failed()) return true;
  const std::uint64_t played = player_->played();
  while (!due_.empty() && due_.front().number <= played) due_.pop_front();
  return !due_.empty() && Clock::now() > due_.front().by;
}

void Speaker::wait(Seconds length) { hooks_.wait(std::chrono::duration_cast<std::chrono::nanoseconds>(length)); }

}  // namespace hb
