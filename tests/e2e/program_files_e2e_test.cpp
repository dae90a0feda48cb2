// homebooks itself keeping the record files whole when the system or
// another program gets in the way of a save: a file size limit, another
// program holding the lock. (A correction of a month another program
// changed is tested headless, in tests/ledger_flow_test.cpp.)
#include <gtest/gtest.h>
#include <sys/file.h>

#include <fcntl.h>
#include <unistd.h>

#include <csignal>
#include <filesystem>
#include <string>
#include <vector>

#include "tests/support/homebooks_session.h"

namespace hb::e2e {
namespace {

// Months of 1996, one a record, so that a ledger is as long as a test needs.
std::vector<StoredMonth> months(int count) {
  return std::vector<StoredMonth>(static_cast<std::size_t>(count), {1996, "MAY", {1, 2, 3}, 6});
}

// Under `ulimit -f 1` (1024 bytes) the 18th income record, at byte 969,
// crosses the limit: the write fails part way, is undone and reported, and
// the program ends as for a full disk.
TEST(ProgramFiles, AWriteStoppedByAFileSizeLimitIsUndoneAndReported) {
  SessionOptions limited = homebooksOptions();
  limited.program = "bash";
  limited.arguments = {"-c", "ulimit -f 1 && exec \"$0\"", HOMEBOOKS_PROGRAM};
  Homebooks app(limited);
  app.writeRecords(kIncome, months(17));
  const std::vector<std::uint8_t> before = app.fileBytes(kIncome);
  ASSERT_TRUE(app.startAtMainMenu());
  app.openNewMonth(kIncome, "3", "97");
  app.typeLines({"1", "2", "3"});
  ASSERT_TRUE(app.expectText("S=Save", 5, 30));
  app.type("S");
  app.expectLeftCleanly(2);
  EXPECT_TRUE(app.waitForText("homebooks: INCOME.REC: cannot write record 18: File too large")) << app.dump();
  EXPECT_EQ(app.fileBytes(kIncome), before);
}

// The lock of a record file held by the test, as another program would
// hold it through a slow save or a backup.
class HeldLock {
 public:
  explicit HeldLock(const std::filesystem::path& file) : fd_(::open(file.c_str(), O_RDWR | O_CLOEXEC)) {}
  ~HeldLock() { ::close(fd_); }
  HeldLock(const HeldLock&) = delete;
  HeldLock& operator=(const HeldLock&) = delete;
  bool take() { return ::flock(fd_, LOCK_EX) == 0; }
  void release() { ::flock(fd_, LOCK_UN); }

 private:
  int fd_;
};

const std::vector<StoredMonth> kJune96 = {{1996, "JUNE", {10, 20, 30}, 60}};
const std::string kIncomeInUse = "INCOME.REC IN USE BY ANOTHER PROGRAM, WAITING";
constexpr Position kInUseAt{5, 31};

// The decision prompt of a new income month and of an income correction.
bool atNewMonthDecision(Homebooks& app) { return app.expectText("S=Save", 5, 30); }
bool atCorrectionDecision(Homebooks& app) { return app.expectText("S=Save", 5, 32); }

// Each place where the program needs the lock, reached with the lock held.
struct LockedCase {
  const char* name;
  bool (*reach)(Homebooks&, HeldLock&);  // false if the place never came
  void (*send)(Homebooks&);
  int signo;
};

void PrintTo(const LockedCase& c, std::ostream* out) { *out << c.name; }

class WaitingForTheLock : public testing::TestWithParam<LockedCase> {};

TEST_P(WaitingForTheLock, SaysSoAndASignalEndsTheProgramAtOnceWritingNothing) {
  const LockedCase& c = GetParam();
  Homebooks app;
  app.writeRecords(kIncome, kJune96);
  const std::vector<std::uint8_t> before = app.fileBytes(kIncome);
  HeldLock lock(app.directory() / "INCOME.REC");
  ASSERT_TRUE(c.reach(app, lock));
  ASSERT_TRUE(app.expectText(kIncomeInUse, kInUseAt));
  c.send(app);
  app.expectLeftCleanly(128 + c.signo);
  EXPECT_EQ(app.fileBytes(kIncome), before);
  EXPECT_FALSE(std::filesystem::exists(app.directory() / "INCOME.JNL"));
}

// As openLookup, but its last keys are only sent, not waited on as a step:
// the search they start then waits for the lock, asking for no key.
void openLookupIntoTheLock(Homebooks& app, const LedgerScreens& ledger, std::string_view year) {
  app.step([&] { app.type(std::string(ledger.mainMenuKey) + "4"); });
  app.typeLine(year);
  app.type("1");
  app.press({"Enter"});
}

INSTANTIATE_TEST_SUITE_P(
    Places, WaitingForTheLock,
    testing::Values(
        LockedCase{"SigtermInASave",
                   [](Homebooks& app, HeldLock& lock) {
                     if (!lock.take() || !app.startAtMainMenu()) return false;
                     app.openNewMonth(kIncome, "3", "97");
                     app.typeLines({"1", "2", "3"});
                     if (!atNewMonthDecision(app)) return false;
                     app.type("S");
                     return true;
                   },
                   [](Homebooks& app) { app.signal(SIGTERM); }, SIGTERM},
        LockedCase{"CtrlCOpeningALookUp",
                   [](Homebooks& app, HeldLock& lock) {
                     if (!lock.take() || !app.startAtMainMenu()) return false;
                     openLookupIntoTheLock(app, kIncome, "96");
                     return true;
                   },
                   [](Homebooks& app) { app.press({"C-c"}); }, SIGINT},
        LockedCase{"SighupInACorrectionsWriteBack",
                   [](Homebooks& app, HeldLock& lock) {
                     if (!app.startAtMainMenu()) return false;
                     app.openLookup(kIncome, "96");
                     if (!app.expectText("JUNE", 3, 29) || !lock.take()) return false;
                     app.type("A");
                     app.typeLines({"", "5", "", ""});
                     if (!atCorrectionDecision(app)) return false;
                     app.type("S");
                     return true;
                   },
                   [](Homebooks& app) { app.signal(SIGHUP); }, SIGHUP}),
    [](const testing::TestParamInfo<LockedCase>& c) { return std::string(c.param.name); });

TEST(ProgramFiles, ASaveGoesOnOnceTheOtherProgramLetsTheLockGo) {
  Homebooks app;
  app.writeRecords(kIncome, kJune96);
  HeldLock lock(app.directory() / "INCOME.REC");
  ASSERT_TRUE(lock.take());
  ASSERT_TRUE(app.startAtMainMenu());
  openLookupIntoTheLock(app, kIncome, "96");
  ASSERT_TRUE(app.expectText(kIncomeInUse, kInUseAt));
  const std::vector<std::string> waiting = app.screen();
  lock.release();
  // The message line as it was, and the record of June on show.
  ASSERT_TRUE(app.expectText("JUNE", 3, 29));
  EXPECT_EQ(app.textAt(5, 28, 53).find("IN USE"), std::string::npos) << app.dump();
  ASSERT_TRUE(lock.take());
  app.type("A");
  app.typeLines({"", "5", "", ""});
  ASSERT_TRUE(atCorrectionDecision(app));
  app.type("E");
  ASSERT_TRUE(app.expectText(kIncomeInUse, kInUseAt));
  lock.release();
  ASSERT_TRUE(app.atMainMenu());
  app.expectRecords(kIncome, {{1996, "JUNE", {15, 20, 30}, 65}});
  app.type("1");
  app.expectLeftCleanly(0);
}

}  // namespace
}  // namespace hb::e2e
