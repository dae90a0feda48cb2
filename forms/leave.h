// Where a screen hands control when it is left rather than going on: to the
// main menu, or out of the program. The quit and menu codes typed into any
// field, the decision E, the menus' keys and the end of every form all say it
// with this one type.
#pragma once

namespace hb {

enum class Leave {
  MainMenu,  // 2222, E, key 2 of a ledger menu
  Program,   // 1111, key 1 of a menu
};

}  // namespace hb
