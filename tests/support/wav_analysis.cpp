#include "tests/support/wav_analysis.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <sstream>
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

// What the shell command printed, errors included.
std::string output(const std::string& command) {
  FILE* out = ::popen((command + " 2>&1").c_str(), "r");
  if (out == nullptr) return {};
  std::string text;
  std::array<char, 256> buffer;
  while (std::fgets(buffer.data(), buffer.size(), out)) text += buffer.data();
  ::pclose(out);
  return text;
}

std::string quoted(const std::string& text) { return "'" + text + "'"; }

// sox's rough frequency of a stretch of the file. It is read off the
// signal's slope, which a square wave's edges make steep: through a
// low-pass filter above the tone the harmonics drop out and the figure is
// the tone's. -1 when sox gives none.
double soxRoughHertz(const std::string& sox, const std::filesystem::path& wav, const ToneSegment& tone, int hertz) {
  const std::string stat = output(quoted(sox) + " " + quoted(wav.string()) + " -n trim " +
                                  std::to_string(tone.start) + "s " + std::to_string(tone.length) + "s sinc -" +
                                  std::to_string(hertz * 3 / 2) + " stat");
  constexpr std::string_view kLabel = "frequency:";
  const std::size_t at = stat.find(kLabel);
  return at == std::string::npos ? -1 : std::atof(stat.c_str() + at + kLabel.size());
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

std::string differences(std::span<const ToneSegment> heard, std::span<const ExpectedTone> expected, int rate) {
  std::ostringstream out;
  if (heard.size() != expected.size())
    out << heard.size() << " tones heard, " << expected.size() << " expected\n";
  for (std::size_t i = 0; i < heard.size() && i < expected.size(); ++i) {
    const ExpectedTone& e = expected[i];
    const double length = e.seconds * rate;
    if (std::abs(heard[i].hertz - e.hertz) > e.hertz / 100.0 ||
        std::abs(static_cast<double>(heard[i].length) - length) > double(rate) / e.hertz)
      out << "tone " << i << ": " << heard[i].hertz << " Hz for " << heard[i].length << " samples, expected "
          << e.hertz << " Hz for " << length << "\n";
  }
  return out.str();
}

std::string soxDifferences(const std::string& sox, const std::filesystem::path& wav, std::span<const ToneSegment> heard,
                           std::span<const ExpectedTone> expected) {
  std::ostringstream out;
  const std::size_t samples = std::strtoul(output(quoted(sox) + " --i -s " + quoted(wav.string())).c_str(), nullptr, 10);
  std::size_t ours = 0;
  for (const ToneSegment& tone : heard) ours += tone.length;
  if (samples != ours) out << "sox hears " << samples << " samples, our ear " << ours << "\n";
  for (std::size_t i = 0; i < heard.size() && i < expected.size(); ++i) {
    const ExpectedTone& e = expected[i];
    if (e.seconds * e.hertz < 3) continue;
    const double hertz = soxRoughHertz(sox, wav, heard[i], e.hertz);
    if (std::abs(hertz - e.hertz) > e.hertz * 0.03)
      out << "tone " << i << ": sox hears " << hertz << " Hz, expected " << e.hertz << "\n";
  }
  return out.str();
}

}  // namespace hb::test
