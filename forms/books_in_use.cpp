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

void BooksInUse::pause(std::string_view fileName, std::chrono::milliseconds waited) {
  if (waited >= kMoment && !covered_) {
    Page& page = console_.page();
    covered_.emplace();
    for (int i = 0; i < kMessageLine.width; ++i)
      (*covered_)[static_cast<std::size_t>(i)] = page.at({kMessageLine.at.row, kMessageLine.at.col + i});
    const Position cursor = console_.cursor();
    const Colours colours = console_.colours();
    printAt(console_, kMessageLine.at, colour::kFlash, inUse(fileName));
    console_.putCursor(cursor);
    console_.setColours(colours);
  }
  console_.pause(kPause);
}

void BooksInUse::over() {
  if (!covered_) return;
  Page& page = console_.page();
  for (int i = 0; i < kMessageLine.width; ++i)
    page.at({kMessageLine.at.row, kMessageLine.at.col + i}) = (*covered_)[static_cast<std::size_t>(i)];
  covered_.reset();
}

}  // namespace hb
