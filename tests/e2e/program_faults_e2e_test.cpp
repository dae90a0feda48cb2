// homebooks itself when the terminal or the typing goes wrong: a terminal too
// small or resized in the middle of a form, a locale without UTF-8, signals
// in every kind of screen, and typed text that is no answer. The backend's
// own handling of each is proved on the probe in terminal_e2e_test; these
// tests prove the program keeps its screens and its records through them.
#include <gtest/gtest.h>

#include <csignal>
#include <string>
#include <vector>

#include "tests/support/homebooks_session.h"

namespace hb::e2e {
namespace {

constexpr Position kMessage = kMessageLine.at;
const std::vector<StoredMonth> kJune96 = {{1996, "JUNE", std::vector<double>(17, 1), 17}};

bool isPlainAscii(const std::string& row) {
  for (char c : row)
    if (c < 0x20 || c > 0x7E) return false;
  return true;
}

// Every row but one is as it was: nothing scrolled or spilled over.
void expectOnlyRowChanged(const std::vector<std::string>& before, const std::vector<std::string>& after, int row) {
  ASSERT_EQ(after.size(), before.size());
  for (std::size_t r = 0; r < before.size(); ++r) {
    if (static_cast<int>(r) + 1 == row) continue;
    EXPECT_EQ(after[r], before[r]) << "row " << r + 1;
  }
}

TEST(ProgramTerminal, TooSmallAtStartShowsANoticeUntilEnlarged) {
  SessionOptions small = homebooksOptions();
  small.width = 60;
  small.height = 20;
  Homebooks app(small);
  app.start();
  ASSERT_TRUE(app.expectText("homebooks needs a terminal of at least 80x24;", 1, 1));
  EXPECT_TRUE(app.waitForText("this one is 60x20.")) << app.dump();
  app.type("x");  // leaves the opening screens while the notice shows
  app.resize(80, 25);
  ASSERT_TRUE(app.atMainMenu());
  app.expectText("MAIN MENU", 3, 5);
  app.type("1");
  app.expectLeftCleanly(0);
}

TEST(ProgramTerminal, AResizeInTheMiddleOfAFormKeepsWhatIsTyped) {
  Homebooks app;
  ASSERT_TRUE(app.startAtFirstIncomeAmount());
  app.type("12.3");
  ASSERT_TRUE(app.expectText("12.3", kMessage));
  const std::vector<std::string> before = app.screen();

  app.resize(70, 20);
  ASSERT_TRUE(app.waitForText("this one is 70x20.")) << app.dump();
  app.type("4");  // typed while the notice shows
  app.resize(80, 25);
  ASSERT_TRUE(app.expectText("12.34", kMessage));
  expectOnlyRowChanged(before, app.screen(), kMessage.row);
  EXPECT_EQ(app.cursor(), (Cursor{5, 33, true}));

  app.typeLine("");
  app.expectText("$     12.34", kIncome.amount(1));
  app.typeLine("1111");
  app.expectLeftCleanly(0);
}

TEST(ProgramTerminal, WithoutUtf8TheMenuIsPlainAsciiAndLegible) {
  SessionOptions c = homebooksOptions();
  c.locale = "C";
  Homebooks app(c);
  ASSERT_TRUE(app.startAtMainMenu());
  app.expectText("MAIN MENU", 3, 5);
  // Each key between the blocks of its key cap, which tmux reads back as
  // "0", the letter of the line-drawing set's block.
  app.expectText("010  Leave homebooks", 10, 16);
  app.expectText("020  Expenses", 13, 16);
  app.expectText("030  Income", 16, 16);
  const std::vector<std::string> rows = app.screen();
  for (std::size_t row = 0; row < rows.size(); ++row) EXPECT_TRUE(isPlainAscii(rows[row])) << row + 1 << ": " << rows[row];
  app.type("1");
  app.expectLeftCleanly(0);
}

// A signal in each kind of screen the program can be in: waiting for a key,
// reading a line, and waiting out a sound or a flash message. Ctrl-C,
// SIGTERM and SIGHUP unwind the program; every other signal whose default
// ends a process gives the terminal back in its handler and then ends the
// program as it would have.
struct SignalCase {
  const char* name;
  bool (*reach)(Homebooks&);  // false if the screen never came
  void (*send)(Homebooks&);   // none: the signal is sent with kill
  int signo;
};

void PrintTo(const SignalCase& c, std::ostream* out) { *out << c.name; }

class ProgramSignals : public testing::TestWithParam<SignalCase> {};

TEST_P(ProgramSignals, EndTheProgramRestoringTheTerminalAndTheRecords) {
  const SignalCase& c = GetParam();
  Homebooks app;
  app.writeRecords(kExpense, kJune96);
  ASSERT_TRUE(c.reach(app));
  if (c.send)
    c.send(app);
  else
    app.signal(c.signo);
  app.expectLeftCleanly(128 + c.signo);
  app.expectRecords(kExpense, kJune96);
}

void ctrlC(Homebooks& app) { app.press({"C-c"}); }

bool atTheOpeningScreens(Homebooks& app) {
  app.start();
  // Curses takes the alternate screen after the program's handlers are in
  // place.
  return app.waitUntil([&] { return app.alternateScreen(); });
}

bool atAMenu(Homebooks& app) { return app.startAtMainMenu(); }

// The correction of the month of June 1996, with an amount typed, and a
// digit of the next one.
bool inALineInput(Homebooks& app) {
  if (!app.startAtMainMenu()) return false;
  app.openLookup(kExpense, "96");
  app.type("A");
  app.typeLines({"", "20"});
  if (!app.expectText("$     20.00", kExpense.amount(1))) return false;
  app.type("5");
  return app.expectText("5 ", kMessage);
}

bool duringAFlashMessage(Homebooks& app) {
  if (!app.startAtMainMenu()) return false;
  app.openLookup(kExpense, "96");
  app.type("A");
  // Not a step, which would wait the flash out.
  app.type("JAN");
  app.press({"Enter"});
  return app.expectText("BAD ENTRY", 5, 57);
}

INSTANTIATE_TEST_SUITE_P(
    Screens, ProgramSignals,
    testing::Values(SignalCase{"CtrlCAtTheOpeningScreens", atTheOpeningScreens, ctrlC, SIGINT},
                    SignalCase{"CtrlCAtAMenu", atAMenu, ctrlC, SIGINT},
                    SignalCase{"SigtermInALineInput", inALineInput, nullptr, SIGTERM},
                    SignalCase{"SighupDuringAFlashMessage", duringAFlashMessage, nullptr, SIGHUP},
                    SignalCase{"Sigusr1AtAMenu", atAMenu, nullptr, SIGUSR1},
                    SignalCase{"Sigusr2InALineInput", inALineInput, nullptr, SIGUSR2},
                    SignalCase{"SigalrmDuringAFlashMessage", duringAFlashMessage, nullptr, SIGALRM},
                    SignalCase{"SigpipeAtAMenu", atAMenu, nullptr, SIGPIPE},
                    SignalCase{"SigxcpuInALineInput", inALineInput, nullptr, SIGXCPU},
                    SignalCase{"SigvtalrmAtTheOpeningScreens", atTheOpeningScreens, nullptr, SIGVTALRM},
                    SignalCase{"SigprofAtAMenu", atAMenu, nullptr, SIGPROF},
                    SignalCase{"SigrtminAtAMenu", atAMenu, nullptr, SIGRTMIN}),
    [](const testing::TestParamInfo<SignalCase>& c) { return std::string(c.param.name); });

// An amount typed on the message line and refused: a beep, the answer
// blanked, the cursor back at its start and the amount cell as it was.
void expectRefused(Homebooks& app, const char* typed, Position amount) {
  const std::string shown = app.textAt(amount.row, amount.col, 11);
  const int bells = app.bells();
  app.typeLine(typed);
  EXPECT_TRUE(app.waitUntil([&] { return app.bells() > bells; })) << typed << " was not refused with a beep";
  EXPECT_TRUE(app.waitUntil([&] { return app.textAt(kMessage.row, kMessage.col, 10) == std::string(10, ' '); }))
      << typed << "\n" << app.dump();
  EXPECT_EQ(app.cursor(), (Cursor{kMessage.row, kMessage.col, true})) << typed;
  EXPECT_EQ(app.textAt(amount.row, amount.col, 11), shown) << typed;
}

TEST(ProgramTypedInput, TextThatIsNoNumberIsRefusedAndAskedAgainAtTheSameCell) {
  Homebooks app;
  ASSERT_TRUE(app.startAtFirstIncomeAmount());
  // Every form of text that is no number is in console_test; here the ones
  // a float reader would take.
  for (const char* typed : {"1e39", "nan", "inf", "-inf", "12abc"}) expectRefused(app, typed, kIncome.amount(1));
  app.typeLine("12.5");
  app.expectText("$     12.50", kIncome.amount(1));
  app.typeLines({"", ""});
  app.expectText("$       12.50", kIncome.total());
  app.type("E");
  ASSERT_TRUE(app.atMainMenu());
  app.expectRecords(kIncome, {{1995, "JANUARY", {12.5, 0, 0}, 12.5}});
  app.type("1");
  app.expectLeftCleanly(0);
}

// The program never writes an infinity or a NaN: an amount that would make
// the total or the field's own amount infinite is refused like text that is
// no number, and the month is saved with the amounts that were taken.
TEST(ProgramTypedInput, AnAmountThatWouldMakeATotalOrAnAmountInfiniteIsRefused) {
  const float huge = 3e38f;  // twice it is past the largest single
  Homebooks app;
  ASSERT_TRUE(app.startAtFirstIncomeAmount());
  app.typeLine("3e38");
  expectRefused(app, "3e38", kIncome.amount(2));  // the total
  app.typeLines({"1", "1"});
  ASSERT_TRUE(app.expectText("$%300,000,000,549,775,575,777,803,994,281,145,270,272.00", kIncome.total()));
  app.type("E");
  ASSERT_TRUE(app.atMainMenu());
  ASSERT_TRUE(app.expectRecords(kIncome, {{1995, "JANUARY", {huge, 1, 1}, huge}}));

  // A correction adds to the stored amount: the sum is the amount itself.
  app.openLookup(kIncome, "95");
  ASSERT_TRUE(app.expectText("$%300,000,0", kIncome.amount(1)));
  app.type("A");
  app.typeLine("");
  expectRefused(app, "3e38", kIncome.amount(1));
  app.typeLines({"", "", ""});
  app.type("E");
  ASSERT_TRUE(app.atMainMenu());
  app.expectRecords(kIncome, {{1995, "JANUARY", {huge, 1, 1}, huge}});
  app.type("1");
  app.expectLeftCleanly(0);
}

TEST(ProgramTypedInput, ALineLongerThanItsRoomStopsAtColumn80) {
  Homebooks app;
  ASSERT_TRUE(app.startAtMainMenu());
  app.type("33");
  app.typeLine("1");
  ASSERT_TRUE(app.expectText("JANUARY  ", 14, 28));
  const std::vector<std::string> before = app.screen();
  const int bells = app.bells();
  const std::string typed = "1996" + std::string(36, 'X');  // 29 cells from column 52 to 80
  // Ten keys a step: more at once than the 15 kept typed ahead would be
  // dropped before the line could take them.
  for (std::size_t from = 0; from < typed.size(); from += 10) app.step([&] { app.type(typed.substr(from, 10)); });
  ASSERT_TRUE(app.expectText(typed.substr(0, 29), 14, 52));
  EXPECT_TRUE(app.waitUntil([&] { return app.bells() > bells; })) << "the keys past column 80 were not refused";
  expectOnlyRowChanged(before, app.screen(), 14);

  app.typeLine("");  // no number: asked again at the same cell
  ASSERT_TRUE(app.expectText(std::string(29, ' '), 14, 52));
  app.typeLine("96");
  app.expectText(" 1996 ", 14, 52);
  app.type("1");
  app.typeLine("1111");  // the confirm field
  app.expectLeftCleanly(0);
}

TEST(ProgramTypedInput, ControlKeysAreIgnoredAndNeverStopTheScreen) {
  Homebooks app;
  ASSERT_TRUE(app.startAtFirstIncomeAmount());
  app.type("1");
  // Ctrl-S among them: with terminal flow control it would stop all output.
  app.step([&] { app.press({"C-a", "C-b", "C-d", "C-e", "C-f", "C-g", "C-k", "C-l", "C-n", "C-o", "C-p", "C-r", "C-s"}); });
  app.type("2");
  // Esc then waits out the escape delay: a key right after it would be Alt with that key.
  app.step([&] { app.press({"C-t", "C-u", "C-v", "C-w", "C-x", "C-y", "Tab", "Escape"}); });
  app.type("3");
  ASSERT_TRUE(app.expectText("123 ", kMessage));
  app.typeLine("");
  app.expectText("$    123.00", kIncome.amount(1));
  app.typeLine("1111");
  app.expectLeftCleanly(0);
}

}  // namespace
}  // namespace hb::e2e
