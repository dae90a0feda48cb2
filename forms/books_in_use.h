// How the program waits while another program holds the lock of a record
// file: in short pauses on the console, so that Ctrl-C, SIGTERM or SIGHUP
// end it at once, with the message line saying so once the wait has lasted
// a moment, and put back as it was when the lock is free; and what became
// of a journal the file could not settle, said there too.
#pragma once

#include <array>
#include <chrono>
#include <optional>
#include <string_view>

#include "console/console.h"
#include "forms/cells.h"
#include "records/lock_wait.h"

namespace hb {

class BooksInUse : public LockWait {
 public:
  explicit BooksInUse(Console& console) : console_(console) {}

  void pause(std::string_view fileName, std::chrono::milliseconds waited) override;
  void over() override;
  // On the message line for the 2 seconds of a flash message, with a beep,
  // and what it covered put back.
  void tell(const JournalNotice& notice) override;

 private:
  Console& console_;
  using Covered = std::array<Cell, kMessageLine.width>;
  Covered cover(std::string_view text);
  void uncover(const Covered& cells);

  // What the message covers, while it shows.
  std::optional<Covered> covered_;
};

}  // namespace hb
