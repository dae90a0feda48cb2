// homebooks itself keeping the record files whole when the system or
// another program gets in the way of a save: a file size limit, another
// program holding the lock, another program correcting the same month.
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

// Two programs on one ledger correct the same month of 1997 shown to both:
// B first, then A from the record as A was shown it. A's write-back finds
// the record changed, writes nothing and shows it as B left it; corrected
// again, A's correction goes over B's.
struct TwoCorrectionsCase {
  const LedgerScreens* ledger;
  std::vector<std::string> byB;  // the amounts typed, after the month kept
  std::vector<std::string> byA;
  StoredMonth afterB;
  const char* shownToA;  // amount 1 as A is shown it again
  StoredMonth afterA;
};

void PrintTo(const TwoCorrectionsCase& c, std::ostream* out) { *out << c.ledger->name; }

class TwoProgramsCorrecting : public testing::TestWithParam<TwoCorrectionsCase> {};

void correct(Homebooks& app, const std::vector<std::string>& amounts) {
  app.type("A");
  app.typeLine("");
  for (const std::string& amount : amounts) app.typeLine(amount);
}

TEST_P(TwoProgramsCorrecting, ACorrectionOfAMonthChangedElsewhereIsNotSavedAndTheMonthIsShownAsItStands) {
  const TwoCorrectionsCase& c = GetParam();
  const LedgerScreens& ledger = *c.ledger;
  Homebooks a;
  a.writeRecords(ledger, {{1997, "JANUARY", {100, 200, 300}, 600}});
  SessionOptions sameFiles = homebooksOptions();
  sameFiles.directory = a.directory();
  Homebooks b(sameFiles);
  for (Homebooks* app : {&a, &b}) {
    ASSERT_TRUE(app->startAtMainMenu());
    app->openLookup(ledger, "97");
    ASSERT_TRUE(app->expectText("$    100.00", ledger.amount(1)));
  }

  correct(b, c.byB);
  ASSERT_TRUE(atCorrectionDecision(b));
  b.type("E");
  ASSERT_TRUE(b.atMainMenu());
  ASSERT_TRUE(b.expectRecords(ledger, {c.afterB}));

  correct(a, c.byA);
  ASSERT_TRUE(atCorrectionDecision(a));
  a.type("E");
  ASSERT_TRUE(a.expectText("RECORD CHANGED ELSEWHERE: NOT SAVED!", 5, 31));
  ASSERT_TRUE(a.expectText(c.shownToA, ledger.amount(1)));
  EXPECT_EQ(a.fileBytes(ledger), test::recordFileBytes(ledger.layout(), {c.afterB}));

  correct(a, c.byA);
  ASSERT_TRUE(atCorrectionDecision(a));
  a.type("E");
  ASSERT_TRUE(a.atMainMenu());
  a.expectRecords(ledger, {c.afterA});
  for (Homebooks* app : {&a, &b}) {
    app->type("1");
    app->expectLeftCleanly(0);
  }
}

std::vector<std::string> firstOfSeventeen(const char* typed) {
  std::vector<std::string> amounts(17);
  amounts[0] = typed;
  return amounts;
}

INSTANTIATE_TEST_SUITE_P(
    Ledgers, TwoProgramsCorrecting,
    testing::Values(
        // An income correction adds to the amount, ...
        TwoCorrectionsCase{&kIncome, {"50", "", ""}, {"25", "", ""}, {1997, "JANUARY", {150, 200, 300}, 650},
                           "$    150.00", {1997, "JANUARY", {175, 200, 300}, 675}},
        // ... one of expense amount 1 replaces it.
        TwoCorrectionsCase{&kExpense, firstOfSeventeen("150"), firstOfSeventeen("125"),
                           {1997, "JANUARY", {150, 200, 300}, 650}, "$    150.00",
                           {1997, "JANUARY", {125, 200, 300}, 625}}),
    [](const testing::TestParamInfo<TwoCorrectionsCase>& c) { return std::string(c.param.ledger->name); });

}  // namespace
}  // namespace hb::e2e
