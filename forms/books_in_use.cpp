#include "forms/books_in_use.h"

#include <string>

#include "forms/conventions.h"

namespace hb {
namespace {

// Short enough that the program goes on as soon as the lock is free, long
// enough that a wait costs next to nothing; the message waits for a wait
// that a person would notice, not the moment a save of the other program
// takes.
constexpr std::chrono::milliseconds kPause{20};
constexpr std::chrono::milliseconds kMoment{500};

std::string inUse(std::string_view fileName) {
  return "   " + std::string(fileName) + " IN USE BY ANOTHER PROGRAM, WAITING";
}

}  // namespace

// "INCOME.JNL IS NOT THIS FILE'S JOURNAL: SET ASIDE" and "INCOME.JNL WAITS
// FOR A WRITABLE INCOME.REC": as long as the longest is, 48 cells.
std::string noticeLine(const JournalNotice& notice) {
  const std::string journal(notice.journal);
  if (notice.kind == JournalNotice::Waits) return journal + " WAITS FOR A WRITABLE " + std::string(notice.recordFile);
  return journal + " IS NOT THIS FILE'S JOURNAL: " + (notice.asideAs.empty() ? "NOT USED" : "SET ASIDE");
}

void BooksInUse::pause(std::string_view fileName, std::chrono::milliseconds waited) {
  if (waited >= kMoment && !covered_) covered_ = cover(inUse(fileName));
  console_.pause(kPause);
}

void BooksInUse::over() {
  if (!covered_) return;
  uncover(*covered_);
  covered_.reset();
}

void BooksInUse::tell(const JournalNotice& notice) {
  std::string line = "  " + noticeLine(notice);
  line.resize(kMessageLine.width, ' ');
  const Covered cells = cover(line);
  console_.beep();
  console_.waitSeconds(2);
  uncover(cells);
}

// The message over the message line, the cursor and colours left as they were.
BooksInUse::Covered BooksInUse::cover(std::string_view text) {
  Page& page = console_.page();
  Covered cells;
  for (int i = 0; i < kMessageLine.width; ++i)
    cells[static_cast<std::size_t>(i)] = page.at({kMessageLine.at.row, kMessageLine.at.col + i});
  const Position cursor = console_.cursor();
  const Colours colours = console_.colours();
  printAt(console_, kMessageLine.at, colour::kFlash, text.substr(0, kMessageLine.width));
  console_.putCursor(cursor);
  console_.setColours(colours);
  return cells;
}

void BooksInUse::uncover(const Covered& cells) {
  Page& page = console_.page();
  for (int i = 0; i < kMessageLine.width; ++i)
    page.at({kMessageLine.at.row, kMessageLine.at.col + i}) = cells[static_cast<std::size_t>(i)];
}

}  // namespace hb
