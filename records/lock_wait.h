// How a program waits while another program holds the lock of a record
// file it needs, and hears what became of a journal it could not settle.
// The file tries the lock without blocking; while it is held elsewhere the
// file pauses, again and again, and so a program whose pause wakes for a
// signal can end at once however long the other one keeps it.
#pragma once

#include <chrono>
#include <string>
#include <string_view>

namespace hb {

// A rollback journal found beside a record file and not settled.
struct JournalNotice {
  enum Kind {
    SetAside,  // written for another file: never applied, renamed out of the way
    Waits,     // the file's own, but the file cannot be written: read as it was before the cut-off save
  } kind;
  std::string_view recordFile;  // "INCOME.REC"
  std::string_view journal;     // "INCOME.JNL"
  std::string_view asideAs;     // the journal's new name; empty when it could not be renamed
};

// The notice as the commands say it.
std::string noticeText(const JournalNotice& notice);

class LockWait {
 public:
  virtual ~LockWait() = default;
  // The lock of the file named has been held elsewhere for waited: a short
  // wait, which a signal may cut short, before the file tries again; a
  // pause that throws gives the lock up.
  virtual void pause(std::string_view fileName, std::chrono::milliseconds waited) = 0;
  // The file has the lock after one pause or more.
  virtual void over() = 0;
  // Something the user must know about the file's journal.
  virtual void tell(const JournalNotice& notice) = 0;
};

// The commands' wait: short sleeps, and after half a second one line on
// standard error, "homebooks: INCOME.REC in use by another program,
// waiting"; a journal's notice is a line there too.
class StandardErrorWait : public LockWait {
 public:
  void pause(std::string_view fileName, std::chrono::milliseconds waited) override;
  void over() override { said_ = false; }
  void tell(const JournalNotice& notice) override;

 private:
  bool said_ = false;
};

// Takes the flock lock kind (LOCK_SH or LOCK_EX) of the file open as fd,
// named fileName. With a wait, never blocks in flock, which no signal ends:
// while the lock is held elsewhere the wait pauses. Without one the lock is
// waited for in flock, which a program with no signals to answer (a test)
// may do. A failure is a ServiceFailure naming the file.
void takeFileLock(int fd, int kind, const std::string& fileName, LockWait* wait);

}  // namespace hb
