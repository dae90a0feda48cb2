// ALSA's library, loaded by its soname when the program first opens a sound
// device rather than linked: loading and relocating it at every start cost
// each command, which never sounds, a millisecond or more, a third of what
// cat takes to print the books. Its calls are the ones the player makes,
// each as ALSA's own header declares it.
#pragma once

#include <alsa/asoundlib.h>

namespace hb {

// The calls of the library the player makes, each under its own name.
#define HB_ALSA_CALLS(call)                                                                                   \
  call(snd_lib_error_set_handler) call(snd_pcm_open) call(snd_pcm_close) call(snd_pcm_nonblock)              \
      call(snd_pcm_hw_params_sizeof) call(snd_pcm_hw_params_any) call(snd_pcm_hw_params_set_access)          \
          call(snd_pcm_hw_params_set_format) call(snd_pcm_hw_params_set_channels)                            \
              call(snd_pcm_hw_params_set_rate_resample) call(snd_pcm_hw_params_set_rate)                     \
                  call(snd_pcm_hw_params_set_buffer_time_near) call(snd_pcm_hw_params)                       \
                      call(snd_pcm_sw_params_sizeof) call(snd_pcm_sw_params_current)                         \
                          call(snd_pcm_sw_params_set_start_threshold) call(snd_pcm_sw_params)                \
                              call(snd_pcm_writei) call(snd_pcm_prepare) call(snd_pcm_drop) call(snd_pcm_drain)

struct AlsaLibrary {
#define HB_ALSA_POINTER(name) decltype(&::name) name = nullptr;
  HB_ALSA_CALLS(HB_ALSA_POINTER)
#undef HB_ALSA_POINTER
};

// The library's calls, loaded on the first call and kept for the program's
// life; nothing when the library is not installed or lacks one of them,
// which the player takes as no sound device.
const AlsaLibrary* alsaLibrary();

}  // namespace hb
