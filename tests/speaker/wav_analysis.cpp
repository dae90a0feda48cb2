#include "tests/speaker/wav_analysis.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string_view>

namespace hb::test {
namespace {

std::uint32_t le32(const char* p) {
  std::uint32_t v = 0;
  for (int i = 3; i >= 0; --i) v = (v << 8) | static_cast<unsigned char>(p[i]);
  return v;
}

std::uint16_t le16(const char* p) {
  return static_cast<std::uint16_t>(static_cast<unsigned char>(p[0]) | static_cast<unsigned char>(p[1]) << 8);
}

// The frequency from the first to the last zero crossing: each crossing is
// half a period on from the one before. Samples at 0 belong to no side.
double crossingHertz(std::span<const std::int16_t> tone, int rate) {
  std::size_t crossings = 0, first = 0, last = 0;
  int side = 0;
  for (std::size_t i = 0; i < tone.size(); ++i) {
    const int s = (tone[i] > 0) - (tone[i] < 0);
    if (s == 0) continue;
    if (side != 0 && s != side) {
      if (crossings++ == 0) first = i;
      last = i;
    }
    side = s;
  }
  if (crossings < 2) return 0;
  return static_cast<double>(crossings - 1) / 2 * rate / static_cast<double>(last - first);
}

}  // namespace

std::optional<Wav> readWav(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  const std::string bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  if (bytes.size() < 12 || bytes.compare(0, 4, "RIFF") != 0 || bytes.compare(8, 4, "WAVE") != 0) return std::nullopt;
  Wav wav;
  for (std::size_t at = 12; at + 8 <= bytes.size();) {
    const std::string_view id(bytes.data() + at, 4);
    const std::size_t size = le32(bytes.data() + at + 4);
    const char* body = bytes.data() + at + 8;
    // A writer that never came back to set the data's size leaves it
    // unknown: the data runs to the end of the file.
    const std::size_t available = std::min(size, bytes.size() - at - 8);
    if (id == "fmt " && available >= 16) {
      if (le16(body) != 1) return std::nullopt;
      wav.channels = le16(body + 2);
      wav.rate = static_cast<int>(le32(body + 4));
      wav.bitsPerSample = le16(body + 14);
    } else if (id == "data") {
      if (wav.bitsPerSample != 16) return std::nullopt;
      wav.samples.resize(available / 2);
      std::memcpy(wav.samples.data(), body, wav.samples.size() * 2);
      return wav;
    }
    at += 8 + size + (size & 1);
  }
  return std::nullopt;
}

std::vector<ToneSegment> toneSegments(std::span<const std::int16_t> samples, int rate) {
  if (samples.empty()) return {};
  int peak = 0;
  for (std::int16_t s : samples) peak = std::max(peak, std::abs(static_cast<int>(s)));
  const auto quiet = [&](std::size_t i) { return std::abs(static_cast<int>(samples[i])) * 4 < peak; };
  std::vector<std::size_t> ends;
  for (std::size_t i = 0; i < samples.size();) {
    if (!quiet(i)) {
      ++i;
      continue;
    }
    const std::size_t dip = i;
    while (i < samples.size() && quiet(i)) ++i;
    // A dip at the very start or end is the first tone's fade-in or the
    // last one's fade-out, no boundary between tones.
    if (dip != 0 && i != samples.size()) ends.push_back((dip + i) / 2);
  }
  ends.push_back(samples.size());
  std::vector<ToneSegment> segments;
  std::size_t start = 0;
  for (std::size_t end : ends) {
    const std::span<const std::int16_t> tone = samples.subspan(start, end - start);
    segments.push_back({start, tone.size(), crossingHertz(tone, rate)});
    start = end;
  }
  return segments;
}

}  // namespace hb::test
