// A ledger replaced whole, as an import replaces it, cut off at each of its
// system calls through the save calls' table, in a process of its own that
// ends there: the file at the ledger's name is the old ledger or the new
// one, whole. Calls that fail leave the old ledger, say so, and leave no
// file of the replacement behind. A write another program left unfinished
// is settled before the old file is read, and the program that holds the
// old file open across the import writes into the new one.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <ostream>
#include <string>
#include <vector>

#include "console/service_failure.h"
#include "records/ledger_layouts.h"
#include "records/ledger_replace.h"
#include "records/rollback_journal.h"
#include "tests/support/fixture.h"
#include "tests/support/table_test.h"

namespace hb {
namespace {

using Bytes = std::vector<std::uint8_t>;

const Bytes kOld = test::recordFileBytes(kIncomeLayout, {{2025, "DECEMBER", {1, 2, 3}, 6}, {26, "MAY", {4}, 4}});
const Bytes kNew = test::recordFileBytes(kIncomeLayout, {{2025, "DECEMBER", {1, 2, 3}, 6}, {2026, "MAY", {4}, 4}});
constexpr const char* kBackup = "INCOME-20260101-120000.REC";

// The replacement's calls in the order it makes them.
enum class Call { Pwrite = 1, Fdatasync, Rename };
enum class Moment { Before, Halfway, After };  // halfway: half the bytes of a write

struct Cut {
  Call call;
  Moment moment;
};

void PrintTo(const Cut& cut, std::ostream* out) {
  *out << "call " << static_cast<int>(cut.call) << " moment " << static_cast<int>(cut.moment);
}

// What the calls of the process under test do: end it at a call, or fail
// that call with an error. Each is made once.
Cut gCut{};
int gError = 0;
constexpr int kCutOff = 42;

bool atCut(Call call) { return call == gCut.call; }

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

constexpr SaveCalls kCutCalls{cutPwrite, cutFdatasync, ::ftruncate, cutRename};

void replaceIn(const std::filesystem::path& dir) {
  LedgerReplacement replacement(dir, kIncomeLayout, kCutCalls);
  replacement.replace(kNew, dir / kBackup);
}

// Which ledger the file holds after a replacement cut off in a process of
// its own.
std::string ledgerAfter(const Cut& cut) {
  test::TempDir dir;
  test::writeBytes(dir.path() / "INCOME.REC", kOld);
  gCut = cut;
  gError = 0;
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
          {{Call::Pwrite, Moment::Before}, "old"},
          {{Call::Pwrite, Moment::Halfway}, "old"},
          {{Call::Pwrite, Moment::After}, "old"},
          {{Call::Fdatasync, Moment::Before}, "old"},
          {{Call::Fdatasync, Moment::After}, "old"},
          {{Call::Rename, Moment::Before}, "old"},
          {{Call::Rename, Moment::After}, "new"},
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
};

void PrintTo(const Failing& f, std::ostream* out) { *out << "call " << static_cast<int>(f.call) << " errno " << f.error; }

Outcome failedReplacement(const Failing& failing) {
  test::TempDir dir;
  test::writeBytes(dir.path() / "INCOME.REC", kOld);
  gCut = {failing.call, Moment::Before};
  gError = failing.error;
  Outcome outcome{};
  try {
    replaceIn(dir.path());
  } catch (const ServiceFailure& failure) {
    outcome.report = failure.what();
  }
  outcome.oldLedger = test::readBytes(dir.path() / "INCOME.REC") == kOld;
  for (const auto& entry : std::filesystem::directory_iterator(dir.path()))
    outcome.files.push_back(entry.path().filename().string());
  std::sort(outcome.files.begin(), outcome.files.end());
  return outcome;
}

TEST(LedgerReplace, AFailedCallLeavesTheOldLedgerAndItsBackupAndSaysSo) {
  const std::vector<std::string> left = {kBackup, "INCOME.REC"};
  const std::string notWritten = "INCOME.REC: cannot write the imported ledger, the ledger is as it was: ";
  test::expectResultMatches<Failing, Outcome>(
      {
          {{Call::Pwrite, ENOSPC}, {notWritten + "No space left on device", true, left}},
          {{Call::Fdatasync, EIO}, {notWritten + "Input/output error", true, left}},
          {{Call::Rename, EXDEV},
           {"INCOME.REC: cannot put the imported ledger in place, the ledger is as it was: Invalid cross-device link",
            true, left}},
      },
      failedReplacement);
}

TEST(LedgerReplace, TheNewFileKeepsTheOldOnesPermissionsAndTheBackupItsBytes) {
  test::TempDir dir;
  test::writeBytes(dir.path() / "INCOME.REC", kOld);
  std::filesystem::permissions(dir.path() / "INCOME.REC", std::filesystem::perms::owner_read |
                                                            std::filesystem::perms::owner_write |
                                                            std::filesystem::perms::group_read);
  LedgerReplacement replacement(dir.path(), kIncomeLayout);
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
  const Bytes second(kOld.begin() + kIncomeLayout.length, kOld.end());
  const Bytes written(kIncomeLayout.length, 'X');
  const auto at = static_cast<off_t>(kIncomeLayout.length);
  ASSERT_EQ(RollbackJournal(path, kSystemSaveCalls).keep(JournalEntry::forWrite(at, kOld.size(), second, written)), 0);
  Bytes halfWritten = kOld;
  std::fill(halfWritten.begin() + at, halfWritten.begin() + at + 20, 'X');
  test::writeBytes(path, halfWritten);

  {
    LedgerReplacement replacement(dir.path(), kIncomeLayout);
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

  LedgerReplacement(dir.path(), kIncomeLayout).replace(test::recordFileBytes(kIncomeLayout, {before[0], before[2]}),
                                                       dir.path() / kBackup);
  const MonthEntry corrected{1996, *MonthName::fromWord("JULY"), {9, 9, 9}, 27};
  EXPECT_FALSE(held.rewrite(2, firstJuly, corrected));
  EXPECT_TRUE(held.rewrite(1, june, {1996, *MonthName::fromWord("JUNE"), {11, 20, 30}, 61}));
  EXPECT_EQ(held.add({1996, *MonthName::fromWord("AUGUST"), {7, 0, 0}, 7}), RecordNumber{3});
  EXPECT_EQ(held.file().opens(), 2);
  EXPECT_EQ(test::readBytes(dir.path() / "INCOME.REC"),
            test::recordFileBytes(kIncomeLayout, {{1996, "JUNE", {11, 20, 30}, 61}, before[2], {1996, "AUGUST", {7}, 7}}));
}

}  // namespace
}  // namespace hb
