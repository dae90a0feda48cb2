#include "console/console.h"

#include <algorithm>
#include <cctype>
#include <cstdio>

#include "console/number_text.h"

namespace hb {

Position Console::clampToPage(Position p) {
  if (p.row < 1) p.row = 1;
  if (p.row > kRows) p.row = kRows;
  if (p.col < 1) p.col = 1;
  if (p.col > kCols) p.col = kCols;
  return p;
}

void Console::clearScreen() {
  for (Cell& c : page_.cells) c = Cell{' ', colours_.attribute()};
  cursor_ = {1, 1};
}

void Console::putChar(std::uint8_t ch) {
  if (cursor_.row > kLastPrintRow) return;
  page_.at(cursor_) = Cell{ch, colours_.attribute()};
  if (++cursor_.col > kCols) {
    cursor_.col = 1;
    ++cursor_.row;
  }
}

void Console::print(std::string_view text, bool endLine) {
  for (char c : text) putChar(static_cast<std::uint8_t>(c));
  if (endLine && cursor_.col != 1) {
    cursor_.col = 1;
    ++cursor_.row;
  }
  // A cursor past the last row stays there until the next put cursor, so a
  // further print writes nothing rather than scrolling.
}

void Console::printNumber(float value, bool endLine) { print(plainNumber(value), endLine); }

Key Console::translate(Key key) const {
  if (capsForced_ && !key.isExtended()) {
    char c = key.plain();
    if (c >= 'a' && c <= 'z') return Key::character(static_cast<char>(c - 'a' + 'A'));
  }
  return key;
}

void Console::flush(bool caretVisible) { backend_.show(page_, Caret{clampToPage(cursor_), caretVisible}); }

Key Console::pollKey() {
  flush();
  auto key = backend_.readKey(false);
  return key ? translate(*key) : Key{};
}

Key Console::waitKey() {
  flush();
  return translate(*backend_.readKey(true));
}

std::string Console::inputLine() {
  // A print that ended on the last row leaves the cursor below it; a line
  // typed there goes on the last row rather than outside the page.
  Position start = clampToPage(cursor_);
  start.row = std::min(start.row, kLastPrintRow);
  const std::size_t room = static_cast<std::size_t>(kCols - start.col + 1);
  std::string typed;
  // A key the line cannot take (an extended key, or one past the end) is
  // refused with a beep, and a run of them with one: a beep lasts a quarter
  // second, and a paste of thousands of keys must not keep the program busy
  // for minutes.
  bool refusing = false;
  auto refuse = [&] {
    if (!refusing) backend_.beep();
    refusing = true;
  };
  for (;;) {
    Position caret{start.row, start.col + static_cast<int>(std::min(typed.size(), room - 1))};
    backend_.show(page_, Caret{caret, true});
    Key key = translate(*backend_.readKey(true));
    if (key.isExtended()) {
      refuse();
      continue;
    }
    char c = key.plain();
    if (c == kEnter) break;
    if (c == kBackspace || c == 0x7F) {
      if (typed.empty()) continue;
      typed.pop_back();
      refusing = false;
      page_.at({start.row, start.col + static_cast<int>(typed.size())}) = Cell{' ', colours_.attribute()};
      continue;
    }
    if (static_cast<unsigned char>(c) < 0x20) continue;  // other control keys do nothing here
    if (typed.size() >= room) {
      refuse();
      continue;
    }
    page_.at({start.row, start.col + static_cast<int>(typed.size())}) =
        Cell{static_cast<std::uint8_t>(c), colours_.attribute()};
    typed += c;
    refusing = false;
  }
  cursor_ = {start.row + 1, 1};
  return typed;
}

float Console::inputNumber(const std::function<bool(float)>& takes) {
  const Position start = cursor_;
  for (;;) {
    std::string typed = inputLine();
    if (auto value = parseTypedNumber(typed); value && (!takes || takes(*value))) return *value;
    beep();
    putCursor(start);
    print(std::string(typed.size(), ' '));
    putCursor(start);
  }
}

void Console::beep() {
  flush();
  backend_.beep();
}

void Console::tone(int hertz, double ticks) {
  flush();
  backend_.tone(hertz, ticks);
}

void Console::waitSeconds(int seconds) {
  flush();
  backend_.waitSeconds(seconds);
}

void Console::pause(std::chrono::milliseconds duration) {
  flush();
  backend_.pause(duration);
}

std::string Console::currentDate() {
  Date d = backend_.today();
  char text[16];
  std::snprintf(text, sizeof text, "%02d-%02d-%04d", d.month % 100, d.day % 100, d.year % 10000);
  return text;
}

}  // namespace hb
