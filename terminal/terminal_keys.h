// Keys as the program reads them, from what the terminal sends: the
// character keys, and the queue of keys typed ahead with its cut of a
// marked paste. No curses here; the function keys, which only curses can
// name, are read in terminal_input.
//
//   characterKey   a typed character as a PC key, if the PC had it
//   TypeAhead      the keys not yet read, a paste held to the PC's 15
#pragma once

#include <deque>
#include <optional>

#include "console/key.h"

namespace hb {

// Enter for CR and LF, Backspace for BS and DEL, the code page 437 code of
// any other character; none for a character code page 437 lacks.
std::optional<Key> characterKey(char32_t typed);

// The PC kept at most 15 keys typed ahead and dropped the rest. A paste is
// held to that, so that thousands of pasted keys at a menu, each refused
// with a chirp and a beep, cannot keep the program busy for an hour. Keys
// typed one by one are all kept, however many wait.
class TypeAhead {
 public:
  void pasteBegins();
  void pasteEnds();
  // Queues the key, unless a paste has already given its 15. True for the
  // first key a paste drops: the PC rang the bell once when its keyboard
  // buffer was full.
  bool take(Key key);
  // The oldest key queued.
  std::optional<Key> next();
  bool empty() const { return keys_.empty(); }

 private:
  static constexpr int kPastedKeys = 15;

  std::deque<Key> keys_;
  bool inPaste_ = false;
  int pasted_ = 0;
  bool cut_ = false;
};

}  // namespace hb
