// Kept apart because term.h defines a macro for every capability name.
#include "terminal/terminal_type.h"

#include <curses.h>
#include <term.h>
#include <unistd.h>

namespace hb {
namespace {

// No terminfo entry has a longer name (a file name is at most 255 bytes);
// curses says of a longer one that its database cannot be found.
constexpr std::size_t kLongestTypeName = 255;
// A name quoted in a message is cut to this, so that the message stays a line.
constexpr std::size_t kQuotedLength = 40;

std::string quotedName(const std::string& term) {
  if (term.size() <= kQuotedLength) return "\"" + term + "\"";
  return "\"" + term.substr(0, kQuotedLength) + "...\"";
}

}  // namespace

std::optional<std::string> terminalTypeProblem(const std::string& term) {
  const std::string quoted = quotedName(term);
  const std::string unknown = "the terminal type " + quoted + " is unknown here: set TERM to the type of your terminal";
  if (term.size() > kLongestTypeName) return unknown;
  int status = 0;
  if (setupterm(term.c_str(), STDOUT_FILENO, &status) != OK) {
    if (status == -1) return "the terminal database (terminfo) cannot be found";
    return unknown;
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
