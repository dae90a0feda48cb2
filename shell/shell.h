// The program shell: start-up with the opening screens, the main menu with
// the date, the income and expense menus, and the exit sequence.
#pragma once

#include "forms/services.h"

namespace hb {

// Runs the program from its first opening screen to the exit sequence.
void runProgram(Services& services);

}  // namespace hb
