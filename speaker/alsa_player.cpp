#include "speaker/alsa_player.h"

#include <algorithm>
#include <cerrno>
#include <cstddef>
#include <span>
#include <vector>

#include "speaker/alsa_library.h"
#include "speaker/tone_synthesis.h"

namespace hb {
namespace {

// Room for several chirp tones, or a good part of a beep, ahead of the
// device; a longer sound is fed as the device plays.
constexpr unsigned kBufferMicroseconds = 100'000;
// Samples go to the device in pieces this long, so that a stop is seen
// between them.
constexpr std::size_t kPieceSamples = kSampleRate / 100;

// ALSA reports to standard error by default, over the program's screen.
void quiet(const char*, int, const char*, int, const char*, ...) {}

// ALSA's parameter blocks are of a size only the library knows; zeroed, as
// its own allocating macros leave them.
std::vector<std::max_align_t> parameterBlock(std::size_t bytes) {
  return std::vector<std::max_align_t>((bytes + sizeof(std::max_align_t) - 1) / sizeof(std::max_align_t));
}

// 16-bit mono at the sample rate, resampled by ALSA where the device
// plays another; the device starts as soon as it holds a sample.
bool configure(const AlsaLibrary& alsa, snd_pcm_t* pcm) {
  std::vector<std::max_align_t> hwBlock = parameterBlock(alsa.snd_pcm_hw_params_sizeof());
  auto* hw = reinterpret_cast<snd_pcm_hw_params_t*>(hwBlock.data());
  unsigned bufferTime = kBufferMicroseconds;
  if (alsa.snd_pcm_hw_params_any(pcm, hw) < 0 ||
      alsa.snd_pcm_hw_params_set_access(pcm, hw, SND_PCM_ACCESS_RW_INTERLEAVED) < 0 ||
      alsa.snd_pcm_hw_params_set_format(pcm, hw, SND_PCM_FORMAT_S16) < 0 ||
      alsa.snd_pcm_hw_params_set_channels(pcm, hw, 1) < 0 ||
      alsa.snd_pcm_hw_params_set_rate_resample(pcm, hw, 1) < 0 ||
      alsa.snd_pcm_hw_params_set_rate(pcm, hw, kSampleRate, 0) < 0 ||
      alsa.snd_pcm_hw_params_set_buffer_time_near(pcm, hw, &bufferTime, nullptr) < 0 ||
      alsa.snd_pcm_hw_params(pcm, hw) < 0)
    return false;
  std::vector<std::max_align_t> swBlock = parameterBlock(alsa.snd_pcm_sw_params_sizeof());
  auto* sw = reinterpret_cast<snd_pcm_sw_params_t*>(swBlock.data());
  return alsa.snd_pcm_sw_params_current(pcm, sw) >= 0 && alsa.snd_pcm_sw_params_set_start_threshold(pcm, sw, 1) >= 0 &&
         alsa.snd_pcm_sw_params(pcm, sw) >= 0;
}

// Waits for room and writes all the samples. An underrun (the device ran
// dry between sounds) or a suspend is recovered once by preparing the
// device again; the ALSA helper for it would sleep for seconds while a
// suspended device resumes.
bool writeAll(const AlsaLibrary& alsa, snd_pcm_t* pcm, std::span<const std::int16_t> samples) {
  bool recovered = false;
  while (!samples.empty()) {
    const snd_pcm_sframes_t taken = alsa.snd_pcm_writei(pcm, samples.data(), samples.size());
    if (taken >= 0) {
      samples = samples.subspan(static_cast<std::size_t>(taken));
      continue;
    }
    if (taken == -EINTR) continue;
    if ((taken != -EPIPE && taken != -ESTRPIPE) || recovered || alsa.snd_pcm_prepare(pcm) < 0) return false;
    recovered = true;
  }
  return true;
}

}  // namespace

// Opened without blocking, so that a device another program holds is
// refused at once rather than waited for; written with blocking, the sound
// thread's to wait on. Without ALSA's library there is no device.
std::unique_ptr<AlsaPlayer> AlsaPlayer::open() {
  const AlsaLibrary* alsa = alsaLibrary();
  if (alsa == nullptr) return nullptr;
  alsa->snd_lib_error_set_handler(quiet);
  snd_pcm_t* pcm = nullptr;
  if (alsa->snd_pcm_open(&pcm, "default", SND_PCM_STREAM_PLAYBACK, SND_PCM_NONBLOCK) < 0) return nullptr;
  if (!configure(*alsa, pcm) || alsa->snd_pcm_nonblock(pcm, 0) < 0) {
    alsa->snd_pcm_close(pcm);
    return nullptr;
  }
  return std::unique_ptr<AlsaPlayer>(new AlsaPlayer(*alsa, pcm));
}

AlsaPlayer::~AlsaPlayer() {
  alsa_.snd_pcm_drop(pcm_);
  alsa_.snd_pcm_close(pcm_);
}

bool AlsaPlayer::play(const Tone& tone, const std::atomic<bool>& stop) {
  const std::vector<std::int16_t> samples = renderTone(tone);
  for (std::span<const std::int16_t> rest(samples); !rest.empty() && !stop;) {
    const std::size_t piece = std::min(rest.size(), kPieceSamples);
    if (!writeAll(alsa_, pcm_, rest.first(piece))) return false;
    rest = rest.subspan(piece);
  }
  return true;
}

void AlsaPlayer::finish() { alsa_.snd_pcm_drain(pcm_); }

}  // namespace hb
