// What a platform supplies under the Console: a way to show the page, a key
// source, a speaker and a clock. The terminal backend runs the program; the
// headless backend runs the tests.
#pragma once

#include <chrono>
#include <optional>

#include "console/key.h"
#include "console/page.h"

namespace hb {

struct Date {
  int year = 1980;
  int month = 1;
  int day = 1;
};

struct Caret {
  Position at;
  bool visible = false;
};

class Backend {
 public:
  virtual ~Backend() = default;

  // Make the display show the page and the caret. Called before every wait,
  // so a backend may send only what changed since the last call.
  virtual void show(const Page& page, Caret caret) = 0;

  // The next key typed, oldest first. Keys typed while the program is busy
  // stay queued. With wait false, an empty result means none is waiting;
  // with wait true the call blocks (without spinning) until a key comes.
  virtual std::optional<Key> readKey(bool wait) = 0;

  virtual void beep() = 0;
  // Duration in clock ticks of 1/18.2 second; fractions allowed.
  virtual void tone(int hertz, double ticks) = 0;
  // Waits keep typed keys queued.
  virtual void waitSeconds(int seconds) = 0;
  // A short silent wait, while the program waits for something other than
  // the user (another program's lock).
  virtual void pause(std::chrono::milliseconds duration) = 0;
  virtual Date today() = 0;
};

}  // namespace hb
