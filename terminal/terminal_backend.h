// The real terminal, drawn with ncursesw: the page centred in the terminal
// with the border colour around it, keys read without echo, the beeps and
// tones on the speaker. The terminal is restored on every way out.
#pragma once

#include <memory>
#include <stdexcept>

#include "console/backend.h"
#include "speaker/speaker.h"

namespace hb {

// The terminal cannot run the program (standard input is not a terminal, the
// terminal type is unknown or cannot place the cursor): a one-line reason.
struct TerminalUnavailable : std::runtime_error {
  using std::runtime_error::runtime_error;
};

// SIGINT, SIGTERM or SIGHUP arrived: the program unwinds, restores the
// terminal and then ends by the same signal. Not an error, so that no
// handler of std::exception on the way out can take it for one.
struct Interrupted {
  int signal = 0;
};

class TerminalBackend : public Backend {
 public:
  // Takes over the terminal on standard input and output, its sounds in the
  // mode given; no sound device is opened before the first sound.
  explicit TerminalBackend(SoundMode sound);
  ~TerminalBackend() override;
  TerminalBackend(const TerminalBackend&) = delete;
  TerminalBackend& operator=(const TerminalBackend&) = delete;

  void show(const Page& page, Caret caret) override;
  std::optional<Key> readKey(bool wait) override;
  void beep() override;
  void tone(int hertz, double ticks) override;
  void waitSeconds(int seconds) override;
  void pause(std::chrono::milliseconds duration) override;
  Date today() override;

  // Gives the terminal back as it was; safe to call more than once.
  void restore();

 private:
  struct State;
  std::unique_ptr<State> state_;
};

}  // namespace hb
