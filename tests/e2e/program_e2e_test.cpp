// homebooks itself on a real terminal: the built program runs in tmux in a
// fresh records directory; the tests type as a user does and check what the
// terminal shows and the bytes of the record files.
#include <gtest/gtest.h>

#include <ctime>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "console/record_file.h"
#include "tests/e2e/tmux_session.h"

namespace hb::e2e {
namespace {

std::vector<std::uint8_t> fileBytes(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

double numberAt(const std::vector<std::uint8_t>& bytes, std::size_t offset) {
  return fromEightBytes(std::span<const std::uint8_t, 8>(bytes.data() + offset, 8));
}

std::string today() {
  std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  char text[16];
  std::strftime(text, sizeof text, "%m-%d-%Y", &local);
  return text;
}

class ProgramE2e : public ::testing::Test {
 protected:
  ProgramE2e() : session(options()) {}

  static SessionOptions options() {
    SessionOptions o;
    o.program = HOMEBOOKS_PROGRAM;
    return o;
  }

  // Starts the program and passes the opening screens.
  void startAtMainMenu() {
    session.start();
    session.type("x");
    ASSERT_TRUE(session.waitForText(today(), 4, 62)) << session.dump();
  }
  void typeLine(std::string_view text) {
    session.type(text);
    session.press({"Enter"});
  }
  // Waits for a text at a cell, failing the test with the screen if it never comes.
  void expectText(std::string_view text, int row, int col) {
    EXPECT_TRUE(session.waitForText(text, row, col)) << "waiting for \"" << text << "\"\n" << session.dump();
  }
  void leaveAndExpectRestored() {
    session.type("1111");
    session.press({"Enter"});
    EXPECT_EQ(session.waitForExit(), 0) << session.dump();
    EXPECT_EQ(session.terminalModesAfter(), session.terminalModesBefore());
    EXPECT_FALSE(session.alternateScreen());
  }
  std::vector<std::uint8_t> record(const char* file, std::size_t length, int n) {
    auto bytes = fileBytes(session.directory() / file);
    if (bytes.size() < length * static_cast<std::size_t>(n)) return {};
    return {bytes.begin() + static_cast<std::ptrdiff_t>(length) * (n - 1),
            bytes.begin() + static_cast<std::ptrdiff_t>(length) * n};
  }

  TmuxSession session;
};

TEST_F(ProgramE2e, StartsShowsTheDateAndLeavesTheTerminalAsItWas) {
  startAtMainMenu();
  EXPECT_EQ(session.lookAt(4, 62).fg, "38;5;231");  // bright white
  session.type("1");
  EXPECT_EQ(session.waitForExit(), 0) << session.dump();
  EXPECT_EQ(session.terminalModesAfter(), session.terminalModesBefore());
  EXPECT_FALSE(session.alternateScreen());
  EXPECT_TRUE(session.cursor().visible);
}

TEST_F(ProgramE2e, SavesANewIncomeMonthByteForByte) {
  startAtMainMenu();
  session.type("33");
  typeLine("1");
  typeLine("95");
  expectText("1995", 14, 53);
  session.type("1");
  session.press({"Enter"});
  typeLine("100.5");
  typeLine("");
  typeLine("250");
  expectText("$      350.50", 23, 9);
  expectText("JANUARY   1995", 3, 29);
  expectText("S=Save/Continue,  E=Save/Exit,  R=Redo", 5, 30);
  session.type("S");
  ASSERT_TRUE(session.waitUntil([&] { return !record("INCOME.REC", 57, 1).empty(); })) << session.dump();
  auto r = record("INCOME.REC", 57, 1);
  EXPECT_EQ(numberAt(r, 0), 1995);
  EXPECT_EQ(std::string(r.begin() + 8, r.begin() + 17), "JANUARY  ");
  EXPECT_EQ(numberAt(r, 17), 100.5);
  EXPECT_EQ(numberAt(r, 27), 0);
  EXPECT_EQ(numberAt(r, 37), 250);
  EXPECT_EQ(numberAt(r, 47), 350.5);
  for (std::size_t money : {25u, 35u, 45u, 55u}) EXPECT_EQ(r[money], ' ');
  EXPECT_EQ(fileBytes(session.directory() / "INCOME.REC").size(), 57u);
  leaveAndExpectRestored();
}

TEST_F(ProgramE2e, SavesAnExpenseMonthThenCorrectsItInPlace) {
  startAtMainMenu();
  session.type("23");
  typeLine("7");
  typeLine("97");
  session.type("1");
  session.press({"Enter"});
  typeLine("12.34");
  for (int k = 2; k <= 17; ++k) typeLine(k == 8 ? "100" : "");
  expectText("$      112.34", 17, 62);
  session.type("E");
  expectText(today(), 4, 62);
  ASSERT_EQ(fileBytes(session.directory() / "EXPENSE.REC").size(), 197u);

  // Look the year up and correct it: field 1 replaces, field 8 adds.
  session.type("24");
  typeLine("1997");
  session.type("1");
  session.press({"Enter"});
  expectText("JULY        1997", 3, 29);
  expectText("$     12.34", 9, 27);
  session.press({"Right"});
  expectText("We have reached the highest record", 5, 32);
  expectText("$     12.34", 9, 27);
  session.type("A");
  expectText("Type month, or just ENTER -", 5, 28);
  typeLine("AUGUST");
  typeLine("20");
  for (int k = 2; k <= 7; ++k) typeLine("");
  typeLine("4444");
  expectText(" $    100.00 ", 5, 27);
  expectText("PRESS ANY KEY TO RESUME PROGRAM!", 5, 41);
  session.type(" ");
  typeLine("5");
  for (int k = 9; k <= 17; ++k) typeLine("");
  expectText("$      125.00", 17, 62);
  session.type("S");
  // Written back, then read again and shown as stored: the total in yellow.
  ASSERT_TRUE(session.waitUntil([&] { return session.lookAt(17, 62).fg == "38;5;227"; })) << session.dump();
  expectText("AUGUST      1997", 3, 29);
  expectText("$    105.00", 16, 27);
  auto r = record("EXPENSE.REC", 197, 1);
  ASSERT_EQ(r.size(), 197u);
  EXPECT_EQ(numberAt(r, 0), 20);
  EXPECT_EQ(numberAt(r, 70), 105);
  EXPECT_EQ(numberAt(r, 170), 125);
  EXPECT_EQ(std::string(r.begin() + 180, r.begin() + 189), "AUGUST   ");
  EXPECT_EQ(numberAt(r, 189), 1997);
  EXPECT_EQ(fileBytes(session.directory() / "EXPENSE.REC").size(), 197u);
  session.type("2");  // a wrong paging key
  expectText("You must press <--,--> or A", 5, 29);
  session.press({"Left"});
  expectText("We have reached the lowest record", 5, 32);
  session.type("A");  // the month prompt takes the quit code
  leaveAndExpectRestored();
}

}  // namespace
}  // namespace hb::e2e
