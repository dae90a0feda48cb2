// The commands as a shell runs them, on full books and on a tenth of them:
// each one's time beside one cat of the same record files, and its peak
// memory at both sizes.
#pragma once

#include <string>

namespace hb::bench {

void measureCommands(const std::string& program);

}  // namespace hb::bench
