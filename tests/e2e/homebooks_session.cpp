/*
 * Drives the built program through a terminal session as a user would, and checks what it leaves
 * on the screen and on disk. A test may first lay down record files, then starts the program,
 * sends the keys that open a form or a look-up, and waits for text or file bytes to appear. The
 * openers only send keys, so the caller's next wait shows whether the screen was reached. The
 * clean-exit check comes once the program has been told to quit.
 */
#include "tests/e2e/homebooks_session.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <ctime>

#include "expense/expense_ledger.h"
#include "income/income_ledger.h"

namespace hb::e2e {

// The second value is the ledger's main menu key, to which the openers add a digit: "33" starts a
// new income month, "24" an expense look-up.
const LedgerScreens kIncome{"Income", "3", income::kLedger};
const LedgerScreens kExpense{"Expense", "2", expense::kLedger};

// Each call gives a fresh copy, so a test can add its own arguments before it builds the session.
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
  type("x");  // waits while the opening screens sound, then leaves them
  return atMainMenu();
}

void Homebooks::typeLine(std::string_view text) {
  // Empty text is Enter alone, which leaves a new amount at zero and keeps the old value in a
  // correction.
  if (!text.empty()) type(text);
  press({"Enter"});
}

void Homebooks::typeLines(std::initializer_list<std::string_view> lines) {
  for (std::string_view line : lines) typeLine(line);
}

void Homebooks::openNewMonth(const LedgerScreens& ledger, std::string_view code, std::string_view year) {
  type(std::string(ledger.mainMenuKey) + "3");
  typeLines({code, year});
  type("1");         // the heading choice
  press({"Enter"});  // the confirm field
}

void Homebooks::openLookup(const LedgerScreens& ledger, std::string_view year) {
  type(std::string(ledger.mainMenuKey) + "4");
  typeLine(year);
  type("1");
  press({"Enter"});
}

// A miss is recorded without ending the test; callers that cannot go on wrap the result in
// ASSERT_TRUE.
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
  // The program writes in its own time after the key, so the file is read until it matches in full
  // or the wait runs out.
  if (waitUntil([&] { return fileBytes(ledger) == expected; })) return true;
  const std::vector<std::uint8_t> actual = fileBytes(ledger);
  // Both ends are given because the lengths may differ. A file cut short at 100 good bytes reports
  // its first difference at byte 100.
  const auto differ = std::mismatch(actual.begin(), actual.end(), expected.begin(), expected.end());
  ADD_FAILURE() << ledger.fileName() << " holds " << actual.size() << " bytes, " << expected.size()
                << " expected; the first difference is at byte " << (differ.first - actual.begin()) << "\n"
                << dump();
  return false;
}

void Homebooks::expectLeftCleanly(int status) {
  // A wrong status ends this function but not the calling test. The terminal is compared only
  // after the exit, when the program should have put it back.
  ASSERT_EQ(waitForExit(), status) << dump();
  EXPECT_EQ(terminalModesAfter(), terminalModesBefore());
  EXPECT_FALSE(alternateScreen());
  EXPECT_TRUE(cursor().visible);
}

}  // namespace hb::e2e
