// The keys typed ahead, held as the PC's keyboard buffer held them: 15 at
// most, whatever sends them. No curses here, and no clock: each key comes
// with the time it arrived.
//
//   TypeAhead::take         a key as it arrives; true rings the bell
//   TypeAhead::pasteBegins  the terminal's marks around a paste
//   TypeAhead::pasteEnds
//   TypeAhead::next         the oldest key waiting
//
// Every key the program refuses costs a chirp and a beep, and a flash
// message two seconds more, so more than 15 keys waiting is a storm (a
// paste, a key held down) that would keep the program busy for minutes.
// A key that finds the buffer full overflows it: that key, the keys
// waiting and every key after them until the keyboard has been quiet for
// half a second are dropped, with one bell. What a screen was doing when
// the storm began is then the last thing the program does before it
// answers the next key. A marked paste is held apart until its end mark:
// taken whole if it fits beside the keys waiting, else dropped whole with
// one bell, and the key after its end mark is taken at once.
#pragma once

#include <array>
#include <chrono>
#include <cstddef>
#include <optional>

#include "console/key.h"

namespace hb {

class TypeAhead {
 public:
  using Clock = std::chrono::steady_clock;
  static constexpr std::size_t kKeys = 15;
  static constexpr std::chrono::milliseconds kQuiet{500};

  bool take(Key key, Clock::time_point arrived);
  void pasteBegins();
  bool pasteEnds();
  std::optional<Key> next();
  bool empty() const { return waiting_ == 0; }

 private:
  bool takePasted(Key key);
  void queue(Key key);

  std::array<Key, kKeys> keys_;  // a ring from first_
  std::size_t first_ = 0;
  std::size_t waiting_ = 0;
  Clock::time_point lastArrival_{};
  bool storm_ = false;

  std::array<Key, kKeys> pasted_;
  std::size_t pastedCount_ = 0;
  bool inPaste_ = false;
  bool pasteDropped_ = false;
};

}  // namespace hb
