// The keys of the terminal, read from standard input as it sends them and
// decoded by terminal_sequences, not by curses, so that every sequence is
// one key. The paste marks are turned on where the terminal can mark its
// pastes (terminfo BE and BD turn them on and off), and xterm is asked to
// send Alt with a key as Esc and the key (its mode 1036, saved and put back
// as it was), which it would otherwise send as an 8-bit character. Keys go into the
// type-ahead the moment they are read; the waits read them too, so a key
// typed while the program beeps arrives when it was typed, and a storm of
// keys is dropped as it comes. Curses must be running while one lives:
// the bell is curses'.
//
//   TerminalInput::start               asks for the paste marks and Esc for Alt
//   TerminalInput::read                reads what has come, without waiting
//   TerminalInput::next                the oldest key waiting
//   TerminalInput::untilEscapeExpires  how long a held Esc may still wait
//   TerminalInput::gone                the terminal has hung up
//   TerminalInput::modesOff            what gives both back
#pragma once

#include <chrono>
#include <optional>
#include <string>

#include "console/key.h"
#include "terminal/terminal_sequences.h"
#include "terminal/terminal_type_ahead.h"

namespace hb {

class TerminalInput {
 public:
  using Clock = std::chrono::steady_clock;

  void start();
  void read();
  std::optional<Key> next() { return typeAhead_.next(); }
  std::optional<std::chrono::milliseconds> untilEscapeExpires() const;
  bool gone() const { return gone_; }
  const std::string& modesOff() const { return modesOff_; }

 private:
  void expireHeld(Clock::time_point now);
  void takeDecoded(Clock::time_point now);

  KeyDecoder decoder_;
  TypeAhead typeAhead_;
  std::optional<Clock::time_point> heldSince_;
  bool gone_ = false;
  std::string modesOff_;
};

}  // namespace hb
