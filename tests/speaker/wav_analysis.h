// Our own ear for the speaker's sound: a WAV file read back, cut into its
// tones where the level dips between them, and each tone's frequency
// counted from its zero crossings.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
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

}  // namespace hb::test
