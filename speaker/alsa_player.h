// The system's sound through ALSA's default device, which desktops with
// PipeWire or PulseAudio route to their server. Samples are those of
// tone_synthesis.h. Every call here may block for as long as the device
// likes, inside ALSA's plugins whatever the mode (a file plugin's FIFO, a
// hung sound server): only the sound thread calls it.
#pragma once

#include <atomic>
#include <memory>

#include "speaker/sound_thread.h"

// As <alsa/asoundlib.h> declares it, so that this header needs none of ALSA.
typedef struct _snd_pcm snd_pcm_t;

namespace hb {

struct AlsaLibrary;

class AlsaPlayer : public SoundSink {
 public:
  // The default device set to 16-bit mono at the sample rate; nothing when
  // ALSA's library is not installed, or the device is absent, busy or
  // refuses that. ALSA's own error messages are
  // silenced, since they would land on the terminal's screen.
  static std::unique_ptr<AlsaPlayer> open();
  // Stops the device, cutting what it still holds, and closes it.
  ~AlsaPlayer() override;
  AlsaPlayer(const AlsaPlayer&) = delete;
  AlsaPlayer& operator=(const AlsaPlayer&) = delete;

  bool play(const Tone& tone, const std::atomic<bool>& stop) override;
  void finish() override;

 private:
  AlsaPlayer(const AlsaLibrary& alsa, snd_pcm_t* pcm) : alsa_(alsa), pcm_(pcm) {}

  const AlsaLibrary& alsa_;
  snd_pcm_t* pcm_;
};

}  // namespace hb
