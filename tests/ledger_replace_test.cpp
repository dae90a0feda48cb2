// A ledger replaced whole, as an import replaces it, cut off at each of its
// system calls through the save calls' table, in a process of its own that
// ends there: the file at the ledger's name is the old ledger or the new
// one, whole. Calls that fail leave the old ledger, say so, and leave no
// file of the replacement behind.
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
#include "tests/fixture.h"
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

}  // namespace
}  // namespace hb
