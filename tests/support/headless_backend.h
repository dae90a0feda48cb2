// The test backend: a scripted keyboard, a virtual clock that waits and
// tones advance without sleeping, and a log of every sound.
#pragma once

#include <deque>
#include <functional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "console/backend.h"

namespace hb {

// Thrown when the program waits for a key that the script does not have, so
// a test that types too little fails instead of hanging.
struct ScriptExhausted : std::runtime_error {
  ScriptExhausted() : std::runtime_error("the key script ran out while the program waited for a key") {}
};

struct Sound {
  enum Kind { Beep, Tone } kind = Beep;
  int hertz = 0;
  double ticks = 0;
  friend bool operator==(const Sound&, const Sound&) = default;
};

class HeadlessBackend : public Backend {
 public:
  // Typing: each character is a key; "\r" is Enter.
  void type(std::string_view text);
  // A line of text followed by Enter.
  void typeLine(std::string_view text);
  void press(Key key);
  // Runs when the program waits for a key and the script has run out: the
  // place for a test to look at the screen and type on.
  void then(std::function<void()> checkpoint);

  void show(const Page& page, Caret caret) override;
  std::optional<Key> readKey(bool wait) override;
  void beep() override;
  void tone(int hertz, double ticks) override;
  void waitSeconds(int seconds) override;
  void pause(std::chrono::milliseconds duration) override;
  Date today() override { return date_; }

  void setDate(Date d) { date_ = d; }
  double clock() const { return clock_; }
  const std::vector<Sound>& sounds() const { return sounds_; }
  void clearSounds() { sounds_.clear(); }
  std::size_t beeps() const;
  const Page& shown() const { return shown_; }
  Caret caret() const { return caret_; }
  // The page as shown during each 2-second wait: what the flash messages said.
  const std::vector<Page>& waitedOn() const { return waitedOn_; }

 private:
  std::deque<Key> keys_;
  std::deque<std::function<void()>> checkpoints_;
  std::vector<Page> waitedOn_;
  std::vector<Sound> sounds_;
  Page shown_{};
  Caret caret_{};
  Date date_{1995, 1, 15};
  double clock_ = 0;
};

// Reading the page back in tests.
std::string textAt(const Page& page, Position at, int length);
Colours coloursAt(const Page& page, Position at);
std::string rowText(const Page& page, int row);

}  // namespace hb
