// The bytes a terminal sends, read as keys: UTF-8 characters; Esc before a
// key for Alt with it; the CSI and SS3 sequences of xterm and the terminals
// that follow it (tmux, screen, st, GNOME Terminal and the rest), with
// xterm's modifier parameter; rxvt's and the Linux console's own; the
// keypad in keypad transmit mode; the marks around a paste.
// Every sequence is one key, a sequence no PC key matches kUnnamedKey, so
// that no part of one is ever taken for typed characters. No curses here.
//
//   KeyDecoder::feed     bytes as they are read
//   KeyDecoder::next     the next key or paste mark the bytes complete
//   KeyDecoder::holding  bytes held that may begin a longer sequence
//   KeyDecoder::expire   nothing more came in time: what is held is a key
//                        as it stands (Esc alone is the Esc key)
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

#include "console/key.h"

namespace hb {

enum class PasteMark { Begins, Ends };

using Decoded = std::variant<Key, PasteMark>;

class KeyDecoder {
 public:
  void feed(std::string_view bytes);
  std::optional<Decoded> next();
  bool holding() const { return at_ < bytes_.size() || skipping_; }
  void expire();

 private:
  void skipRestOfSequence();

  std::string bytes_;
  std::size_t at_ = 0;          // the first byte not yet read as a key
  std::size_t expiredEnd_ = 0;  // the end of the bytes held when the delay ran out
  bool skipping_ = false;  // the rest of a sequence cut off as too long
  bool skippingIntermediates_ = false;
  bool skippingCsi_ = false;  // a CSI, which rxvt's "$" may end after its parameters
};

}  // namespace hb
