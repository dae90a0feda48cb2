#include "speaker/console_speaker.h"

#include <linux/kd.h>
#include <sys/ioctl.h>

#include <algorithm>
#include <cmath>

namespace hb {
namespace {

// The PC's timer chip runs at this rate; the speaker sounds at the rate
// divided by a 16-bit count.
constexpr long kTimerHertz = 1193182;
constexpr long kLongestMilliseconds = 0xFFFF;

}  // namespace

// Asking for silence is harmless and fails the same way a tone would: on
// anything but a virtual console, or on one this process may not sound.
std::optional<ConsoleSpeaker> ConsoleSpeaker::of(int terminal) {
  char keyboardType = 0;
  if (ioctl(terminal, KDGKBTYPE, &keyboardType) != 0) return std::nullopt;
  if (ioctl(terminal, KIOCSOUND, 0) != 0) return std::nullopt;
  return ConsoleSpeaker(terminal);
}

// A count of 0 is silence: a frequency the timer cannot divide down to is
// the silence of the tone's length.
bool ConsoleSpeaker::start(const Tone& tone) const {
  const long count = tone.hertz > 0 ? kTimerHertz / tone.hertz : 0;
  const long milliseconds = std::clamp(std::lround(tone.length.count() * 1000), 0L, kLongestMilliseconds);
  const long period = count <= 0xFFFF ? count : 0;
  return ioctl(terminal_, KDMKTONE, (milliseconds << 16) | period) == 0;
}

}  // namespace hb
