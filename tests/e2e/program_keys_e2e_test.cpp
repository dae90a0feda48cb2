// homebooks in tmux, key by key: an Alt chord, a function key the menus do
// not take, a character code page 437 lacks, each one key, refused where
// it is typed; Ctrl-\\, which ends nothing; any key leaving the last opening screen; and the type-ahead
// of 15 keys against pastes and a storm of a million keys.
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/homebooks_session.h"

namespace hb::e2e {
namespace {

constexpr Position kMessage{5, 28};

// A key as tmux sends it: a key name, or text typed as it stands.
struct TmuxKey {
  const char* name;
  bool literal;
};

void send(Homebooks& app, const TmuxKey& key) {
  if (key.literal) app.type(key.name);
  else app.press({key.name});
}

bool atIncomeMenu(Homebooks& app) { return app.expectText("INCOME ", 3, 5); }

TEST(ProgramKeys, AMenuRefusesEveryKeyItDoesNotTakeWithABeepAndStays) {
  Homebooks app;
  ASSERT_TRUE(app.startAtMainMenu());
  // Alt-1 is not Esc and 1, which would leave the program; F11, Ctrl-Left
  // and the characters are not nothing.
  for (const TmuxKey& key : {TmuxKey{"M-1", false}, TmuxKey{"M-3", false}, TmuxKey{"F11", false},
                             TmuxKey{"C-Left", false}, TmuxKey{"BTab", false}, TmuxKey{"€", true},
                             TmuxKey{"中", true}, TmuxKey{"１", true}}) {
    const int bells = app.bells();
    app.step([&] { send(app, key); });
    EXPECT_TRUE(app.waitUntil([&] { return app.bells() > bells; })) << key.name << " was not refused with a beep";
    ASSERT_TRUE(app.atMainMenu()) << key.name;
  }
  app.type("3");
  ASSERT_TRUE(atIncomeMenu(app));
  app.type("1");
  app.expectLeftCleanly(0);
}

// Ctrl-\\ raises no SIGQUIT: at a menu it is refused with a beep like any
// key the menu does not take, and in the month being typed it does nothing,
// the month typed so far kept.
TEST(ProgramKeys, CtrlBackslashIsAKeyThatEndsNothing) {
  Homebooks app;
  ASSERT_TRUE(app.startAtMainMenu());
  const int bells = app.bells();
  app.step([&] { app.press({"C-\\"}); });
  EXPECT_TRUE(app.waitUntil([&] { return app.bells() > bells; })) << "Ctrl-\\ was not refused with a beep";
  ASSERT_TRUE(app.atMainMenu());
  app.step([&] { app.type(std::string(kIncome.mainMenuKey) + "3"); });
  app.step([&] {
    app.type("1");
    app.press({"C-\\", "Enter"});
  });
  app.typeLine("95");
  app.step([&] {
    app.type("1");
    app.press({"Enter"});
  });
  ASSERT_TRUE(app.expectText("JANUARY   1995", 3, 29));
  app.typeLine("1111");
  app.expectLeftCleanly(0);
}

TEST(ProgramKeys, AnyKeyLeavesTheLastOpeningScreen) {
  for (const char* key : {"F11", "M-1"}) {
    Homebooks app;
    app.start();
    // The one wait for a key before the main menu is the last opening screen's.
    ASSERT_TRUE(app.waitUntil([&] { return app.waitsForAKey(); })) << app.dump();
    app.press({key});
    ASSERT_TRUE(app.atMainMenu()) << key;
    app.type("3");  // the program stays: nothing of the key was left over
    ASSERT_TRUE(atIncomeMenu(app)) << key;
  }
}

TEST(ProgramTypeAhead, AStormOfAMillionKeysIsDroppedInBoundedMemoryAndTheNextKeyAnswered) {
  Homebooks app;
  ASSERT_TRUE(app.startAtMainMenu());
  const long long residentBefore = app.residentKiB();
  const long long readBefore = app.bytesRead();
  const int bells = app.bells();
  constexpr long long kStorm = 1 << 20;
  app.paste(std::string(kStorm, 'x'));  // unmarked
  ASSERT_TRUE(app.waitUntil([&] { return app.bytesRead() >= readBefore + kStorm && app.waitsForAKey(); }))
      << app.bytesRead() - readBefore << " bytes read\n" << app.dump();
  // Queued, the keys took some 32 MB; dropped, nothing grows.
  EXPECT_LT(app.residentKiB() - residentBefore, 4 * 1024) << app.residentKiB() << " KiB, " << residentBefore << " before";
  EXPECT_GT(app.bells(), bells);
  // The storm ends when the keyboard has been quiet for half a second.
  std::this_thread::sleep_for(std::chrono::seconds(1));
  app.type("3");
  ASSERT_TRUE(atIncomeMenu(app));
  app.type("1");
  app.expectLeftCleanly(0);
}

// A terminal that marks its pastes shows where each ends: a paste too big
// for the type-ahead is dropped whole with one bell, one that fits is taken
// whole, and the key after either is taken at once.
TEST(ProgramTypeAhead, AMarkedPasteIsTakenWholeOrDroppedWhole) {
  Homebooks menu;
  ASSERT_TRUE(menu.startAtMainMenu());
  int bells = menu.bells();
  menu.paste(std::string(5000, '9'), true);
  menu.type("1");
  menu.expectLeftCleanly(0);
  EXPECT_GT(menu.bells(), bells);

  Homebooks form;
  ASSERT_TRUE(form.startAtFirstIncomeAmount());
  bells = form.bells();
  const std::string line = form.textAt(kMessage.row, kMessage.col, 53);
  form.step([&] { form.paste(std::string(50000, '7'), true); });
  EXPECT_TRUE(form.waitUntil([&] { return form.bells() > bells; })) << "the paste was not dropped with a bell";
  EXPECT_EQ(form.textAt(kMessage.row, kMessage.col, 53), line);
  form.paste("100.25\r", true);
  form.expectText("$    100.25", kIncome.amount(1));
  form.typeLine("1111");
  form.expectLeftCleanly(0);
}

}  // namespace
}  // namespace hb::e2e
