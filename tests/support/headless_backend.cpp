/*
 * Stands in for keyboard, screen, speaker and clock, so that a test drives the program with no
 * real time passing. Typed keys and checkpoints wait in separate queues; readKey turns to a
 * checkpoint only when a waiting read finds no key.
 */
#include "tests/support/headless_backend.h"

#include <algorithm>

namespace hb {

void HeadlessBackend::type(std::string_view text) {
  for (char c : text) keys_.push_back(Key::character(c));
}

void HeadlessBackend::typeLine(std::string_view text) {
  type(text);
  keys_.push_back(Key::character(kEnter));
}

void HeadlessBackend::press(Key key) { keys_.push_back(std::move(key)); }

void HeadlessBackend::then(std::function<void()> checkpoint) { checkpoints_.push_back(std::move(checkpoint)); }

void HeadlessBackend::show(const Page& page, Caret caret) {
  shown_ = page;
  caret_ = caret;
}

std::optional<Key> HeadlessBackend::readKey(bool wait) {
  // A checkpoint may add no key, so the loop goes on until one does or none is left. Each leaves
  // the queue before it runs, as it may itself queue another.
  while (wait && keys_.empty() && !checkpoints_.empty()) {
    auto checkpoint = std::move(checkpoints_.front());
    checkpoints_.pop_front();
    checkpoint();
  }
  if (keys_.empty()) {
    if (wait) throw ScriptExhausted();
    return std::nullopt;
  }
  Key k = keys_.front();
  keys_.pop_front();
  return k;
}

void HeadlessBackend::beep() { sounds_.push_back({Sound::Beep, 0, 0}); }

void HeadlessBackend::tone(int hertz, double ticks) {
  sounds_.push_back({Sound::Tone, hertz, ticks});
  // The clock counts seconds and 18.2 ticks make one, so 9.1 ticks add 0.5.
  clock_ += ticks / 18.2;
}

void HeadlessBackend::waitSeconds(int seconds) {
  waitedOn_.push_back(shown_);
  clock_ += seconds;
}

void HeadlessBackend::pause(std::chrono::milliseconds duration) {
  clock_ += std::chrono::duration<double>(duration).count();
}

std::size_t HeadlessBackend::beeps() const {
  return static_cast<std::size_t>(
      std::count_if(sounds_.begin(), sounds_.end(), [](const Sound& s) { return s.kind == Sound::Beep; }));
}

std::string textAt(const Page& page, Position at, int length) {
  std::string out;
  for (int i = 0; i < length && at.col + i <= kCols; ++i)
    out += static_cast<char>(page.at({at.row, at.col + i}).ch);
  return out;
}

Colours coloursAt(const Page& page, Position at) {
  Attribute a = page.at(at).attr;
  // Bit 7 of the attribute adds 16 to the first colour: 0x9E gives 14 + 16 = 30 and 1.
  return Colours{(a & 0x0F) | ((a & 0x80) ? 0x10 : 0), (a >> 4) & 0x07};
}

std::string rowText(const Page& page, int row) { return textAt(page, {row, 1}, kCols); }

}  // namespace hb
