// Two programs saving into one record file: the lock that a save and a
// write-back hold keeps them from taking the same free slot.
#include <gtest/gtest.h>
#include <sys/file.h>

#include <fcntl.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <map>
#include <thread>

#include "records/ledger_file.h"
#include "expense/expense_ledger.h"
#include "income/income_ledger.h"
#include "tests/fault/driver_process.h"
#include "tests/fault/scripts.h"
#include "tests/support/fixture.h"

namespace hb {
namespace {

using namespace test::script;
using test::DriverProcess;
using test::readBytes;

class TwoPrograms : public test::ProgramTest {};

struct LedgerCase {
  char key;
  const RecordLayout& layout;
  std::size_t amounts;
};

// Months saved by program `tag`, its amount 1 the tag and amount 2 the
// month's number, so that each record tells who saved which month.
std::string taggedSaves(const LedgerCase& ledger, int tag, int months) {
  std::string s = toNewEntry(ledger.key);
  for (int m = 1; m <= months; ++m) {
    std::vector<std::string> amounts(ledger.amounts, "");
    amounts[0] = std::to_string(tag);
    amounts[1] = std::to_string(m);
    s += newMonth(1 + m % 12, 1996, amounts) + "S";
  }
  return s;
}

TEST_F(TwoPrograms, SavingAtOnceIntoOneFileEveryMonthGetsASlotOfItsOwn) {
  constexpr int kMonths = 80;
  const LedgerCase ledgers[] = {{kIncome, kIncomeLayout, 3}, {kExpense, kExpenseLayout, 17}};
  for (const LedgerCase& ledger : ledgers) {
    const auto path = file(std::string(ledger.layout.fileName));
    {
      DriverProcess first(dir_.path(), taggedSaves(ledger, 1, kMonths));
      DriverProcess second(dir_.path(), taggedSaves(ledger, 2, kMonths));
      EXPECT_EQ(first.wait().status, 0);
      EXPECT_EQ(second.wait().status, 0);
    }
    ASSERT_EQ(std::filesystem::file_size(path), 2 * kMonths * ledger.layout.length) << ledger.layout.fileName;
    LedgerFile file(dir_.path(), ledger.layout);
    std::map<std::pair<double, double>, int> saved;
    for (RecordNumber n = 1; n <= 2 * kMonths; ++n) {
      file.read(n);
      if (file.year() == 1996) ++saved[{file.amount(0), file.amount(1)}];
    }
    std::map<std::pair<double, double>, int> eachOnce;
    for (int tag : {1, 2})
      for (int m = 1; m <= kMonths; ++m) eachOnce[{tag, m}] = 1;
    EXPECT_EQ(saved, eachOnce) << ledger.layout.fileName;
  }
}

// The locks the kernel lists for a process, the ones it waits for included
// ("->"): how a test sees, without timing it, that a driver waits.
bool waitsForAnFlock(pid_t pid) {
  std::ifstream locks("/proc/locks");
  for (std::string line; std::getline(locks, line);)
    if (line.find("-> FLOCK") != std::string::npos && line.find(" " + std::to_string(pid) + " ") != std::string::npos)
      return true;
  return false;
}

// A shared lock held by the test: the length check of a program opening the
// file passes it, the exclusive lock of a save or a write-back waits for it.
class HeldLock {
 public:
  explicit HeldLock(const std::filesystem::path& path) : fd_(::open(path.c_str(), O_RDWR | O_CLOEXEC)) {
    EXPECT_EQ(::flock(fd_, LOCK_SH), 0);
  }
  ~HeldLock() { release(); }
  void release() {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
  }

 private:
  int fd_;
};

TEST_F(TwoPrograms, ASaveAndAWriteBackWaitForTheOtherProgramsLock) {
  writeIncome({{1996, "JANUARY  ", {1, 2, 3}, 6}});
  struct Case {
    const char* what;
    std::string script;
    std::size_t grows;  // bytes the file grows by
  };
  const Case cases[] = {
      {"a new month", toNewEntry(kIncome) + newMonth(2, 1996, {"4", "5", "6"}) + "S!", 57},
      {"a correction", toLookup(kIncome, 1996) + correction({"4", "5", "6"}) + "S!", 0},
  };
  for (const Case& c : cases) {
    const auto before = readBytes(file("INCOME.REC"));
    HeldLock lock(file("INCOME.REC"));
    DriverProcess driver(dir_.path(), c.script);
    for (int i = 0; i < 60'000 && driver.running() && !waitsForAnFlock(driver.pid()); ++i)  // a minute's safety net
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    ASSERT_TRUE(waitsForAnFlock(driver.pid())) << c.what;
    EXPECT_EQ(readBytes(file("INCOME.REC")), before) << c.what << " written under another program's lock";
    lock.release();
    ASSERT_TRUE(driver.waitForLine("saved")) << c.what;
    EXPECT_EQ(std::filesystem::file_size(file("INCOME.REC")), before.size() + c.grows) << c.what;
    EXPECT_NE(readBytes(file("INCOME.REC")), before) << c.what;
  }
}

}  // namespace
}  // namespace hb
