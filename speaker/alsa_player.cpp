#include "speaker/alsa_player.h"

#include <alsa/asoundlib.h>

#include <algorithm>
#include <cerrno>
#include <thread>

#include "speaker/tone_synthesis.h"

namespace hb {
namespace {

// Room for several chirp tones, or a good part of a beep, ahead of the
// device; a longer sound is fed as the device plays.
constexpr unsigned kBufferMicroseconds = 100'000;
constexpr std::chrono::milliseconds kLongestTail{250};

// ALSA reports to standard error by default, over the program's screen.
void quiet(const char*, int, const char*, int, const char*, ...) {}

// 16-bit mono at the sample rate, resampled by ALSA where the device
// plays another; the device starts as soon as it holds a sample. Gives the
// buffer's length, or nothing.
std::optional<std::chrono::nanoseconds> configure(snd_pcm_t* pcm) {
  snd_pcm_hw_params_t* hw = nullptr;
  snd_pcm_hw_params_alloca(&hw);
  unsigned bufferTime = kBufferMicroseconds;
  if (snd_pcm_hw_params_any(pcm, hw) < 0 ||
      snd_pcm_hw_params_set_access(pcm, hw, SND_PCM_ACCESS_RW_INTERLEAVED) < 0 ||
      snd_pcm_hw_params_set_format(pcm, hw, SND_PCM_FORMAT_S16) < 0 ||
      snd_pcm_hw_params_set_channels(pcm, hw, 1) < 0 ||
      snd_pcm_hw_params_set_rate_resample(pcm, hw, 1) < 0 ||
      snd_pcm_hw_params_set_rate(pcm, hw, kSampleRate, 0) < 0 ||
      snd_pcm_hw_params_set_buffer_time_near(pcm, hw, &bufferTime, nullptr) < 0 || snd_pcm_hw_params(pcm, hw) < 0)
    return std::nullopt;
  snd_pcm_sw_params_t* sw = nullptr;
  snd_pcm_sw_params_alloca(&sw);
  if (snd_pcm_sw_params_current(pcm, sw) < 0 || snd_pcm_sw_params_set_start_threshold(pcm, sw, 1) < 0 ||
      snd_pcm_sw_params(pcm, sw) < 0)
    return std::nullopt;
  return std::chrono::microseconds(bufferTime);
}

}  // namespace

std::unique_ptr<AlsaPlayer> AlsaPlayer::open() {
  snd_lib_error_set_handler(quiet);
  snd_pcm_t* pcm = nullptr;
  if (snd_pcm_open(&pcm, "default", SND_PCM_STREAM_PLAYBACK, SND_PCM_NONBLOCK) < 0) return nullptr;
  const auto buffer = configure(pcm);
  if (!buffer) {
    snd_pcm_close(pcm);
    return nullptr;
  }
  return std::unique_ptr<AlsaPlayer>(new AlsaPlayer(pcm, *buffer / 2));
}

// A device without blocking cannot drain; the tail is waited for instead.
AlsaPlayer::~AlsaPlayer() {
  snd_pcm_sframes_t queued = 0;
  if (snd_pcm_state(pcm_) == SND_PCM_STATE_RUNNING && snd_pcm_delay(pcm_, &queued) == 0 && queued > 0) {
    const auto tail = std::chrono::nanoseconds(std::chrono::seconds(queued)) / kSampleRate;
    std::this_thread::sleep_for(std::min<std::chrono::nanoseconds>(tail, kLongestTail));
  }
  snd_pcm_close(pcm_);
}

// An underrun (the device ran dry between sounds) or a suspend is recovered
// once by preparing the device again; the ALSA helper for it would sleep
// for seconds while a suspended device resumes.
std::optional<std::size_t> AlsaPlayer::write(std::span<const std::int16_t> samples) {
  for (bool recovered = false;; recovered = true) {
    const snd_pcm_sframes_t taken = snd_pcm_writei(pcm_, samples.data(), samples.size());
    if (taken >= 0) return static_cast<std::size_t>(taken);
    if (taken == -EAGAIN) return 0;
    if ((taken != -EPIPE && taken != -ESTRPIPE) || recovered || snd_pcm_prepare(pcm_) < 0) return std::nullopt;
  }
}

}  // namespace hb
