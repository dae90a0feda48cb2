// Our own ear for the speaker's sound: a WAV file read back, cut into its
// tones where the level dips between them, and each tone's frequency
// counted from its zero crossings; and sox's reading of the same file as a
// second opinion.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace hb::test {

struct Wav {
  int rate = 0;
  int channels = 0;
  int bitsPerSample = 0;
  std::vector<std::int16_t> samples;
};

// A PCM WAV file of 16-bit samples; nothing when it is none.
std::optional<Wav> readWav(const std::filesystem::path& path);

struct ToneSegment {
  std::size_t start = 0;
  std::size_t length = 0;
  double hertz = 0;  // 0 when the segment has fewer than two zero crossings
};

// The tones of back-to-back sound, each faded in and out: a tone ends in the
// middle of each dip below a quarter of the peak level.
std::vector<ToneSegment> toneSegments(std::span<const std::int16_t> samples, int rate);

// A sound as it should be heard.
struct ExpectedTone {
  int hertz = 0;
  double seconds = 0;
};

// How the tones heard differ from those expected, a line for each
// difference: another number of tones, or a tone whose frequency is off by
// more than 1% or whose length by more than one period. Empty when none do.
std::string differences(std::span<const ToneSegment> heard, std::span<const ExpectedTone> expected, int rate);

// How sox, the program at the path, hears the file otherwise than our own
// ear did: another number of samples, or a tone heard whose frequency sox
// puts more than 3% from the expected one. sox reads a tone's frequency off
// its slope and needs a few periods for it, so the shorter tones go
// unchecked.
std::string soxDifferences(const std::string& sox, const std::filesystem::path& wav, std::span<const ToneSegment> heard,
                           std::span<const ExpectedTone> expected);

}  // namespace hb::test
