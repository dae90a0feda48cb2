// The speaker's sounds as samples: a tone of a frequency and a length
// rendered as a softened square wave, signed 16-bit mono at one fixed rate.
// Pure functions; the devices that play the samples are elsewhere.
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace hb {

inline constexpr int kSampleRate = 48000;

using Seconds = std::chrono::duration<double>;

struct Tone {
  int hertz = 0;
  Seconds length{};
};

// The PC's clock ticked 18.2 times a second; tone lengths are counted in
// its ticks, fractions allowed.
inline constexpr double kTicksPerSecond = 18.2;
constexpr Seconds ticksToSeconds(double ticks) { return Seconds(ticks / kTicksPerSecond); }

// The beep: a PC-like short tone, a quarter second as the PC speaker's was.
inline constexpr Tone kBeepTone{850, Seconds(0.25)};

// Samples of the length at the sample rate, to the nearest sample.
std::size_t sampleCount(Seconds length);

// The tone as samples: a square wave at a quarter of full scale, faded in
// and out over a short raised-cosine edge so that it starts and stops
// without a click. A frequency that cannot sound at the sample rate (none,
// or at or above half of it) gives silence of the same length.
std::vector<std::int16_t> renderTone(const Tone& tone);

}  // namespace hb
