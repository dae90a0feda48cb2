// Kept apart because term.h defines a macro for every capability name.
#include "terminal/terminal_type.h"

#include <curses.h>
#include <term.h>
#include <unistd.h>

namespace hb {

std::optional<std::string> terminalTypeProblem(const std::string& term) {
  const std::string quoted = "\"" + term + "\"";
  int status = 0;
  if (setupterm(term.c_str(), STDOUT_FILENO, &status) != OK) {
    if (status == -1) return "the terminal database (terminfo) cannot be found";
    return "the terminal type " + quoted + " is unknown here: set TERM to the type of your terminal";
  }
  const char* cup = tigetstr("cup");
  const bool canPlaceCursor = cup != nullptr && cup != reinterpret_cast<const char*>(-1);
  del_curterm(cur_term);
  if (!canPlaceCursor)
    return "the terminal type " + quoted + " cannot place the cursor: a full-screen terminal is needed";
  return std::nullopt;
}

std::string terminfoString(const char* name) {
  const char* value = tigetstr(name);
  if (value == nullptr || value == reinterpret_cast<const char*>(-1)) return {};
  return withoutPadding(value);
}

std::string withoutPadding(std::string_view capability) {
  std::string out;
  for (std::size_t i = 0; i < capability.size(); ++i) {
    if (capability.substr(i, 2) == "$<") {
      if (const std::size_t end = capability.find('>', i); end != std::string_view::npos) {
        i = end;
        continue;
      }
    }
    out += capability[i];
  }
  return out;
}

}  // namespace hb
