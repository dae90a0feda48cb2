// Disk and file faults under a save: a file size limit, a full disk, files
// and directories the program may not write, a damaged length, and files
// longer than the ledger. Each is reported naming the file and the reason,
// or handled as the ledger defines it, and no stored record changes.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <unistd.h>

#include "forms/conventions.h"
#include "records/record_file.h"
#include "console/service_failure.h"
#include "tests/fault/driver_process.h"
#include "tests/fault/scripts.h"
#include "tests/support/fixture.h"

namespace hb {
namespace {

namespace fs = std::filesystem;
using namespace test::script;
using test::readBytes;
using test::runDriver;
using test::StoredMonth;

constexpr int kServiceFailed = 2;
constexpr int kCannotSetUp = 3;

const StoredMonth kJanuary{1996, "JANUARY  ", {1, 2, 3}, 6};
const StoredMonth kFebruary{1996, "FEBRUARY ", {4, 5, 6}, 15};

class DiskFault : public test::ProgramTest {
 protected:
  // The driver as a user who cannot write what the test made read-only.
  test::DriverProcess::Exit runAsNobody(const std::string& script) {
    fs::permissions(dir_.path(), fs::perms::others_read | fs::perms::others_exec, fs::perm_options::add);
    return runDriver(dir_.path(), script, {"--as-nobody"});
  }
};

std::vector<std::string> noAmounts(std::size_t n) { return std::vector<std::string>(n, "7"); }

// Four income months and two expense months, so that each limit leaves
// room for the rollback journal (97 bytes for a new income record, 154 for
// a correction of one, 237 for a new expense record) but not for the
// record; the last case leaves none.
TEST_F(DiskFault, AWriteStoppedByTheFileSizeLimitIsUndoneAndReported) {
  struct Case {
    const char* what;
    std::string script;
    std::uint64_t limit;
    const char* report;
  };
  const std::string newIncome = toNewEntry(kIncome) + newMonth(3, 1996, noAmounts(3)) + "S!";
  const Case cases[] = {
      {"a new month part way past the limit", newIncome, 4 * 57 + 20, "INCOME.REC: cannot write record 5: File too large"},
      {"a new month wholly past it", newIncome, 4 * 57, "INCOME.REC: cannot write record 5: File too large"},
      {"a correction in place across it", toLookup(kIncome, 1996) + ">>>" + correction(noAmounts(3)) + "S!",
       3 * 57 + 40, "INCOME.REC: cannot write record 4: File too large"},
      {"a new expense month", toNewEntry(kExpense) + newMonth(3, 1996, noAmounts(17)) + "S!", 2 * 197 + 100,
       "EXPENSE.REC: cannot write record 3: File too large"},
      {"a limit below the journal", newIncome, 90,
       "INCOME.JNL: cannot write rollback journal for record 5: File too large"},
  };
  for (const Case& c : cases) {
    writeIncome({kJanuary, kFebruary, kJanuary, kFebruary});
    writeExpense({kJanuary, kFebruary});
    const auto income = readBytes(file("INCOME.REC"));
    const auto expense = readBytes(file("EXPENSE.REC"));
    auto exit = runDriver(dir_.path(), c.script, {"--file-size-limit", std::to_string(c.limit)});
    EXPECT_EQ(exit.status, kServiceFailed) << c.what;
    EXPECT_EQ(exit.errors, std::string("homebooks: ") + c.report + "\n") << c.what;
    EXPECT_EQ(exit.lines, std::vector<std::string>{}) << c.what << ": reported as saved";
    EXPECT_EQ(readBytes(file("INCOME.REC")), income) << c.what;
    EXPECT_EQ(readBytes(file("EXPENSE.REC")), expense) << c.what;
    EXPECT_FALSE(fs::exists(file("INCOME.JNL"))) << c.what;
    EXPECT_FALSE(fs::exists(file("EXPENSE.JNL"))) << c.what;
  }
}

// A device in the file's place holds no months: a save into /dev/full would
// fail, one into /dev/null would be lost.
TEST_F(DiskFault, ADeviceInTheFilesPlaceIsRefused) {
  if (!fs::exists("/dev/full")) GTEST_SKIP() << "no /dev/full";
  fs::create_symlink("/dev/full", file("INCOME.REC"));
  auto exit = runDriver(dir_.path(), toNewEntry(kIncome) + newMonth(3, 1996, noAmounts(3)) + "S!");
  EXPECT_EQ(exit.status, kServiceFailed);
  EXPECT_EQ(exit.errors, "homebooks: INCOME.REC: cannot open record file: not a regular file\n");
  EXPECT_EQ(exit.lines, std::vector<std::string>{});
}

TEST_F(DiskFault, FilesTheProgramMayNotWriteAreReportedAndLeftAlone) {
  // What is read-only to the program.
  enum class ReadOnly { DirectoryWithoutTheFile, File, DirectoryWithTheFile };
  struct Case {
    const char* what;
    ReadOnly readOnly;
    std::string script;
    const char* report;
  };
  const fs::perms kReadable = fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read;
  const fs::perms kWritable = kReadable | fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write;
  const std::string save = toNewEntry(kIncome) + newMonth(3, 1996, noAmounts(3)) + "S!";
  const Case cases[] = {
      {"a read-only directory without the file", ReadOnly::DirectoryWithoutTheFile, save,
       "INCOME.REC: cannot open record file: Permission denied"},
      {"a read-only file, a save", ReadOnly::File, save, "INCOME.REC: cannot open record file: Permission denied"},
      // The look-up reads the file; only the correction's write is refused.
      {"a read-only file, a look-up and a correction", ReadOnly::File,
       toLookup(kIncome, 1996) + "!" + correction({"1", "2", "3"}) + "S",
       "INCOME.REC: cannot open record file: Permission denied"},
      // The save's rollback journal has nowhere to go.
      {"a read-only directory with the file, a save", ReadOnly::DirectoryWithTheFile, save,
       "INCOME.JNL: cannot write rollback journal for record 2: Permission denied"},
  };
  for (const Case& c : cases) {
    fs::permissions(dir_.path(), fs::perms::owner_all);
    fs::remove(file("INCOME.REC"));
    const bool fileThere = c.readOnly != ReadOnly::DirectoryWithoutTheFile;
    if (fileThere) {
      writeIncome({kJanuary});
      fs::permissions(file("INCOME.REC"), c.readOnly == ReadOnly::File ? kReadable : kWritable);
    }
    if (c.readOnly != ReadOnly::File) fs::permissions(dir_.path(), fs::perms::owner_read | fs::perms::owner_exec);
    const auto before = fileThere ? readBytes(file("INCOME.REC")) : std::vector<std::uint8_t>{};
    auto exit = runAsNobody(c.script);
    ASSERT_NE(exit.status, kCannotSetUp) << exit.errors;
    EXPECT_EQ(exit.status, kServiceFailed) << c.what;
    EXPECT_EQ(exit.errors, std::string("homebooks: ") + c.report + "\n") << c.what;
    // A "!" before the end is the look-up showing its record.
    EXPECT_EQ(exit.lines.size(), c.script.find('!') + 1 < c.script.size() ? 1u : 0u) << c.what;
    EXPECT_EQ(fs::exists(file("INCOME.REC")), fileThere) << c.what;
    if (fileThere) {
      EXPECT_EQ(readBytes(file("INCOME.REC")), before) << c.what;
    }
    EXPECT_FALSE(fs::exists(file("INCOME.JNL"))) << c.what;
  }
}

TEST_F(DiskFault, AScreenImageThatCannotBeReadIsReported) {
  fs::permissions(file("ADVER.001"), fs::perms::none);
  auto exit = runAsNobody("x");
  ASSERT_NE(exit.status, kCannotSetUp) << exit.errors;
  EXPECT_EQ(exit.status, kServiceFailed);
  EXPECT_EQ(exit.errors, "homebooks: ADVER.001: cannot load screen image: Permission denied\n");
}

TEST_F(DiskFault, AFileOfNoWholeNumberOfRecordsIsRefusedUntouched) {
  struct Case {
    const char* name;
    std::size_t length;
    std::string script;
    const char* report;
  };
  const Case cases[] = {
      {"INCOME.REC", 100, toNewEntry(kIncome) + newMonth(3, 1996, noAmounts(3)) + "S",
       "INCOME.REC: 100 bytes is not a whole number of 57-byte records; the file may be damaged"},
      {"INCOME.REC", 56, toLookup(kIncome, 1996),
       "INCOME.REC: 56 bytes is not a whole number of 57-byte records; the file may be damaged"},
      {"EXPENSE.REC", 2 * 197 + 1, toLookup(kExpense, 1996),
       "EXPENSE.REC: 395 bytes is not a whole number of 197-byte records; the file may be damaged"},
  };
  for (const Case& c : cases) {
    std::vector<std::uint8_t> bytes(c.length);
    for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<std::uint8_t>(i * 7);
    test::writeBytes(file(c.name), bytes);
    type(keys, c.script);
    try {
      runProgram();
      ADD_FAILURE() << c.report;
    } catch (const ServiceFailure& failure) {
      EXPECT_STREQ(failure.what(), c.report);
    }
    EXPECT_EQ(readBytes(file(c.name)), bytes) << c.name;
  }
}

// Used records of 1995 up to record 10000 and past it, with a free slot
// at position past.
class LongerThanTheLedger : public test::ProgramTest {
 protected:
  void writeWithFreeSlotAt(std::size_t position, std::size_t records) {
    std::vector<StoredMonth> months(records, {1995, "MAY      ", {1, 2, 3}, 6});
    months[position - 1].year = 0;
    writeIncome(months);
  }
  static constexpr Position kMessage{5, 28};
};

TEST_F(LongerThanTheLedger, AFreeSlotPastRecord10000IsNeverTaken) {
  writeWithFreeSlotAt(10001, 10003);
  const auto before = readBytes(file("INCOME.REC"));
  type(keys, toNewEntry(kIncome) + newMonth(3, 1996, {"1", "2", "3"}) + "S");
  keys.then([&] { EXPECT_EQ(flashed(kMessage, 42).back(), "    ALL RECORDS IN USE: MONTH NOT SAVED!  "); });
  EXPECT_FALSE(runProgram());
  EXPECT_EQ(readBytes(file("INCOME.REC")), before);
}

TEST_F(LongerThanTheLedger, ASaveIntoRecord10000LeavesWhatLiesPastIt) {
  writeWithFreeSlotAt(10000, 10003);
  const auto before = readBytes(file("INCOME.REC"));
  type(keys, toNewEntry(kIncome) + newMonth(3, 1996, {"1", "2", "3"}) + "S");
  EXPECT_FALSE(runProgram());
  const auto after = readBytes(file("INCOME.REC"));
  ASSERT_EQ(after.size(), before.size());
  const auto at = static_cast<std::ptrdiff_t>(9999 * 57);
  EXPECT_TRUE(std::equal(before.begin(), before.begin() + at, after.begin()));
  EXPECT_TRUE(std::equal(before.begin() + at + 57, before.end(), after.begin() + at + 57));
  EXPECT_EQ(fromEightBytes(std::span<const std::uint8_t, 8>(after.data() + at, 8)), 1996);
}

TEST_F(LongerThanTheLedger, PagingTurnsAtRecord10000WhateverFollowsIt) {
  std::vector<StoredMonth> months(10002, {1995, "MAY      ", {1, 2, 3}, 6});
  months[9999] = {2001, "DECEMBER ", {1, 2, 3}, 6};
  months[10000] = {2001, "JANUARY  ", {1, 2, 3}, 6};
  months[10001] = {2001, "FEBRUARY ", {1, 2, 3}, 6};
  writeIncome(months);
  type(keys, toLookup(kIncome, 2001) + ">");
  keys.then([&] {
    EXPECT_EQ(flashed(kMessage, 38).back(), "    We have reached the highest record");
    EXPECT_EQ(text({3, 29}, 9), "DECEMBER ");
  });
  EXPECT_FALSE(runProgram());
}

}  // namespace
}  // namespace hb
