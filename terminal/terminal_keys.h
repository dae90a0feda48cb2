// The PC keys of what a terminal reports: a typed character, an Alt chord
// (Esc and a character), or a key the terminal names by a sequence, with
// the Shift, Ctrl and Alt it was pressed with. No curses here; the bytes of
// the sequences are read in terminal_sequences.
//
//   characterKey   a typed character: its code page 437 code
//   altKey         Alt and a character: the PC's extended key for the chord
//   namedKey       a function, cursor or editing key: its PC scan code
//   kUnnamedKey    what the PC had no key for
//
// Whatever arrives is one key: a character code page 437 lacks, a chord or
// a sequence the PC had no code for, is kUnnamedKey, an extended key that
// no screen takes and so is refused wherever it is typed.
#pragma once

#include <cstdint>

#include "console/key.h"

namespace hb {

// The scan code no PC key sends: the keyboard's own overrun code.
inline constexpr char kUnnamedScan = '\xFF';
inline const Key kUnnamedKey = Key::extended(kUnnamedScan);

// The keys terminals send sequences for, in the order of the PC's table.
enum class NamedKey : std::uint8_t {
  F1, F2, F3, F4, F5, F6, F7, F8, F9, F10, F11, F12,
  Home, Up, PageUp, Left, Centre, Right, End, Down, PageDown, Insert, Delete,
  BackTab,  // Shift and Tab, which terminals send as a key of its own
};

// The modifiers held with a key, as bits: xterm's modifier parameter less 1,
// with its Meta taken for Alt.
using Modifiers = unsigned;
inline constexpr Modifiers kShift = 1;
inline constexpr Modifiers kAlt = 2;
inline constexpr Modifiers kCtrl = 4;
inline constexpr Modifiers kMeta = 8;

// Enter for CR and LF, Backspace for BS and DEL, Ctrl-@ (NUL) as the PC's
// Ctrl-2, the code page 437 code of any other character.
Key characterKey(char32_t typed);

// The extended key of Alt and a letter, a digit, a sign of the main block,
// Enter, Backspace, Tab or Esc; Alt and Space is a blank, as on the PC.
Key altKey(char32_t typed);

// The PC gave Alt precedence over Ctrl, and Ctrl over Shift; a chord of
// the three takes the code of the strongest held.
Key namedKey(NamedKey key, Modifiers held);

}  // namespace hb
