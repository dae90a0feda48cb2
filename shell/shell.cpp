#include "shell/shell.h"

#include <array>
#include <string_view>

#include "forms/conventions.h"
#include "expense/expense_ledger.h"
#include "income/income_ledger.h"

namespace hb {
namespace {

// The screens between which control moves. Each returns the next one to
// the loop in runProgram, so going round the menus never deepens the stack.
enum class Screen { MainMenu, IncomeMenu, ExpenseMenu, NewIncome, IncomeLookup, NewExpense, ExpenseLookup, Exit };

constexpr std::array<std::string_view, 5> kOpeningScreens = {"ADVER.001", "ADVER.002", "ADVER.003", "ADVER.004",
                                                             "ADVER.005"};
constexpr Position kDateAt{4, 62};

Screen screenFor(Jump jump) { return jump == Jump::Exit ? Screen::Exit : Screen::MainMenu; }

// The first four opening screens stay only while the beep after each sounds;
// the last waits for any key.
void start(Services& s) {
  Console& console = s.console;
  console.clearScreen();
  console.forceCapsLock();
  for (std::size_t i = 0; i < kOpeningScreens.size(); ++i) {
    s.loadScreen(kOpeningScreens[i], Placement::HeaderOffset);
    if (i + 1 < kOpeningScreens.size()) console.beep();
  }
  console.tone(2500, 2);
  console.waitKey();
  chirp(console);
}

Screen mainMenu(Services& s) {
  Console& console = s.console;
  console.forceCapsLock();
  s.loadScreen("VELM.002");
  printAt(console, kDateAt, colour::kDate, console.currentDate());
  for (;;) {
    Key key = console.waitKey();
    chirp(console);
    if (key.is("1")) return Screen::Exit;
    if (key.is("2")) {
      s.loadScreen("VELMEXP.PIC");
      return Screen::ExpenseMenu;
    }
    if (key.is("3")) {
      s.loadScreen("VELMINC.PIC");
      return Screen::IncomeMenu;
    }
    console.beep();
  }
}

// Both ledger menus take the same keys; 3 and 4 lead into the ledger.
Screen ledgerMenu(Console& console, Screen newEntry, Screen lookup) {
  for (;;) {
    Key key = console.waitKey();
    chirp(console);
    if (key.is("1")) return Screen::Exit;
    if (key.is("2")) return Screen::MainMenu;
    if (key.is("3")) return newEntry;
    if (key.is("4")) return lookup;
    console.beep();
  }
}

void exitSequence(Console& console) {
  console.setColours(colour::kLeaving);
  console.clearScreen();
  console.flush();
}

}  // namespace

void runProgram(Services& s) {
  start(s);
  Screen screen = Screen::MainMenu;
  for (;;) {
    switch (screen) {
      case Screen::MainMenu: screen = mainMenu(s); break;
      case Screen::IncomeMenu: screen = ledgerMenu(s.console, Screen::NewIncome, Screen::IncomeLookup); break;
      case Screen::ExpenseMenu: screen = ledgerMenu(s.console, Screen::NewExpense, Screen::ExpenseLookup); break;
      case Screen::NewIncome: screen = screenFor(income::runNewIncome(s)); break;
      case Screen::IncomeLookup: screen = screenFor(income::runIncomeLookup(s)); break;
      case Screen::NewExpense: screen = screenFor(expense::runNewExpense(s)); break;
      case Screen::ExpenseLookup: screen = screenFor(expense::runExpenseLookup(s)); break;
      case Screen::Exit: exitSequence(s.console); return;
    }
  }
}

}  // namespace hb
