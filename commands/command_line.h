// The command line: homebooks COMMAND [options] runs one command and ends;
// without a command it asks for the full-screen program.
#pragma once

#include <filesystem>
#include <optional>

#include "speaker/speaker.h"

namespace hb::commands {

struct CommandLineOutcome {
  std::optional<int> status;          // a command's, or a usage error's, exit status
  std::filesystem::path books = ".";  // without one: the full-screen program on these books
  std::optional<SoundMode> sound;     // and its sound, when --sound gives it
};

// Parses the arguments and runs the command they name, or reports a usage
// error on standard error.
CommandLineOutcome runCommandLine(int argc, char** argv);

}  // namespace hb::commands
