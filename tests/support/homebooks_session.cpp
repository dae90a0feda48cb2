#include "tests/support/homebooks_session.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <ctime>
#include <fstream>
#include <sstream>

#include "expense/expense_ledger.h"
#include "income/income_ledger.h"

namespace hb::e2e {

const LedgerScreens kIncome{"Income", "3", kIncomeScreen};
const LedgerScreens kExpense{"Expense", "2", kExpenseScreen};

SessionOptions homebooksOptions() {
  SessionOptions o;
  o.program = HOMEBOOKS_PROGRAM;
  o.environment = {"HOMEBOOKS_SOUND=bell"};
  return o;
}

std::string today() {
  std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  char text[16];
  std::strftime(text, sizeof text, "%m-%d-%Y", &local);
  return text;
}

bool Homebooks::startAtMainMenu() {
  start();
  step([&] { type("x"); });  // waits while the opening screens sound, then leaves them
  return atMainMenu();
}

bool Homebooks::startAtFirstIncomeAmount() {
  if (!startAtMainMenu()) return false;
  openNewMonth(kIncome, "1", "95");
  return expectText("JANUARY   1995", 3, 29);
}

void Homebooks::step(const std::function<void()>& send) {
  const long long before = bytesRead();
  send();
  const bool taken = waitUntil([&] { return ended() || (bytesRead() > before && waitsForAKey()); });
  EXPECT_TRUE(taken) << "the program never took the keys and waited for more\n" << dump();
}

void Homebooks::typeLine(std::string_view text) {
  step([&] {
    if (!text.empty()) type(text);
    press({"Enter"});
  });
}

void Homebooks::typeLines(std::initializer_list<std::string_view> lines) {
  for (std::string_view line : lines) typeLine(line);
}

void Homebooks::openNewMonth(const LedgerScreens& ledger, std::string_view code, std::string_view year) {
  step([&] { type(std::string(ledger.mainMenuKey) + "3"); });
  typeLines({code, year});
  step([&] {
    type("1");         // the heading choice
    press({"Enter"});  // the confirm field
  });
}

void Homebooks::openLookup(const LedgerScreens& ledger, std::string_view year) {
  step([&] { type(std::string(ledger.mainMenuKey) + "4"); });
  typeLine(year);
  step([&] {
    type("1");
    press({"Enter"});
  });
}

bool Homebooks::expectText(std::string_view text, int row, int col) {
  const bool shown = waitForText(text, row, col);
  EXPECT_TRUE(shown) << "waiting for \"" << text << "\" at (" << row << "," << col << ")\n" << dump();
  return shown;
}

void Homebooks::writeRecords(const LedgerScreens& ledger, const std::vector<StoredMonth>& months) {
  test::writeBytes(directory() / ledger.fileName(), test::recordFileBytes(ledger.layout(), months));
}

std::vector<std::uint8_t> Homebooks::fileBytes(const LedgerScreens& ledger) const {
  return test::readBytes(directory() / ledger.fileName());
}

bool Homebooks::expectRecords(const LedgerScreens& ledger, const std::vector<StoredMonth>& months) {
  const std::vector<std::uint8_t> expected = test::recordFileBytes(ledger.layout(), months);
  if (waitUntil([&] { return fileBytes(ledger) == expected; })) return true;
  const std::vector<std::uint8_t> actual = fileBytes(ledger);
  const auto differ = std::mismatch(actual.begin(), actual.end(), expected.begin(), expected.end());
  ADD_FAILURE() << ledger.fileName() << " holds " << actual.size() << " bytes, " << expected.size()
                << " expected; the first difference is at byte " << (differ.first - actual.begin()) << "\n"
                << dump();
  return false;
}

namespace {

// A file of /proc/PID, empty once the program has ended.
std::string procFile(int pid, const char* name) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/" + name);
  std::ostringstream content;
  content << in.rdbuf();
  return content.str();
}

// The number after a field's name in a /proc status file ("rchar: 6976").
long long procField(const std::string& text, std::string_view name) {
  const std::size_t at = text.find(name);
  return at == std::string::npos ? 0 : std::atoll(text.c_str() + at + name.size());
}

}  // namespace

long long Homebooks::bytesRead() const { return procField(procFile(pid(), "io"), "rchar:"); }

long long Homebooks::residentKiB() const { return procField(procFile(pid(), "status"), "VmRSS:"); }

// Waiting for a key with nothing to read is the one wait that polls with no
// time limit: /proc shows poll (system call 7) with a timeout of -1. The
// beeps, tones and flash messages poll with one, and a key held in
// type-ahead is read without a wait.
bool Homebooks::waitsForAKey() const {
  std::istringstream call(procFile(pid(), "syscall"));
  std::string number, fds, count, timeout;
  call >> number >> fds >> count >> timeout;
  return number == "7" && (std::stoull(timeout, nullptr, 16) & 0xFFFFFFFFu) == 0xFFFFFFFFu;
}

// Gone, or a zombie its parent has not yet waited for.
bool Homebooks::ended() const {
  const std::string stat = procFile(pid(), "stat");
  const std::size_t name = stat.rfind(')');
  return name == std::string::npos || stat.compare(name, 3, ") Z") == 0;
}

void Homebooks::expectLeftCleanly(int status) {
  ASSERT_EQ(waitForExit(), status) << dump();
  EXPECT_EQ(terminalModesAfter(), terminalModesBefore());
  EXPECT_FALSE(alternateScreen());
  EXPECT_FALSE(keypadTransmit());
  EXPECT_TRUE(cursor().visible);
}

}  // namespace hb::e2e
