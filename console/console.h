// The Console: the text page with its cursor and colours, keys, line entry,
// speaker and clock, as every screen of the program uses them. The page
// operations are the same for every backend; the backend only shows the page
// and supplies keys, sound and time.
#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "console/backend.h"
#include "console/key.h"
#include "console/page.h"

namespace hb {

class Console {
 public:
  explicit Console(Backend& backend) : backend_(backend) {}

  Page& page() { return page_; }
  const Page& page() const { return page_; }
  Backend& backend() { return backend_; }

  // Blank in the current colours, cursor at (1,1).
  void clearScreen();
  void putCursor(int row, int col) { cursor_ = clampToPage({row, col}); }
  void putCursor(Position p) { putCursor(p.row, p.col); }
  Position cursor() const { return cursor_; }
  void setColours(int fg, int bg) { colours_ = Colours{fg, bg}; }
  void setColours(Colours c) { colours_ = c; }
  void setBorder(int colour) { page_.border = colour & 0x0F; }
  Colours colours() const { return colours_; }

  // Writes from the cursor; a row that is full goes on at the start of the
  // next one, and nothing is written past the last cell, so the page never
  // scrolls. Ending the line moves to column 1 of the next row.
  void print(std::string_view text, bool endLine = false);
  // The plain number form: sign or blank, the digits, a blank.
  void printNumber(float value, bool endLine = false);

  // "" when no key waits, else the key (letters upper-case while Caps Lock
  // is forced). Never waits.
  Key pollKey();
  // Poll key until a key is returned, sleeping while none waits.
  Key waitKey();

  // A line typed at the cursor, echoed in the current colours with
  // Backspace editing; it never runs past column 80. Control keys do
  // nothing; extended keys and the keys that do not fit are refused with
  // one beep a run.
  std::string inputLine();
  std::string inputText() { return inputLine(); }
  // A single-precision number correctly rounded from the typed decimal; an
  // empty line is 0. Text that is no number is refused with a beep and asked
  // again at the same cell, and so is a number that takes, when given,
  // does not take.
  float inputNumber(const std::function<bool(float)>& takes = {});

  void beep();
  void tone(int hertz, double ticks);
  void waitSeconds(int seconds);
  void pause(std::chrono::milliseconds duration);
  // MM-DD-YYYY, read afresh each time.
  std::string currentDate();

  // Caps Lock cannot be set on the host keyboard, so it is emulated: while
  // forced, typed letters arrive upper-case.
  void forceCapsLock() { capsForced_ = true; }

  // Show the page now (the console also does this before every wait).
  void flush(bool caretVisible = false);

 private:
  // Rows 24 and 25 belong to the screen images: prints and typed lines stop
  // at row 23, so nothing ever scrolls.
  static constexpr int kLastPrintRow = 23;

  static Position clampToPage(Position p);
  void putChar(std::uint8_t ch);
  Key translate(Key key) const;

  Backend& backend_;
  Page page_{};
  Position cursor_{};
  Colours colours_{};
  bool capsForced_ = false;
};

}  // namespace hb
