// The system's sound through ALSA's default device, which desktops with
// PipeWire or PulseAudio route to their server. Samples are those of
// tone_synthesis.h. Nothing here ever waits on the device: it is opened
// without blocking, written without blocking, and a device that fails says
// so at once.
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>

// As <alsa/asoundlib.h> declares it, so that this header needs none of ALSA.
typedef struct _snd_pcm snd_pcm_t;

namespace hb {

class AlsaPlayer {
 public:
  // The default device set to 16-bit mono at the sample rate; nothing when
  // it is absent, busy or refuses that. ALSA's own error messages are
  // silenced, since they would land on the terminal's screen.
  static std::unique_ptr<AlsaPlayer> open();
  // Lets what is queued play out, for a quarter second at most, then closes.
  ~AlsaPlayer();
  AlsaPlayer(const AlsaPlayer&) = delete;
  AlsaPlayer& operator=(const AlsaPlayer&) = delete;

  // Queues as many of the samples as the device has room for, without
  // waiting, starting the device on the first: how many it took (0 when it
  // is full), or nothing when it failed. A device that ran dry since the
  // last samples is restarted first.
  std::optional<std::size_t> write(std::span<const std::int16_t> samples);

  // When the device is full, how long it takes to make room for more.
  std::chrono::nanoseconds refillInterval() const { return refill_; }

 private:
  AlsaPlayer(snd_pcm_t* pcm, std::chrono::nanoseconds refill) : pcm_(pcm), refill_(refill) {}

  snd_pcm_t* pcm_;
  std::chrono::nanoseconds refill_;
};

}  // namespace hb
