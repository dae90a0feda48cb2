// A ledger replaced whole, as an import replaces it, cut off at each of its
// system calls through the save calls' table, in a process of its own that
// ends there: the file at the ledger's name is the old ledger or the new
// one, whole. Calls that fail leave the old ledger, say so, and leave no
// file of the replacement behind. A write another program left unfinished
// is settled before the old file is read, and the program that holds the
// old file open across the import writes into the new one.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <ostream>
#include <string>
#include <vector>

#include "console/service_failure.h"
#include "records/copy_name.h"
#include "records/ledger_history.h"
#include "records/ledger_layouts.h"
#include "records/ledger_replace.h"
#include "records/record_copy.h"
#include "records/rollback_journal.h"
#include "tests/support/fixture.h"
#include "tests/support/table_test.h"

namespace hb {
namespace {

using Bytes = std::vector<std::uint8_t>;

const Bytes kOld = test::recordFileBytes(kIncomeLayout, {{2025, "DECEMBER", {1, 2, 3}, 6}, {26, "MAY", {4}, 4}});
const Bytes kNew = test::recordFileBytes(kIncomeLayout, {{2025, "DECEMBER", {1, 2, 3}, 6}, {2026, "MAY", {4}, 4}});
constexpr const char* kBackup = "INCOME-20260101-120000.REC";

// The replacement's calls: the backup's write, its sync and its
// directory's (fsync 1 and 2), the new file's write and sync, the rename
// and the directory's sync after it (fsync 3).
enum class Call { Pwrite = 1, Fdatasync, Fsync, Rename };
enum class Moment { Before, Halfway, After };  // halfway: half the bytes of a write

struct Cut {
  Call call;
  Moment moment;
  int nth = 1;  // the call of its kind, from 1
};

void PrintTo(const Cut& cut, std::ostream* out) {
  *out << "call " << static_cast<int>(cut.call) << " #" << cut.nth << " moment " << static_cast<int>(cut.moment);
}

// What the calls of the process under test do: end it at a call, or fail
// that call with an error.
Cut gCut{};
int gError = 0;
int gMade[5] = {};
constexpr int kCutOff = 42;

bool atCut(Call call) { return ++gMade[static_cast<int>(call)] == gCut.nth && call == gCut.call; }

ssize_t cutPwrite(int fd, const void* bytes, std::size_t count, off_t at) {
  if (!atCut(Call::Pwrite)) return ::pwrite(fd, bytes, count, at);
  if (gError != 0) return errno = gError, -1;
  if (gCut.moment == Moment::Halfway) (void)::pwrite(fd, bytes, count / 2, at);
  if (gCut.moment == Moment::After) (void)::pwrite(fd, bytes, count, at);
  ::_exit(kCutOff);
}

int cutFdatasync(int fd) {
  if (!atCut(Call::Fdatasync)) return ::fdatasync(fd);
  if (gError != 0) return errno = gError, -1;
  if (gCut.moment == Moment::After) ::fdatasync(fd);
  ::_exit(kCutOff);
}

int cutRename(const char* from, const char* to) {
  if (!atCut(Call::Rename)) return ::rename(from, to);
  if (gError != 0) return errno = gError, -1;
  if (gCut.moment == Moment::After) ::rename(from, to);
  ::_exit(kCutOff);
}

int cutFsync(int fd) {
  if (!atCut(Call::Fsync)) return ::fsync(fd);
  if (gError != 0) return errno = gError, -1;
  if (gCut.moment == Moment::After) ::fsync(fd);
  ::_exit(kCutOff);
}

constexpr SaveCalls kCutCalls = [] {
  SaveCalls calls{cutPwrite, cutFdatasync, ::ftruncate, cutRename};
  calls.fsync = cutFsync;
  return calls;
}();

void startCounting(const Cut& cut, int error) {
  gCut = cut;
  gError = error;
  std::fill(std::begin(gMade), std::end(gMade), 0);
}

// The day's copy in the history made already, so that the calls counted
// are the replacement's own.
void keepTodaysCopy(const std::filesystem::path& dir) {
  std::filesystem::create_directory(dir / kHistoryDirectory);
  test::writeBytes(dir / kHistoryDirectory / dayCopyName(kIncomeLayout, today()), kOld);
}

void replaceIn(const std::filesystem::path& dir, const ReplacementName& what = kImporting) {
  LedgerReplacement replacement(dir, kIncomeLayout, what, kCutCalls);
  replacement.replace(kNew, dir / kBackup);
}

// Which ledger the file holds after a replacement cut off in a process of
// its own.
std::string ledgerAfter(const Cut& cut) {
  test::TempDir dir;
  test::writeBytes(dir.path() / "INCOME.REC", kOld);
  keepTodaysCopy(dir.path());
  startCounting(cut, 0);
  const pid_t child = ::fork();
  if (child == 0) {
    try {
      replaceIn(dir.path());
    } catch (...) {
    }
    ::_exit(0);
  }
  int status = 0;
  ::waitpid(child, &status, 0);
  if (!WIFEXITED(status) || WEXITSTATUS(status) != kCutOff) return "not cut off";
  const Bytes file = test::readBytes(dir.path() / "INCOME.REC");
  return file == kOld ? "old" : file == kNew ? "new" : "neither, " + std::to_string(file.size()) + " bytes";
}

TEST(LedgerReplace, CutOffAtAnyCallItLeavesTheOldLedgerOrTheNewOneWhole) {
  test::expectResultMatches<Cut, std::string>(
      {
          {{Call::Pwrite, Moment::Before, 1}, "old"},
          {{Call::Pwrite, Moment::Halfway, 1}, "old"},
          {{Call::Fsync, Moment::Before, 1}, "old"},
          {{Call::Fsync, Moment::After, 2}, "old"},
          {{Call::Pwrite, Moment::Before, 2}, "old"},
          {{Call::Pwrite, Moment::Halfway, 2}, "old"},
          {{Call::Pwrite, Moment::After, 2}, "old"},
          {{Call::Fdatasync, Moment::Before}, "old"},
          {{Call::Fdatasync, Moment::After}, "old"},
          {{Call::Rename, Moment::Before}, "old"},
          {{Call::Rename, Moment::After}, "new"},
          {{Call::Fsync, Moment::Before, 3}, "new"},
      },
      ledgerAfter);
}

// What a failed replacement reported, the ledger it left and the files
// beside it.
struct Outcome {
  std::string report;
  bool oldLedger;
  std::vector<std::string> files;
  friend bool operator==(const Outcome&, const Outcome&) = default;
};

void PrintTo(const Outcome& o, std::ostream* out) {
  *out << '"' << o.report << "\", old ledger " << o.oldLedger << ", files " << ::testing::PrintToString(o.files);
}

struct Failing {
  Call call;
  int error;
  int nth = 1;
  const ReplacementName* what = &kImporting;
};

void PrintTo(const Failing& f, std::ostream* out) {
  *out << f.what->act << ": call " << static_cast<int>(f.call) << " #" << f.nth << " errno " << f.error;
}

Outcome failedReplacement(const Failing& failing) {
  test::TempDir dir;
  test::writeBytes(dir.path() / "INCOME.REC", kOld);
  keepTodaysCopy(dir.path());
  startCounting({failing.call, Moment::Before, failing.nth}, failing.error);
  Outcome outcome{};
  try {
    replaceIn(dir.path(), *failing.what);
  } catch (const ServiceFailure& failure) {
    outcome.report = failure.what();
  }
  outcome.oldLedger = test::readBytes(dir.path() / "INCOME.REC") == kOld;
  for (const auto& entry : std::filesystem::directory_iterator(dir.path()))
    if (entry.path().filename() != kHistoryDirectory) outcome.files.push_back(entry.path().filename().string());
  std::sort(outcome.files.begin(), outcome.files.end());
  return outcome;
}

TEST(LedgerReplace, AFailedCallLeavesTheOldLedgerAndItsBackupAndSaysSo) {
  const std::vector<std::string> left = {kBackup, "INCOME.REC"};
  const std::string notWritten = "INCOME.REC: cannot write the imported ledger, the ledger is as it was: ";
  test::expectResultMatches<Failing, Outcome>(
      {
          {{Call::Pwrite, ENOSPC, 1}, {std::string(kBackup) + ": cannot write copy: No space left on device", true, {"INCOME.REC"}}},
          {{Call::Fsync, EIO, 2}, {std::string(kBackup) + ": cannot write copy: Input/output error", true, {"INCOME.REC"}}},
          {{Call::Pwrite, ENOSPC, 2}, {notWritten + "No space left on device", true, left}},
          {{Call::Fdatasync, EIO}, {notWritten + "Input/output error", true, left}},
          {{Call::Rename, EXDEV},
           {"INCOME.REC: cannot put the imported ledger in place, the ledger is as it was: Invalid cross-device link",
            true, left}},
          // Each caller's replacement is named as what it writes.
          {{Call::Rename, EXDEV, 1, &kMerging},
           {"INCOME.REC: cannot put the merged ledger in place, the ledger is as it was: Invalid cross-device link",
            true, left}},
          {{Call::Fdatasync, EIO, 1, &kRestoring},
           {"INCOME.REC: cannot write the restored ledger, the ledger is as it was: Input/output error", true, left}},
      },
      failedReplacement);
}

TEST(LedgerReplace, TheNewFileKeepsTheOldOnesPermissionsAndTheBackupItsBytes) {
  test::TempDir dir;
  test::writeBytes(dir.path() / "INCOME.REC", kOld);
  std::filesystem::permissions(dir.path() / "INCOME.REC", std::filesystem::perms::owner_read |
                                                            std::filesystem::perms::owner_write |
                                                            std::filesystem::perms::group_read);
  LedgerReplacement replacement(dir.path(), kIncomeLayout, kImporting);
  EXPECT_EQ(replacement.ledger().records(), 2);
  replacement.replace(kNew, dir.path() / kBackup);
  EXPECT_EQ(test::readBytes(dir.path() / "INCOME.REC"), kNew);
  EXPECT_EQ(test::readBytes(dir.path() / kBackup), kOld);
  EXPECT_EQ(std::filesystem::status(dir.path() / "INCOME.REC").permissions(),
            std::filesystem::perms::owner_read | std::filesystem::perms::owner_write |
                std::filesystem::perms::group_read);
}

// A save cut off half way through record 2 left its journal; the import
// puts record 2 back first, copies that, and leaves no journal that a
// later open would settle into the new file.
TEST(LedgerReplace, AWriteLeftUnfinishedIsSettledBeforeTheCopyAndNoJournalOutlivesIt) {
  test::TempDir dir;
  const std::filesystem::path path = dir.path() / "INCOME.REC";
  const Bytes written(kIncomeLayout.length, 'X');
  const auto at = static_cast<off_t>(kIncomeLayout.length);
  test::writeBytes(path, kOld);
  ASSERT_EQ(RollbackJournal(path, kSystemSaveCalls).keep(test::journalOfWrite(path, at, written)), 0);
  Bytes halfWritten = kOld;
  std::fill(halfWritten.begin() + at, halfWritten.begin() + at + 20, 'X');
  test::writeBytes(path, halfWritten);

  {
    LedgerReplacement replacement(dir.path(), kIncomeLayout, kImporting);
    EXPECT_FALSE(RollbackJournal(path, kSystemSaveCalls).find().there);
    const LedgerSnapshot ledger = replacement.ledger();
    EXPECT_TRUE(std::equal(ledger.bytes().begin(), ledger.bytes().end(), kOld.begin(), kOld.end()));
    replacement.replace(kNew, dir.path() / kBackup);
  }
  EXPECT_EQ(test::readBytes(dir.path() / kBackup), kOld);
  RecordFile reopened(path, kIncomeLayout.length);
  EXPECT_EQ(test::readBytes(path), kNew);
}

// The look-up holds its file open while the user pages and corrects: after
// an import its descriptor is on a file no name reaches. Its next write
// follows the file at the path; a correction goes over its record only
// where the import left the record as shown, and a save takes the new
// file's free slot.
TEST(LedgerReplace, AFileHeldOpenAcrossAnImportWritesIntoTheNewOne) {
  test::TempDir dir;
  const std::vector<test::StoredMonth> before = {
      {1996, "JUNE", {10, 20, 30}, 60}, {1996, "JULY", {1, 2, 3}, 6}, {1996, "JULY", {4, 5, 6}, 15}};
  test::writeBytes(dir.path() / "INCOME.REC", test::recordFileBytes(kIncomeLayout, before));
  LedgerFile held(dir.path(), kIncomeLayout);
  held.read(1);
  const Bytes june(held.bytes().begin(), held.bytes().end());
  held.read(2);
  const Bytes firstJuly(held.bytes().begin(), held.bytes().end());

  LedgerReplacement(dir.path(), kIncomeLayout, kImporting).replace(test::recordFileBytes(kIncomeLayout, {before[0], before[2]}),
                                                       dir.path() / kBackup);
  const MonthEntry corrected{1996, *MonthName::fromWord("JULY"), {9, 9, 9}, 27};
  EXPECT_FALSE(held.rewrite(2, firstJuly, corrected));
  EXPECT_TRUE(held.rewrite(1, june, {1996, *MonthName::fromWord("JUNE"), {11, 20, 30}, 61}));
  EXPECT_EQ(held.add({1996, *MonthName::fromWord("AUGUST"), {7, 0, 0}, 7}), RecordNumber{3});
  EXPECT_EQ(held.file().opens(), 2);
  EXPECT_EQ(test::readBytes(dir.path() / "INCOME.REC"),
            test::recordFileBytes(kIncomeLayout, {{1996, "JUNE", {11, 20, 30}, 61}, before[2], {1996, "AUGUST", {7}, 7}}));
}

// A FIFO planted at the new file's name would hold the import, and the
// ledger's lock, for ever if it were opened where it stands.
TEST(LedgerReplace, AnythingAtTheNewFilesNameIsRemovedAndTheFileMadeAfresh) {
  test::TempDir dir;
  test::writeBytes(dir.path() / "INCOME.REC", kOld);
  LedgerReplacement replacement(dir.path(), kIncomeLayout, kImporting);
  ASSERT_EQ(::mkfifo(replacement.newFilePath().c_str(), 0600), 0);
  replacement.replace(kNew, dir.path() / kBackup);
  EXPECT_EQ(test::readBytes(dir.path() / "INCOME.REC"), kNew);
  EXPECT_FALSE(std::filesystem::exists(std::filesystem::symlink_status(replacement.newFilePath())));
}

// Copies in the same second: each keeps the name it is given while it is
// free, and takes the next number before its extension when it is not.
TEST(LedgerReplace, ACopyWhoseNameIsTakenTakesTheNextNumber) {
  test::TempDir dir;
  const std::filesystem::path to = dir.path() / kBackup;
  EXPECT_EQ(writeCopy(kOld, to), to);
  EXPECT_EQ(writeCopy(kNew, to), dir.path() / "INCOME-20260101-120000-2.REC");
  test::writeBytes(dir.path() / "INCOME.REC", kOld);
  EXPECT_EQ(LedgerReplacement(dir.path(), kIncomeLayout, kImporting).replace(kNew, to), dir.path() / "INCOME-20260101-120000-3.REC");
  EXPECT_EQ(test::readBytes(dir.path() / "INCOME-20260101-120000-2.REC"), kNew);
  EXPECT_EQ(test::readBytes(dir.path() / "INCOME-20260101-120000-3.REC"), kOld);
  EXPECT_EQ(test::readBytes(to), kOld);
}

// A command that finds the ledger locked by another program says so on
// standard error once the wait has lasted a moment, and goes on once the
// lock is free.
TEST(LedgerReplace, ACommandWaitingForTheLockSaysSoOnStandardError) {
  struct Waiter {
    const char* what;
    void (*wait)(const std::filesystem::path& dir);
  };
  const Waiter waiters[] = {
      {"a read", [](const std::filesystem::path& dir) { readRecordFileShared(dir / "INCOME.REC", 57, 1000); }},
      {"an import", [](const std::filesystem::path& dir) { LedgerReplacement(dir, kIncomeLayout, kImporting); }},
  };
  for (const Waiter& w : waiters) {
    SCOPED_TRACE(w.what);
    test::TempDir dir;
    test::writeBytes(dir.path() / "INCOME.REC", kOld);
    const int held = ::open((dir.path() / "INCOME.REC").c_str(), O_RDONLY);
    ASSERT_EQ(::flock(held, LOCK_EX), 0);
    int err[2];
    ASSERT_EQ(::pipe(err), 0);
    const pid_t child = ::fork();
    if (child == 0) {
      ::dup2(err[1], STDERR_FILENO);
      w.wait(dir.path());
      ::_exit(0);
    }
    ::close(err[1]);
    std::string said;
    char c = 0;
    while (said.find('\n') == std::string::npos && ::read(err[0], &c, 1) == 1) said += c;
    EXPECT_EQ(said, "homebooks: INCOME.REC in use by another program, waiting\n");
    ::flock(held, LOCK_UN);
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    while (::read(err[0], &c, 1) == 1) said += c;
    EXPECT_EQ(said, "homebooks: INCOME.REC in use by another program, waiting\n") << "said more than once";
    ::close(err[0]);
    ::close(held);
  }
}

}  // namespace
}  // namespace hb
