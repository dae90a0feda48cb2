// How a program waits while another program holds the lock of a record
// file it needs. The file tries the lock without blocking; while it is held
// elsewhere the file pauses, again and again, and so a program whose pause
// wakes for a signal can end at once however long the other one keeps it.
#pragma once

#include <chrono>
#include <string_view>

namespace hb {

class LockWait {
 public:
  virtual ~LockWait() = default;
  // The lock of the file named has been held elsewhere for waited: a short
  // wait, which a signal may cut short, before the file tries again; a
  // pause that throws gives the lock up.
  virtual void pause(std::string_view fileName, std::chrono::milliseconds waited) = 0;
  // The file has the lock after one pause or more.
  virtual void over() = 0;
};

}  // namespace hb
