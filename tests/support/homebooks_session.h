// homebooks itself on a real terminal: the built program in tmux in a fresh
// records directory, the roads the tests take through its menus and forms,
// and its record files read back byte for byte.
//
//   Homebooks app;
//   app.writeRecords(kIncome, {{1996, "JANUARY", {100, 50, 25}, 175}});
//   app.startAtMainMenu();
//   app.openLookup(kIncome, "1996");
//   app.expectText("JANUARY   1996", kHeaderLine.at);
#pragma once

#include <cstdint>
#include <functional>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

#include "console/page.h"
#include "forms/cells.h"
#include "forms/form.h"
#include "tests/support/tmux_session.h"
#include "tests/support/fixture.h"

namespace hb::e2e {

using test::StoredMonth;

// What the tests need of a ledger's menus, form and file; the cells and the
// layout are the ledger's own tables.
struct LedgerScreens {
  const char* name;
  std::string_view mainMenuKey;
  const LedgerScreen& ledger;
  const RecordLayout& layout() const { return ledger.layout; }
  // Where the amounts form shows the total, and amount k (from 1).
  Position total() const { return ledger.totalAt; }
  Position amount(int k) const { return ledger.fields[static_cast<std::size_t>(k - 1)].value; }
  std::string fileName() const { return std::string(layout().fileName); }
};
extern const LedgerScreens kIncome;
extern const LedgerScreens kExpense;

// The built program with the built screen images, at 80x25, its beeps the
// terminal's bell whatever sound device the machine has: tests count them,
// and a developer's desk stays quiet.
SessionOptions homebooksOptions();

// The date as the main menu shows it.
std::string today();

class Homebooks : public TmuxSession {
 public:
  explicit Homebooks(SessionOptions options = homebooksOptions()) : TmuxSession(std::move(options)) {}

  // Starts the program and passes the opening screens; false, with a
  // failure reported, if the main menu never shows.
  bool startAtMainMenu();
  bool atMainMenu() { return expectText(today(), kMenuDate.at); }
  // Starts the program and opens a new income month of January 1995 at its
  // first amount; false, with a failure reported, if the form never shows.
  bool startAtFirstIncomeAmount();

  // Sends keys as a user who waits for each step to be taken before the
  // next: then waits until the program has read them and waits for a key
  // with none left over, or has ended. The program keeps only 15 keys
  // typed ahead, as the PC did, so a test that types on while the program
  // chirps would see the rest dropped. A step waits out the beeps and flash
  // messages its keys bring: a test that looks at a flash types without one.
  void step(const std::function<void()>& send);
  // The text and Enter, as one step.
  void typeLine(std::string_view text);
  void typeLines(std::initializer_list<std::string_view> lines);
  // From the main menu to the first amount field of a new month.
  void openNewMonth(const LedgerScreens& ledger, std::string_view code, std::string_view year);
  // From the main menu to the first record of a looked-up year.
  void openLookup(const LedgerScreens& ledger, std::string_view year);

  // Waits for a text at a cell, reporting a failure with the screen if it
  // never comes.
  bool expectText(std::string_view text, int row, int col);
  bool expectText(std::string_view text, Position at) { return expectText(text, at.row, at.col); }

  void writeRecords(const LedgerScreens& ledger, const std::vector<StoredMonth>& months);
  std::vector<std::uint8_t> fileBytes(const LedgerScreens& ledger) const;
  // Waits until the ledger's file holds exactly these months, reporting a
  // failure if it never does.
  bool expectRecords(const LedgerScreens& ledger, const std::vector<StoredMonth>& months);

  // The program has ended with the status and given the terminal back: its
  // modes as before, the cursor visible, the normal screen, the keypad
  // out of transmit mode.
  void expectLeftCleanly(int status);

  // What the kernel shows of the running program: the bytes it has read
  // from files and the terminal so far, and its resident memory in KiB.
  long long bytesRead() const;
  long long residentKiB() const;
  // Blocked waiting for a key with no key left to read.
  bool waitsForAKey() const;
  bool ended() const;
};

}  // namespace hb::e2e
