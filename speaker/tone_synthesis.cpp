#include "speaker/tone_synthesis.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace hb {
namespace {

// Square waves are dense: a quarter of full scale is as loud as a plain
// beep needs to be, far from clipping on any mixer.
constexpr double kLevel = 32767.0 / 4;
// Long enough to take the click out of a start or a stop, short enough to
// leave a 27 ms chirp tone its shape.
constexpr std::size_t kEdgeSamples = kSampleRate * 2 / 1000;

bool canSound(int hertz) { return hertz > 0 && hertz < kSampleRate / 2; }

// +1 for the first half of each period, -1 for the second.
double squareAt(std::size_t i, int hertz) {
  const double periods = static_cast<double>(i) * hertz / kSampleRate;
  return periods - std::floor(periods) < 0.5 ? 1.0 : -1.0;
}

// The gain of sample i of n: a raised-cosine rise from 0 over the first
// edge, 1 in the middle, the mirror fall over the last edge. Short tones
// get shorter edges, a quarter of the tone each.
double envelopeAt(std::size_t i, std::size_t n) {
  const std::size_t edge = std::min(kEdgeSamples, n / 4);
  const std::size_t fromEnd = n - 1 - i;
  const std::size_t intoEdge = std::min(i, fromEnd);
  if (intoEdge >= edge) return 1.0;
  return 0.5 * (1.0 - std::cos(std::numbers::pi * static_cast<double>(intoEdge) / static_cast<double>(edge)));
}

}  // namespace

std::size_t sampleCount(Seconds length) {
  if (length <= Seconds::zero()) return 0;
  return static_cast<std::size_t>(std::lround(length.count() * kSampleRate));
}

std::vector<std::int16_t> renderTone(const Tone& tone) {
  std::vector<std::int16_t> samples(sampleCount(tone.length));
  if (!canSound(tone.hertz)) return samples;
  const std::size_t n = samples.size();
  for (std::size_t i = 0; i < n; ++i)
    samples[i] = static_cast<std::int16_t>(std::lround(kLevel * envelopeAt(i, n) * squareAt(i, tone.hertz)));
  return samples;
}

}  // namespace hb
