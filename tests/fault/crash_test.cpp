// The program killed outright: a month the screen has moved on from after a
// save is whole in the file, a correction not yet saved changes nothing,
// and a save that ends in the middle of its write is undone when the
// program starts again.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <unistd.h>

#include <csignal>

#include "income/income_ledger.h"
#include "records/record_file.h"
#include "tests/fault/driver_process.h"
#include "tests/fault/scripts.h"
#include "tests/support/fixture.h"
#include "tests/support/table_test.h"

namespace hb {
namespace {

namespace fs = std::filesystem;
using namespace test::script;
using test::DriverProcess;
using test::readBytes;
using test::runDriver;
using test::StoredMonth;

constexpr std::size_t kIncomeLength = 57;

// A records directory with the screen images, and a copy of a record file
// when one is given.
struct Directory {
  explicit Directory(const fs::path& recordFile = {}) {
    test::writeLabelledScreens(dir.path());
    if (!recordFile.empty()) fs::copy_file(recordFile, dir.path() / recordFile.filename());
  }
  fs::path income() const { return dir.path() / "INCOME.REC"; }
  test::TempDir dir;
};

// Fifteen new months saved one after another, every one with amounts of its
// own so that any two records differ.
std::string fifteenSaves() {
  std::string s = toNewEntry(kIncome);
  for (int m = 1; m <= 15; ++m)
    s += newMonth((m - 1) % 12 + 1, 1995 + (m - 1) / 12, {std::to_string(m), std::to_string(100 + m), "0.25"}) + "S!";
  return s;
}

std::vector<std::uint8_t> prefix(const std::vector<std::uint8_t>& bytes, std::size_t n) {
  return {bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(std::min(n, bytes.size()))};
}

class Crash : public test::ProgramTest {};

TEST_F(Crash, AKillRightAfterASaveKeepsEverySavedMonthWhole) {
  const std::string script = fifteenSaves();
  Directory reference;
  ASSERT_EQ(runDriver(reference.dir.path(), script).status, 0);
  const auto complete = readBytes(reference.income());
  ASSERT_EQ(complete.size(), 15 * kIncomeLength);

  // The driver goes straight on with the next month, so the kill lands
  // wherever it happens to be, the middle of the next save included.
  for (int killAfter : {1, 6, 14}) {
    Directory run;
    DriverProcess driver(run.dir.path(), script);
    ASSERT_TRUE(driver.waitForLine("saved", killAfter));
    driver.kill(SIGKILL);
    driver.wait();
    const auto bytes = readBytes(run.income());
    EXPECT_EQ(bytes.size() % kIncomeLength, 0u) << "killed after save " << killAfter;
    EXPECT_GE(bytes.size(), static_cast<std::size_t>(killAfter) * kIncomeLength);
    EXPECT_EQ(bytes, prefix(complete, bytes.size())) << "killed after save " << killAfter;
  }
}

TEST_F(Crash, AKillDuringACorrectionLeavesTheRecordAsStored) {
  writeIncome({{1996, "JANUARY  ", {1, 2, 3}, 6}, {1996, "FEBRUARY ", {4, 5, 6}, 15}, {1996, "MARCH    ", {7, 8, 9}, 24}});
  const auto stored = readBytes(file("INCOME.REC"));
  // Record 1 corrected and saved, then record 2 on show for a correction.
  const std::string firstSaved = toLookup(kIncome, 1996) + correction({"10", "20", "30"}) + "S!" + ">";
  Directory reference(file("INCOME.REC"));
  ASSERT_EQ(runDriver(reference.dir.path(), firstSaved).status, 0);
  const auto corrected = readBytes(reference.income());
  ASSERT_EQ(corrected.size(), stored.size());
  ASSERT_NE(prefix(corrected, kIncomeLength), prefix(stored, kIncomeLength));

  for (const std::string& typed : {correction({"5", "6"}), correction({"5", "6", "7"})}) {
    Directory run(file("INCOME.REC"));
    DriverProcess driver(run.dir.path(), firstSaved + typed + "@");
    ASSERT_TRUE(driver.waitForLine("paused"));
    driver.kill(SIGKILL);
    driver.wait();
    EXPECT_EQ(readBytes(run.income()), corrected) << typed;
  }
}

// A save that the process does not live through: it ends inside one of the
// save's calls, counted over the save (1 the journal's write, 2 its sync, 3
// the record's write, 4 its sync), a write after putting out some of its
// bytes, as a kill that lands inside the kernel's copy of a write would.
struct EndedSave {
  const char* what;
  RecordNumber record;  // 2 is written over in place, 3 is new
  int endsInCall;
  std::size_t bytesWritten;
};

void PrintTo(const EndedSave& save, std::ostream* out) { *out << save.what; }

const EndedSave* gEnded = nullptr;
int gCalls = 0;
constexpr int kEndedInTheSave = 7;

ssize_t endingPwrite(int fd, const void* bytes, std::size_t count, off_t at) {
  if (++gCalls != gEnded->endsInCall) return kSystemSaveCalls.pwrite(fd, bytes, count, at);
  kSystemSaveCalls.pwrite(fd, bytes, std::min(count, gEnded->bytesWritten), at);
  ::_exit(kEndedInTheSave);
}

int endingFdatasync(int fd) {
  if (++gCalls == gEnded->endsInCall) ::_exit(kEndedInTheSave);
  return kSystemSaveCalls.fdatasync(fd);
}

constexpr SaveCalls kEndingCalls{endingPwrite, endingFdatasync, kSystemSaveCalls.ftruncate, kSystemSaveCalls.rename};

const StoredMonth kJanuary{1996, "JANUARY  ", {1, 2, 3}, 6};
const StoredMonth kFebruary{1996, "FEBRUARY ", {4, 5, 6}, 15};
const StoredMonth kMarch{1996, "MARCH    ", {7, 8, 9}, 24};
const StoredMonth kApril{1996, "APRIL    ", {1, 2, 3}, 6};

class EndedInASave : public test::ProgramTest {
 protected:
  // The save of March as record n, in a process of its own that ends in it.
  void saveMarchAndEnd(const EndedSave& save) {
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      gEnded = &save;
      RecordFile records(file("INCOME.REC"), kIncomeLength, nullptr, kEndingCalls);
      RecordBuffer march(kIncomeLength);
      const auto bytes = test::recordFileBytes(kIncomeLayout, {kMarch});
      std::copy(bytes.begin(), bytes.end(), march.bytes().begin());
      records.lock();
      records.write(save.record, march);
      ::_exit(0);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == kEndedInTheSave) << save.what << ": the save did not end";
  }
};

// Started again, the program looks the year up, which opens the file,
// leaves the look-up, and saves April: the ledger it finds is whole, as it
// was before the save or with the whole record, and takes a month as ever.
TEST_F(EndedInASave, IsUndoneWhenTheProgramStartsAgain) {
  const std::string startAgain = toLookup(kIncome, 1996) + "A2222|" + "33" + newMonth(4, 1996, {"1", "2", "3"}) + "E";
  const auto asBefore = test::recordFileBytes(kIncomeLayout, {kJanuary, kFebruary, kApril});
  const auto withMarch = test::recordFileBytes(kIncomeLayout, {kJanuary, kFebruary, kMarch, kApril});
  test::expectResultMatches<EndedSave, std::vector<std::uint8_t>>(
      {
          {{"in the journal's write", 3, 1, 40}, asBefore},
          {{"between the journal and the record", 3, 3, 0}, asBefore},
          {{"in a new record's write", 3, 3, 30}, asBefore},
          {{"in a rewrite in place", 2, 3, 30}, asBefore},
          {{"after the whole record, before it reached the disk", 3, 4, 0}, withMarch},
      },
      [&](const EndedSave& save) {
        writeIncome({kJanuary, kFebruary});
        gCalls = 0;
        saveMarchAndEnd(save);
        const auto exit = runDriver(dir_.path(), startAgain);
        EXPECT_EQ(exit.status, 0) << save.what << ": " << exit.errors;
        EXPECT_FALSE(fs::exists(file("INCOME.JNL"))) << save.what;
        return readBytes(file("INCOME.REC"));
      });
}

}  // namespace
}  // namespace hb
