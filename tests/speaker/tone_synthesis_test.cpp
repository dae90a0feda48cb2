// The tones as samples: each at its frequency and length, starting and
// stopping at silence, and the chirp's five tones heard apart and in order.
#include "speaker/tone_synthesis.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>

#include "tests/support/wav_analysis.h"
#include "tests/support/table_test.h"

namespace hb {
namespace {

using test::toneSegments;

struct Heard {
  long hertz = 0;
  std::size_t samples = 0;
  friend bool operator==(const Heard&, const Heard&) = default;
};

Heard hear(const Tone& tone) {
  const std::vector<std::int16_t> samples = renderTone(tone);
  const std::vector<test::ToneSegment> segments = toneSegments(samples, kSampleRate);
  EXPECT_EQ(segments.size(), 1u) << tone.hertz << " Hz";
  EXPECT_EQ(samples.front(), 0) << tone.hertz << " Hz starts with a click";
  EXPECT_EQ(samples.back(), 0) << tone.hertz << " Hz stops with a click";
  return {segments.empty() ? 0 : std::lround(segments[0].hertz), samples.size()};
}

}  // namespace

// Names a tone in a failing row.
static void PrintTo(const Tone& t, std::ostream* os) { *os << t.hertz << " Hz for " << t.length.count() << " s"; }

namespace {

// Lengths in samples at 48000 a second: a quarter second, 2 ticks and half
// a tick of 1/18.2 second, each to the nearest sample.
TEST(ToneSynthesis, EachToneSoundsAtItsFrequencyForItsLength) {
  test::expectResultMatches<Tone, Heard>(
      {
          {kBeepTone, {850, 12000}},
          {{2500, ticksToSeconds(2)}, {2500, 5275}},
          {{40, ticksToSeconds(0.5)}, {40, 1319}},
          {{340, ticksToSeconds(0.5)}, {340, 1319}},
          {{115, ticksToSeconds(7.3)}, {115, 19253}},
      },
      hear);
}

TEST(ToneSynthesis, ChirpIsFiveRisingTonesBackToBack) {
  std::vector<std::int16_t> chirp;
  for (int hertz = 40; hertz <= 340; hertz += 75) {
    const std::vector<std::int16_t> tone = renderTone({hertz, ticksToSeconds(0.5)});
    chirp.insert(chirp.end(), tone.begin(), tone.end());
  }
  const std::vector<test::ToneSegment> segments = toneSegments(chirp, kSampleRate);
  ASSERT_EQ(segments.size(), 5u);
  const int expected[] = {40, 115, 190, 265, 340};
  for (std::size_t i = 0; i < segments.size(); ++i) {
    EXPECT_NEAR(segments[i].hertz, expected[i], expected[i] / 100.0) << "tone " << i;
    const double period = static_cast<double>(kSampleRate) / expected[i];
    EXPECT_NEAR(static_cast<double>(segments[i].length), 1318.7, period) << "tone " << i;
  }
}

}  // namespace
}  // namespace hb
