// The PC speaker of a Linux virtual console, sounded through the console's
// own ioctls. Only a virtual console that lets this process sound it has one;
// a terminal emulator's pseudo-terminal, a serial line or ssh has none.
#pragma once

#include <optional>

#include "speaker/tone_synthesis.h"

namespace hb {

class ConsoleSpeaker {
 public:
  // The speaker of the terminal on the descriptor, if it is a Linux virtual
  // console that lets this process sound it.
  static std::optional<ConsoleSpeaker> of(int terminal);

  // Starts the tone and returns at once; the kernel stops it when its length
  // is over, so that no tone outlives the program. False when the console
  // refused it.
  bool start(const Tone& tone) const;

 private:
  explicit ConsoleSpeaker(int terminal) : terminal_(terminal) {}
  int terminal_;
};

}  // namespace hb
