#include "speaker/speaker.h"

#include <algorithm>

#include "speaker/alsa_player.h"

namespace hb {
namespace {

using Clock = std::chrono::steady_clock;

// How long past a tone's end a device may lag before it counts as stuck.
constexpr std::chrono::milliseconds kDeviceSlack{50};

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

Speaker::~Speaker() = default;

void Speaker::beep() { sound(kBeepTone, true); }

void Speaker::tone(int hertz, double ticks) {
  if (ticks > 0) sound(Tone{hertz, ticksToSeconds(ticks)}, false);
}

// A voice that fails before it has sounded any of the sound hands the whole
// of it to the next voice.
void Speaker::sound(const Tone& tone, bool isBeep) {
  for (;;) {
    switch (voice()) {
      case Voice::Audio:
        if (playAudio(tone)) return;
        break;
      case Voice::ConsoleSpeaker:
        if (console_->start(tone)) return wait(tone.length);
        break;
      case Voice::Bell:
        if (isBeep) hooks_.ringBell();
        return wait(tone.length);
      case Voice::Silence: return wait(tone.length);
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

bool Speaker::opens(Voice voice) {
  switch (voice) {
    case Voice::Audio: return (player_ = AlsaPlayer::open()) != nullptr;
    case Voice::ConsoleSpeaker: return (console_ = ConsoleSpeaker::of(hooks_.terminal)).has_value();
    case Voice::Bell:
    case Voice::Silence: return true;
  }
  return false;
}

// The next voice takes over for the rest of the run.
void Speaker::dropVoice() {
  player_.reset();
  console_.reset();
  voices_ = voices_.subspan(1);
  chosen_ = false;
}

// The samples go to the device as it makes room, and the call returns when
// the tone's length is over: the device's own latency plays the last of it
// while the program goes on, so that the next tone follows without a gap.
// False when the device failed before it took any samples; a device that
// fails later or stops taking them is given up here, the tone's time waited
// out.
bool Speaker::playAudio(const Tone& tone) {
  const std::vector<std::int16_t> samples = renderTone(tone);
  const Clock::time_point deadline = Clock::now() + std::chrono::duration_cast<Clock::duration>(tone.length);
  std::span<const std::int16_t> rest(samples);
  for (;;) {
    const std::optional<std::size_t> taken = player_->write(rest);
    if (!taken) {
      if (rest.size() == samples.size()) return false;
      dropVoice();
      break;
    }
    rest = rest.subspan(*taken);
    if (rest.empty()) break;
    const Clock::duration left = deadline + kDeviceSlack - Clock::now();
    if (left <= Clock::duration::zero()) {
      dropVoice();
      break;
    }
    hooks_.wait(std::min<std::chrono::nanoseconds>(player_->refillInterval(), left));
  }
  waitUntil(deadline);
  return true;
}

void Speaker::wait(Seconds length) { hooks_.wait(std::chrono::duration_cast<std::chrono::nanoseconds>(length)); }

void Speaker::waitUntil(Clock::time_point deadline) {
  const Clock::duration left = deadline - Clock::now();
  if (left > Clock::duration::zero()) hooks_.wait(left);
}

}  // namespace hb
