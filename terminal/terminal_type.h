// The terminal type named by TERM, from terminfo: whether it can run a
// full-screen program, and the strings of its entry that the backend sends
// itself rather than through curses.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace hb {

// A one-line reason when it cannot: an unknown type, or one that cannot
// place the cursor (a printing or "dumb" terminal).
std::optional<std::string> terminalTypeProblem(const std::string& term);

// The string capability name of the terminal curses runs on, without its
// padding; empty when the terminal has none.
std::string terminfoString(const char* name);

// A capability string without its padding ("$<5>"), which only curses'
// output routines understand.
std::string withoutPadding(std::string_view capability);

}  // namespace hb
