// Every command of the command line, in the order the help lists them.
#pragma once

#include <span>

#include "commands/command.h"

namespace hb {

std::span<const CommandEntry> commandTable();

}  // namespace hb
