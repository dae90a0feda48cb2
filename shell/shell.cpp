#include "shell/shell.h"

#include <array>
#include <string_view>

#include "expense/expense_ledger.h"
#include "forms/cells.h"
#include "forms/conventions.h"
#include "forms/form_engine.h"
#include "income/income_ledger.h"

namespace hb {
namespace {

constexpr std::array<std::string_view, 5> kOpeningScreens = {"ADVER.001", "ADVER.002", "ADVER.003", "ADVER.004",
                                                             "ADVER.005"};

// A ledger menu: the main menu key that leads to it, its screen, and the
// forms its keys 3 and 4 run.
struct LedgerMenu {
  std::string_view mainMenuKey;
  std::string_view image;
  const NewEntryForm& newEntry;
  const LookupForm& lookup;
};

const LedgerMenu kLedgerMenus[] = {
    {"2", "VELMEXP.PIC", kExpenseNewEntry, kExpenseLookup},
    {"3", "VELMINC.PIC", kIncomeNewEntry, kIncomeLookup},
};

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

// Both ledger menus take the same keys: 1 leaves the program, 2 goes back to
// the main menu, 3 and 4 run the ledger's forms.
Leave ledgerMenu(Services& s, const LedgerMenu& menu) {
  Console& console = s.console;
  for (;;) {
    Key key = console.waitKey();
    chirp(console);
    if (key.is("1")) return Leave::Program;
    if (key.is("2")) return Leave::MainMenu;
    if (key.is("3")) return runNewEntry(s, menu.newEntry);
    if (key.is("4")) return runLookup(s, menu.lookup);
    console.beep();
  }
}

// The main menu with the date; key 1 leaves the program, the others lead to
// a ledger menu. Returns where the screen chosen from it was left to.
Leave mainMenu(Services& s) {
  Console& console = s.console;
  console.forceCapsLock();
  s.loadScreen("VELM.002");
  printAt(console, kMenuDate.at, colour::kDate, console.currentDate());
  for (;;) {
    Key key = console.waitKey();
    chirp(console);
    if (key.is("1")) return Leave::Program;
    for (const LedgerMenu& menu : kLedgerMenus) {
      if (!key.is(menu.mainMenuKey)) continue;
      s.loadScreen(menu.image);
      return ledgerMenu(s, menu);
    }
    console.beep();
  }
}

void exitSequence(Console& console) {
  console.setColours(colour::kLeaving);
  console.clearScreen();
  console.flush();
}

}  // namespace

// Every screen returns where it is left to, and only the main menu goes
// round: however long the user goes round the menus, the stack never
// deepens past a menu, a ledger menu and a form.
void runProgram(Services& s) {
  start(s);
  while (mainMenu(s) == Leave::MainMenu) {}
  exitSequence(s.console);
}

}  // namespace hb
