// The keys of the terminal, read through curses: the function keys by the
// codes curses decodes the terminal's sequences into, the characters, and
// the paste marks of the terminals that can bracket a paste (terminfo BE
// and BD turn them on and off, PS and PE are the marks). Curses must be
// running while one lives.
//
//   TerminalInput::start        asks the terminal to mark its pastes
//   TerminalInput::drain        reads every key waiting, without blocking
//   TerminalInput::next         the oldest key read
//   TerminalInput::marksOff     what turns the paste marks off again
#pragma once

#include <optional>
#include <string>

#include "console/key.h"
#include "terminal/terminal_keys.h"

namespace hb {

class TerminalInput {
 public:
  void start();
  void drain();
  std::optional<Key> next() { return typeAhead_.next(); }
  bool empty() const { return typeAhead_.empty(); }
  const std::string& marksOff() const { return marksOff_; }

 private:
  TypeAhead typeAhead_;
  std::string marksOff_;
};

}  // namespace hb
