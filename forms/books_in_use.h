// How the program waits while another program holds the lock of a record
// file: in short pauses on the console, so that Ctrl-C, SIGTERM or SIGHUP
// end it at once, with the message line saying so once the wait has lasted
// a moment, and put back as it was when the lock is free.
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

 private:
  Console& console_;
  // What the message covers, while it shows.
  std::optional<std::array<Cell, kMessageLine.width>> covered_;
};

}  // namespace hb
