// Whether the terminal type named by TERM can run a full-screen program.
#pragma once

#include <optional>
#include <string>

namespace hb {

// A one-line reason when it cannot: an unknown type, or one that cannot
// place the cursor (a printing or "dumb" terminal).
std::optional<std::string> terminalTypeProblem(const std::string& term);

}  // namespace hb
