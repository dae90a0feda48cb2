/*
 * Takes the flock lock of a record file and words what the user hears meanwhile. takeFileLock
 * tries the lock without blocking and hands control to a LockWait between tries; StandardErrorWait
 * sleeps there and prints its line once the wait is long enough. Its said_ flag lasts from that
 * line until over(), so one wait is announced once.
 */
#include "records/lock_wait.h"

#include "console/posix.h"
#include "console/service_failure.h"

#include <sys/file.h>

#include <cerrno>
#include <cstdio>
#include <thread>

namespace hb {
namespace {

// As the full-screen program waits: the message only for a wait a person
// would notice.
constexpr std::chrono::milliseconds kPause{20};
// At 20 ms a pause this is some 25 tries: a lock let go after 300 ms passes without a word.
constexpr std::chrono::milliseconds kMoment{500};

void say(const std::string& line) {
  std::fprintf(stderr, "homebooks: %s\n", line.c_str());
  std::fflush(stderr);
}

}  // namespace

std::string noticeText(const JournalNotice& notice) {
  const std::string file(notice.recordFile);
  const std::string journal(notice.journal);
  if (notice.kind == JournalNotice::Waits)
    return file + " cannot be written: read as it was before a save that was cut off; " + journal +
           " waits for a writable file";
  return journal + " was not written for this " + file + ": " +
         (notice.asideAs.empty() ? "not applied, and it cannot be set aside"
                                 : "set aside as " + std::string(notice.asideAs) + ", not applied") +
         "; " + file + " is as it was";
}

void StandardErrorWait::pause(std::string_view fileName, std::chrono::milliseconds waited) {
  if (waited >= kMoment && !said_) {
    say(std::string(fileName) + " in use by another program, waiting");
    said_ = true;
  }
  std::this_thread::sleep_for(kPause);
}

void takeFileLock(int fd, int kind, const std::string& fileName, LockWait* wait) {
  if (!wait) {
    if (retryOnInterrupt([&] { return ::flock(fd, kind); }) != 0) failWithErrno(fileName, "cannot lock record file", errno);
    return;
  }
  // The steady clock, so that setting the system time during a wait cannot distort the time
  // waited.
  const auto start = std::chrono::steady_clock::now();
  bool paused = false;
  while (retryOnInterrupt([&] { return ::flock(fd, kind | LOCK_NB); }) != 0) {
    // Only a lock held elsewhere is worth another try; waiting would not cure any other error.
    if (errno != EWOULDBLOCK) failWithErrno(fileName, "cannot lock record file", errno);
    using std::chrono::milliseconds;
    wait->pause(fileName, std::chrono::duration_cast<milliseconds>(std::chrono::steady_clock::now() - start));
    paused = true;
  }
  // A lock taken at the first try calls neither pause nor over.
  if (paused) wait->over();
}

void StandardErrorWait::tell(const JournalNotice& notice) { say(noticeText(notice)); }

}  // namespace hb
